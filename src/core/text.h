#pragma once
// Text rules shared across the core. Texts are 8-bit book texts; "letter
// case" means the ASCII letters a to z only, as the books' rules compare them.

#include <string>
#include <string_view>
#include <vector>

namespace palomith {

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
