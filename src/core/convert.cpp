#include "core/convert.h"

#include "core/cp1252.h"
#include "core/errors.h"
#include "core/text.h"

namespace palomith {
namespace {

// Only the space counts as a blank, as in the number readers the books were
// written for; a tab is an ordinary (invalid) character.
constexpr char kBlank = ' ';

bool isDigit(char c) { return c >= '0' && c <= '9'; }

ConvertError convertError(std::string_view text, const char* what)
{
    // The text is a book text (8-bit); messages are UTF-8.
    return ConvertError("'" + cp1252ToUtf8(text) + "' is not a valid " + what + " value");
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && upperAscii(a) == upperAscii(b);
}

// Reads a floating-point number and says whether it is non-zero:
//   blanks* [sign] digits* ["." digits*] [("e"|"E") [sign] digits+] blanks*
// with at least one digit before the exponent. The decimal separator is
// always "." (the books are written with it, whatever the reader's locale).
// The value is non-zero exactly when a digit of the mantissa is, so the
// number never needs to be computed and no exponent can over- or underflow.
std::optional<bool> readNumberNonZero(std::string_view s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && s[i] == kBlank)
        ++i;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    bool anyDigit = false;
    bool nonZero = false;
    while (i < n && isDigit(s[i])) {
        anyDigit = true;
        nonZero = nonZero || s[i] != '0';
        ++i;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) {
            anyDigit = true;
            nonZero = nonZero || s[i] != '0';
            ++i;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < n && isDigit(s[i]))
            ++i;
        if (i == start)
            return std::nullopt;
    }
    while (i < n && s[i] == kBlank)
        ++i;
    if (i != n)
        return std::nullopt;
    return nonZero;
}

std::optional<std::int32_t> readInt(std::string_view s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && s[i] == kBlank)
        ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }

    bool hex = false;
    if (i < n && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }

    if (i == n)
        return std::nullopt; // no digits (also after a hex marker)

    if (hex) {
        // All 32 bits may be used; the bit pattern is the value, then the
        // sign applies to it (two's complement, wrapping like the CPU does).
        std::uint32_t value = 0;
        for (; i < n; ++i) {
            const int d = hexValue(s[i]);
            if (d < 0 || value > 0x0FFFFFFFu)
                return std::nullopt;
            value = (value << 4) | static_cast<std::uint32_t>(d);
        }
        if (negative)
            value = 0u - value;
        return static_cast<std::int32_t>(value);
    }

    // Decimal: the magnitude may reach 2^31 only for a negative value.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < n; ++i) {
        if (!isDigit(s[i]))
            return std::nullopt;
        value = value * 10 + (s[i] - '0');
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

constexpr Colour rgb(int r, int g, int b) { return static_cast<Colour>(r | (g << 8) | (b << 16)); }
constexpr Colour systemColour(int index) { return static_cast<Colour>(0xFF000000u | static_cast<std::uint32_t>(index)); }

} // namespace

bool strToBool(std::string_view text)
{
    if (const auto nonZero = readNumberNonZero(text))
        return *nonZero;
    if (equalsNoCase(text, "True"))
        return true;
    if (equalsNoCase(text, "False"))
        return false;
    throw convertError(text, "boolean");
}

std::int32_t strToInt(std::string_view text)
{
    if (const auto value = readInt(text))
        return *value;
    throw convertError(text, "integer");
}

const std::vector<std::pair<std::string_view, Colour>>& colourIdentifiers()
{
    static const std::vector<std::pair<std::string_view, Colour>> identifiers = {
        {"clBlack", rgb(0, 0, 0)},
        {"clMaroon", rgb(128, 0, 0)},
        {"clGreen", rgb(0, 128, 0)},
        {"clOlive", rgb(128, 128, 0)},
        {"clNavy", rgb(0, 0, 128)},
        {"clPurple", rgb(128, 0, 128)},
        {"clTeal", rgb(0, 128, 128)},
        {"clGray", rgb(128, 128, 128)},
        {"clSilver", rgb(192, 192, 192)},
        {"clRed", rgb(255, 0, 0)},
        {"clLime", rgb(0, 255, 0)},
        {"clYellow", rgb(255, 255, 0)},
        {"clBlue", rgb(0, 0, 255)},
        {"clFuchsia", rgb(255, 0, 255)},
        {"clAqua", rgb(0, 255, 255)},
        {"clWhite", rgb(255, 255, 255)},
        {"clMoneyGreen", rgb(192, 220, 192)},
        {"clSkyBlue", rgb(166, 202, 240)},
        {"clCream", rgb(255, 251, 240)},
        {"clMedGray", rgb(160, 160, 164)},
        {"clScrollBar", systemColour(0)},
        {"clBackground", systemColour(1)},
        {"clActiveCaption", systemColour(2)},
        {"clInactiveCaption", systemColour(3)},
        {"clMenu", systemColour(4)},
        {"clWindow", systemColour(5)},
        {"clWindowFrame", systemColour(6)},
        {"clMenuText", systemColour(7)},
        {"clWindowText", systemColour(8)},
        {"clCaptionText", systemColour(9)},
        {"clActiveBorder", systemColour(10)},
        {"clInactiveBorder", systemColour(11)},
        {"clAppWorkSpace", systemColour(12)},
        {"clHighlight", systemColour(13)},
        {"clHighlightText", systemColour(14)},
        {"clBtnFace", systemColour(15)},
        {"clBtnShadow", systemColour(16)},
        {"clGrayText", systemColour(17)},
        {"clBtnText", systemColour(18)},
        {"clInactiveCaptionText", systemColour(19)},
        {"clBtnHighlight", systemColour(20)},
        {"cl3DDkShadow", systemColour(21)},
        {"cl3DLight", systemColour(22)},
        {"clInfoText", systemColour(23)},
        {"clInfoBk", systemColour(24)},
        {"clHotLight", systemColour(26)},
        {"clGradientActiveCaption", systemColour(27)},
        {"clGradientInactiveCaption", systemColour(28)},
        {"clMenuHighlight", systemColour(29)},
        {"clMenuBar", systemColour(30)},
        {"clNone", kColourNone},
        {"clDefault", kColourDefault},
    };
    return identifiers;
}

Colour colourFromName(std::string_view text)
{
    for (const auto& [name, value] : colourIdentifiers()) {
        if (equalsNoCase(text, name))
            return value;
    }
    return strToInt(text);
}

void applyCaptionFont(std::string_view line, CaptionFontSink& sink)
{
    if (line.empty())
        return;
    sink.setFace(splitField(1, ",", line));
    sink.setPointSize(strToInt(splitField(2, ",", line)));
    sink.setColour(colourFromName(splitField(3, ",", line)));
    const std::string styles = splitField(4, ",", line);
    const auto has = [&styles](std::string_view word) { return styles.find(word) != std::string::npos; };
    sink.setStyles(has("Negrito"), has("Italico"), has("Sublinhada"), has("Atravessada"));
}

} // namespace palomith
