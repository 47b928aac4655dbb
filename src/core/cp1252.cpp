/*
 * Converts between Windows-1252 bytes and UTF-8 one character at a time. Bytes 80..9F go through a
 * 32-entry table of code points, and every other byte equals its own code point. The reverse
 * direction decodes each UTF-8 sequence with decodeUtf8 and maps it back through the same two
 * rules.
 */
#include "core/cp1252.h"

#include "core/text.h"

#include <array>
#include <cstdint>

namespace palomith {
namespace {

// Code points of the bytes 80..9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t codePointOf(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}


char byteOf(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    // Linear search of the 32 entries; the byte is the matching index plus 0x80.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp)
            return static_cast<char>(0x80 + i);
    }
    // A code point that is neither in the direct ranges nor in the table has no byte in the code
    // page.
    return '?';
}

} // namespace

std::string cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        appendUtf8(out, codePointOf(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const Utf8Sequence seq = decodeUtf8(text.substr(i));
        out += seq.valid ? byteOf(seq.codePoint) : '?';
        // Advances by the length decodeUtf8 reports for this sequence, whether it was valid or
        // not.
        i += seq.length;
    }
    return out;
}

} // namespace palomith
