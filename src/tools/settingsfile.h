#pragma once
// Settings files as authors write them, turned into a book's settings block.

#include <string>
#include <string_view>
#include <vector>

namespace palomith {

// An author's settings file as a settings block. The bytes are Windows-1252
// text; with `fromUtf8`, a file that is valid UTF-8 is converted to
// Windows-1252 first (a leading byte-order mark is dropped). Lone LF line ends
// become CR LF and a last line without a line end gets one. Anything an author
// should know (characters that became "?", a file that looks like UTF-8 but
// is taken as Windows-1252) is added to `notes`.
std::string settingsBlockFromFile(std::string_view bytes, bool fromUtf8,
                                  std::vector<std::string>* notes = nullptr);

// True when the text is well-formed UTF-8; `hasNonAscii` tells whether it
// holds any byte above 7F.
bool isValidUtf8(std::string_view text, bool& hasNonAscii);

} // namespace palomith
