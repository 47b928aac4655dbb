/*
 * Turns a book colour into a QColor. The two special values become transparent and the palette's
 * window colour. System colours are looked up by index in the given palette, so they follow the
 * current theme. Any other value is split into its red, green and blue bytes.
 */
#include "viewer/colours.h"

#include <QPalette>

namespace {

// The Windows system colour indices, mapped to the closest palette role.
QColor systemColour(int index, const QPalette& p)
{
    // Several indices share one role, for example 2 and 27 both give the active highlight. Any
    // index not listed, such as 25, a negative one or one above 30, falls to the window colour.
    switch (index) {
    case 0: return p.color(QPalette::Button);            // scroll bar
    case 1: return p.color(QPalette::Dark);              // desktop
    case 2: case 27: return p.color(QPalette::Highlight); // active caption
    case 3: case 28: return p.color(QPalette::Inactive, QPalette::Highlight);
    case 4: case 30: return p.color(QPalette::Window);    // menu, menu bar
    case 5: return p.color(QPalette::Base);              // window background
    case 6: return p.color(QPalette::Shadow);            // window frame
    case 7: return p.color(QPalette::WindowText);        // menu text
    case 8: return p.color(QPalette::Text);              // window text
    case 9: return p.color(QPalette::HighlightedText);   // caption text
    case 10: case 11: return p.color(QPalette::Window);  // borders
    case 12: return p.color(QPalette::Mid);              // application workspace
    case 13: case 29: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 15: return p.color(QPalette::Button);
    case 16: return p.color(QPalette::Dark);
    case 17: return p.color(QPalette::Disabled, QPalette::Text);
    case 18: return p.color(QPalette::ButtonText);
    case 19: return p.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20: return p.color(QPalette::Light);
    case 21: return p.color(QPalette::Shadow);
    case 22: return p.color(QPalette::Midlight);
    case 23: return p.color(QPalette::ToolTipText);
    case 24: return p.color(QPalette::ToolTipBase);
    case 26: return p.color(QPalette::Link);
    default: return p.color(QPalette::Window);
    }
}

} // namespace

QColor toQColor(palomith::Colour colour, const QPalette& palette)
{
    // The two special values are tested before isSystemColour, so they keep their meaning whatever
    // isSystemColour would say of them.
    if (colour == palomith::kColourNone)
        return QColor(Qt::transparent);
    if (colour == palomith::kColourDefault)
        return palette.color(QPalette::Window);
    if (palomith::isSystemColour(colour))
        return systemColour(palomith::systemColourIndex(colour), palette);
    // The QColor gets full opacity; only the three channel bytes of the value are used.
    return QColor(palomith::colourRed(colour), palomith::colourGreen(colour), palomith::colourBlue(colour));
}
