#include "core/textfold.h"

#include "core/text.h"

#include <array>

namespace palomith {
namespace {

// Folded forms of U+00C0..U+017F, one entry per code point. Letters carry
// their base letter; the two multiplication/division signs fold to nothing
// because they are never part of a word.
constexpr std::array<const char*, 0x180 - 0xC0> kLatinFolds = {
    // U+00C0 À Á Â Ã Ä Å Æ Ç È É Ê Ë Ì Í Î Ï
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    // U+00D0 Ð Ñ Ò Ó Ô Õ Ö × Ø Ù Ú Û Ü Ý Þ ß
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "ss",
    // U+00E0 à á â ã ä å æ ç è é ê ë ì í î ï
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    // U+00F0 ð ñ ò ó ô õ ö ÷ ø ù ú û ü ý þ ÿ
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "y",
    // U+0100 Ā ā Ă ă Ą ą Ć ć Ĉ ĉ Ċ ċ Č č Ď ď
    "a", "a", "a", "a", "a", "a", "c", "c", "c", "c", "c", "c", "c", "c", "d", "d",
    // U+0110 Đ đ Ē ē Ĕ ĕ Ė ė Ę ę Ě ě Ĝ ĝ Ğ ğ
    "d", "d", "e", "e", "e", "e", "e", "e", "e", "e", "e", "e", "g", "g", "g", "g",
    // U+0120 Ġ ġ Ģ ģ Ĥ ĥ Ħ ħ Ĩ ĩ Ī ī Ĭ ĭ Į į
    "g", "g", "g", "g", "h", "h", "h", "h", "i", "i", "i", "i", "i", "i", "i", "i",
    // U+0130 İ ı Ĳ ĳ Ĵ ĵ Ķ ķ ĸ Ĺ ĺ Ļ ļ Ľ ľ Ŀ
    "i", "i", "ij", "ij", "j", "j", "k", "k", "k", "l", "l", "l", "l", "l", "l", "l",
    // U+0140 ŀ Ł ł Ń ń Ņ ņ Ň ň ŉ Ŋ ŋ Ō ō Ŏ ŏ
    "l", "l", "l", "n", "n", "n", "n", "n", "n", "n", "n", "n", "o", "o", "o", "o",
    // U+0150 Ő ő Œ œ Ŕ ŕ Ŗ ŗ Ř ř Ś ś Ŝ ŝ Ş ş
    "o", "o", "oe", "oe", "r", "r", "r", "r", "r", "r", "s", "s", "s", "s", "s", "s",
    // U+0160 Š š Ţ ţ Ť ť Ŧ ŧ Ũ ũ Ū ū Ŭ ŭ Ů ů
    "s", "s", "t", "t", "t", "t", "t", "t", "u", "u", "u", "u", "u", "u", "u", "u",
    // U+0170 Ű ű Ų ų Ŵ ŵ Ŷ ŷ Ÿ Ź ź Ż ż Ž ž ſ
    "u", "u", "u", "u", "w", "w", "y", "y", "y", "z", "z", "z", "z", "z", "z", "s",
};

// Letters of Latin Extended-B that books in Western languages do use.
const char* foldLatinExtendedB(char32_t cp)
{
    switch (cp) {
    case 0x0180: return "b";
    case 0x0192: case 0x0191: return "f";
    case 0x01A0: case 0x01A1: return "o";
    case 0x01AF: case 0x01B0: return "u";
    case 0x01CD: case 0x01CE: return "a";
    case 0x01CF: case 0x01D0: return "i";
    case 0x01D1: case 0x01D2: return "o";
    case 0x01D3: case 0x01D4: return "u";
    case 0x0218: case 0x0219: return "s";
    case 0x021A: case 0x021B: return "t";
    default: return nullptr;
    }
}

} // namespace

char32_t nextCodePoint(std::string_view text, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    const Utf8Sequence sequence = decodeUtf8(text.substr(pos));
    pos += sequence.length;
    return sequence.valid ? sequence.codePoint : 0xFFFD;
}


bool isWordCharacter(char32_t cp)
{
    if (cp < 0x80)
        return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    if (cp < 0xC0)
        // Latin-1 punctuation and symbols, except the letters among them:
        // the ordinal indicators ª º and the micro sign.
        return cp == 0xAA || cp == 0xBA || cp == 0xB5;
    if (cp == 0xD7 || cp == 0xF7)
        return false;
    if (cp >= 0x2000 && cp <= 0x206F) // spaces, dashes, quotes, ellipsis
        return false;
    if (cp == 0x3000 || cp == 0xFEFF || cp == 0xFFFD)
        return false;
    return true;
}

void appendFolded(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += (cp >= 'A' && cp <= 'Z') ? static_cast<char>(cp + ('a' - 'A')) : static_cast<char>(cp);
        return;
    }
    if (cp >= 0xC0 && cp < 0x180) {
        out += kLatinFolds[cp - 0xC0];
        return;
    }
    if (cp >= 0x0300 && cp <= 0x036F)
        return;
    if (cp >= 0x180 && cp < 0x250) {
        if (const char* folded = foldLatinExtendedB(cp)) {
            out += folded;
            return;
        }
    }
    if (cp >= 0x0391 && cp <= 0x03A9 && cp != 0x03A2)
        cp += 0x20; // Greek capitals
    else if (cp >= 0x0410 && cp <= 0x042F)
        cp += 0x20; // Cyrillic capitals А..Я
    else if (cp >= 0x0400 && cp <= 0x040F)
        cp += 0x50; // Cyrillic Ѐ..Џ
    appendUtf8(out, cp);
}

std::string foldText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        appendFolded(out, nextCodePoint(text, pos));
    return out;
}

} // namespace palomith
