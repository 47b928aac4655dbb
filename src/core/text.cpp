/*
 * Byte-level text helpers: decoding and encoding one UTF-8 code point, upper-casing through
 * upperChar, replacing every occurrence with or without regard to case, and splitting into lines,
 * pieces or one numbered field. splitLines and splitField share the same line rules: CR LF, a lone
 * CR or a lone LF ends a line, and a NUL ends the text. replaceAll and replaceAllNoCase share one
 * scanning loop and differ only in how they compare.
 */
#include "core/text.h"

namespace palomith {
namespace {

bool equalsNoCaseAt(std::string_view text, std::size_t pos, std::string_view what)
{
    // A match that would run past the end of text counts as no match, so the loop below never
    // reads outside it.
    if (pos + what.size() > text.size())
        return false;
    for (std::size_t i = 0; i < what.size(); ++i) {
        if (upperChar(text[pos + i]) != upperChar(what[i]))
            return false;
    }
    return true;
}

template <typename Match>
std::string replaceWith(std::string_view text, std::string_view from, std::string_view to, Match matches)
{
    // An empty pattern would match at every position without advancing, so the text comes back
    // unchanged.
    if (from.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Scanning resumes after a replaced match, so matches never overlap and a replacement is
        // never scanned again: "aaaa" with "aa" replaced by "a" gives "aa".
        if (matches(text, i, from)) {
            out += to;
            i += from.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

} // namespace

// Decodes the code point at the start of bytes. The length is the number of bytes consumed: 1 for
// a bad lead byte, or the bytes read before a sequence broke, so a caller can step past bad input.
Utf8Sequence decodeUtf8(std::string_view bytes)
{
    Utf8Sequence seq;
    if (bytes.empty())
        return seq;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    seq.length = 1;
    if (lead < 0x80) {
        seq.codePoint = lead;
        seq.valid = true;
        return seq;
    }
    std::size_t extra = 0;
    char32_t cp = 0;
    if (lead >= 0xC0 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return seq; // a continuation byte without a lead, or F8-FF
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        if (k >= bytes.size())
            return seq; // cut short by the end of the text
        const auto next = static_cast<unsigned char>(bytes[k]);
        if ((next & 0xC0) != 0x80)
            return seq; // cut short by a byte that is not a continuation
        cp = (cp << 6) | (next & 0x3F);
        ++seq.length;
    }
    // Rejects overlong forms, values above U+10FFFF and surrogates: C0 80 decodes to 0, but one
    // extra byte needs at least 0x80, so it comes back invalid with length 2.
    static constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    seq.codePoint = cp;
    seq.valid = cp >= kShortest[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    return seq;
}

std::string upperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = upperChar(c);
    return out;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    return replaceWith(text, from, to, [](std::string_view t, std::size_t pos, std::string_view what) {
        return t.substr(pos, what.size()) == what;
    });
}

std::string replaceAllNoCase(std::string_view text, std::string_view from, std::string_view to)
{
    return replaceWith(text, from, to, equalsNoCaseAt);
}

std::vector<std::string> splitLines(std::string_view text)
{
    // Anything after the first NUL is dropped, as if the text ended there.
    const auto nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);

    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // A CR followed by an LF ends one line, not two: "a\r\n\r\nb" gives "a", "", "b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // Text that ends in a line break adds no empty last line: "a\n" gives only "a".
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> splitOn(std::string_view text, std::string_view separator)
{
    std::vector<std::string> pieces;
    // An empty separator splits nothing, and the whole text is the one piece.
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (;;) {
        const auto hit = text.find(separator, start);
        if (hit == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, hit - start));
        // Adjacent separators give empty pieces: "a,,b" split on "," gives "a", "", "b".
        start = hit + separator.size();
    }
}

std::string splitField(int n, std::string_view separator, std::string_view text)
{
    // Reads the text as it would be with every separator made CR LF, one
    // byte at a time through the rules of splitLines, and keeps only field n:
    // no copy of the text and no list of the other fields is made, and the
    // reading stops at the end of field n.
    if (n < 1)
        return {};
    std::string field;
    // Fields are numbered from 1; current is the number of the field being read.
    int current = 1;
    bool afterCr = false;
    // False once field n is complete.
    const auto take = [&](char c) {
        // afterCr swallows the LF after a CR, so CR LF closes only one field, as in splitLines.
        if (afterCr && c == '\n') {
            afterCr = false; // the LF of a CR LF
            return true;
        }
        afterCr = c == '\r';
        // Each break closes field current; returning false once field n closes stops the reading
        // early.
        if (c == '\r' || c == '\n')
            return current++ != n;
        if (current == n)
            field += c;
        return true;
    };
    for (std::size_t i = 0; i < text.size();) {
        // Separators match without regard to case and count as one break. Example: field 2 of
        // "a|b|c" on "|" is "b", and reading stops at the second "|".
        if (!separator.empty() && equalsNoCaseAt(text, i, separator)) {
            if (!take('\r') || !take('\n'))
                return field;
            i += separator.size();
        } else {
            if (text[i] == '\0')
                break; // a NUL ends the text
            if (!take(text[i++]))
                return field;
        }
    }
    // Text that ends before field n begins gives an empty string.
    return current == n ? field : std::string();
}

void appendUtf8(std::string& out, char32_t cp)
{
    // Values UTF-8 cannot carry (above U+10FFFF or surrogates) are written as U+FFFD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace palomith
