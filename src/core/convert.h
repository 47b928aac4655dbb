#pragma once
// Value grammars of the settings text. Each conversion gives a value or throws
// ConvertError with the exact message the reader sees.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace palomith {

// A number (sign, fraction with ".", exponent, blanks around it; non-zero is
// true) or "True"/"False" in any letter case. Anything else, the empty text
// included, throws "'%s' is not a valid boolean value".
bool strToBool(std::string_view text);

// Optional leading blanks, optional "+" or "-", then decimal digits, or
// hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may follow.
// Decimal values must fit a signed 32-bit integer; hexadecimal ones may use
// all 32 bits and are read as two's complement ("$FFFFFFFF" is -1).
// Anything else throws "'%s' is not a valid integer value".
std::int32_t strToInt(std::string_view text);

// Colours are 32-bit values: the lowest byte red, then green, then blue; a
// top byte of FF selects the system colour whose index is the lowest byte.
using Colour = std::int32_t;

inline constexpr Colour kColourNone = 0x1FFFFFFF;
inline constexpr Colour kColourDefault = 0x20000000;

// The 52 colour identifiers with their values, in a fixed order.
const std::vector<std::pair<std::string_view, Colour>>& colourIdentifiers();

// An identifier compared without regard to letter case, else the integer
// grammar. Throws "'%s' is not a valid integer value".
Colour colourFromName(std::string_view text);

inline bool isSystemColour(Colour c) { return (static_cast<std::uint32_t>(c) >> 24) == 0xFF; }
inline int systemColourIndex(Colour c) { return static_cast<int>(static_cast<std::uint32_t>(c) & 0xFF); }
inline int colourRed(Colour c) { return static_cast<int>(static_cast<std::uint32_t>(c) & 0xFF); }
inline int colourGreen(Colour c) { return static_cast<int>((static_cast<std::uint32_t>(c) >> 8) & 0xFF); }
inline int colourBlue(Colour c) { return static_cast<int>((static_cast<std::uint32_t>(c) >> 16) & 0xFF); }

// Receives the caption font's properties one at a time, as each field of
// the font line converts, so a failure part-way leaves the earlier ones set.
class CaptionFontSink {
public:
    virtual ~CaptionFontSink() = default;
    virtual void setFace(const std::string& face) = 0;
    virtual void setPointSize(int points) = 0;
    virtual void setColour(Colour colour) = 0;
    virtual void setStyles(bool bold, bool italic, bool underline, bool strikeOut) = 0;
};

// The font grammar: "face,size,colour,styles". An empty line changes nothing.
// Size and colour failures throw the integer message.
void applyCaptionFont(std::string_view line, CaptionFontSink& sink);

} // namespace palomith
