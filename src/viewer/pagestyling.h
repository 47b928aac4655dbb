#pragma once
// Styling the book may put on every page once it has loaded: a border round
// the page's body and coloured scroll bars. Applied by scripts on the
// top-level document; a page without a body is left as it is.

#include <array>
#include <string>

#include <QString>

class WebView;

struct PageStyle {
    bool bodyBorderOn = false;
    std::string bodyBorderStyle; // a CSS border style, book text
    std::string bodyBorderColor;
    bool scrollbarColorsOn = false;
    // Face, highlight, 3D light, dark shadow, shadow, arrow, track.
    std::array<std::string, 7> scrollbarColors;

    bool isActive() const { return bodyBorderOn || scrollbarColorsOn; }
};

namespace PageStyling {

// Applies what `style` switches on to the page on show. A script error of
// the scroll-bar styling is shown in the standard error box.
void apply(WebView& view, const PageStyle& style);

void resetBodyBorder(WebView& view);
void setBodyBorderStyle(WebView& view, const std::string& style);
void setBodyBorderColor(WebView& view, const std::string& colour);
void setScrollbarColors(WebView& view, const std::array<std::string, 7>& colours);

// The style sheet that draws raised scroll bars with one arrow button at
// each end, from seven CSS colours in the order above. The colours must
// already be safe to put in a style sheet.
QString scrollbarStyleSheet(const std::array<QString, 7>& colours);

} // namespace PageStyling
