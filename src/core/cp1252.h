#pragma once
// Book texts are 8-bit, in the Windows-1252 code page. The core works on
// those bytes as they are; the viewer converts once, where the text meets Qt.

#include <string>
#include <string_view>

namespace palomith {

// Windows-1252 bytes to UTF-8. The five bytes that the code page leaves
// undefined (81, 8D, 8F, 90, 9D) map to the control characters of the same
// value, as Windows itself does.
std::string cp1252ToUtf8(std::string_view text);

// UTF-8 to Windows-1252. A character the code page cannot hold becomes "?",
// and so does each malformed sequence, one "?" apiece, as decodeUtf8
// (core/text.h) delimits them: overlong forms ("C0 AF" is not "/"),
// surrogates, values above U+10FFFF, sequences cut short, and bytes that
// cannot start a character.
std::string utf8ToCp1252(std::string_view text);

} // namespace palomith
