// The value grammars of the settings lines: booleans, integers, colours, the
// caption font, and the window size that is compared with the screen.

#include "core/convert.h"
#include "core/errors.h"
#include "core/window_rules.h"
#include "support.h"

#include <string>

using namespace palomith;
using namespace palomith::fuzz;

namespace {

// Keeps only what the checks need: the face length rather than the face, and the styles packed
// into bits.
class FontSink : public CaptionFontSink {
public:
    void setFace(const std::string& face) override { faceSize = face.size(); }
    void setPointSize(int points) override { size = points; }
    void setColour(Colour colour) override { this->colour = colour; }
    // Bold, italic, underline and strike give bits 1, 2, 4 and 8, so bold with underline is 5.
    void setStyles(bool b, bool i, bool u, bool s) override { styles = b + 2 * i + 4 * u + 8 * s; }

    std::size_t faceSize = 0;
    int size = 0;
    Colour colour = 0;
    int styles = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = asText(data, size);

    // Each parser runs in its own try block; a ConvertError is an accepted outcome, and only a
    // broken property or a crash counts.
    try {
        const std::int32_t value = strToInt(text);
        require(strToInt(std::to_string(value)) == value, "an integer reads back from its decimal form");
        // When the text reads as an integer, colourFromName must give that same integer.
        require(colourFromName(text) == value, "a colour that is a number is that number");
    } catch (const ConvertError&) {
    }
    try {
        static_cast<void>(strToBool(text));
    } catch (const ConvertError&) {
    }
    try {
        static_cast<void>(colourFromName(text));
    } catch (const ConvertError&) {
    }
    try {
        FontSink sink;
        applyCaptionFont(text, sink);
        require(sink.faceSize <= text.size(), "the face is part of the line");
    } catch (const ConvertError&) {
    }

    // Width and height lines, cut at the first line break.
    const auto cut = text.find('\n');
    // Without a line break, substr up to npos makes the whole text the width and leaves the height
    // empty.
    const std::string_view width = text.substr(0, cut);
    const std::string_view height = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    try {
        // A fixed 1024 by 768 screen.
        static_cast<void>(coversScreen(width, height, 1024, 768));
    } catch (const ConvertError&) {
    }
    return 0;
}
