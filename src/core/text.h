#pragma once
// Text rules shared across the core. Texts are 8-bit book texts; "letter
// case" means the ASCII letters a to z only, as the books' rules compare them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace palomith {

// The byte upper-cased when it is one of the ASCII letters a to z.
constexpr char upperChar(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The value of a hexadecimal digit (0-9, a-f, A-F), or -1 for any other byte.
constexpr int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One UTF-8 sequence read from the start of a text.
struct Utf8Sequence {
    char32_t codePoint = 0; // meaningful only when valid
    std::size_t length = 0; // bytes the sequence takes, at least 1 for a non-empty text
    bool valid = false;
};

// Reads the UTF-8 sequence at the start of `bytes` (which must not be empty).
// A lead byte C0-DF announces one continuation byte (80-BF), E0-EF two and
// F0-F7 three; the sequence is the lead and the continuation bytes that
// follow it, at most as many as announced. It is valid when all announced
// bytes are there and they give a character in its shortest form that is
// neither a surrogate (D800-DFFF) nor above U+10FFFF. Any other byte from 80
// on (a continuation byte without a lead, F8-FF) is an invalid sequence of
// its own. So every malformed part of a text is one invalid sequence, and
// reading never skips a byte that could start the next character.
Utf8Sequence decodeUtf8(std::string_view bytes);

// Appends `cp` as UTF-8; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
void appendUtf8(std::string& out, char32_t cp);

// Upper-cases the ASCII letters a to z; every other byte stays.
std::string upperAscii(std::string_view text);

// Every occurrence of `from`, found left to right without overlap; the
// replaced text is not scanned again. An empty `from` changes nothing.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// The same, with `from` found without regard to ASCII letter case.
std::string replaceAllNoCase(std::string_view text, std::string_view from, std::string_view to);

// Splits into lines: a line ends at CR LF, a lone CR or a lone LF; a break at
// the very end adds no empty line; a NUL byte ends the text.
std::vector<std::string> splitLines(std::string_view text);

// Cuts the text at every occurrence of `separator` (exact, left to right).
// Every piece is kept, empty ones too: "a--b" cut at "-" gives a, "", b.
std::vector<std::string> splitOn(std::string_view text, std::string_view separator);

// The n-th field (from 1) of the text cut at every occurrence of the
// separator, found without regard to letter case; empty when there are
// fewer fields. A field after a trailing separator is absent. The fields are
// the lines of the text once each separator has become a line break, so a
// line break inside the text also separates fields.
std::string splitField(int n, std::string_view separator, std::string_view text);

} // namespace palomith
