#pragma once
// Splitting a command-line text into arguments the way a Windows program's
// C runtime does, so parameters written for Windows programs reach a started
// program as the same arguments, without any command interpreter in between.

#include <string>
#include <string_view>
#include <vector>

namespace palomith {

// Splits `commandLine` into arguments by the Microsoft C runtime rules:
// - spaces and tabs outside double quotes separate arguments; runs of them
//   count once, and leading or trailing ones give no argument;
// - a double quote starts or ends a quoted part, which may hold spaces; a
//   quoted part joins with the text next to it ("a"b is one argument ab),
//   and "" on its own is an empty argument;
// - 2n backslashes followed by a double quote give n backslashes, and the
//   quote then starts or ends a quoted part;
// - 2n+1 backslashes followed by a double quote give n backslashes and a
//   literal double quote;
// - inside a quoted part, "" gives a literal double quote and the part goes on;
// - backslashes not followed by a double quote are taken literally.
// Bytes are kept as they are (the text may be in any 8-bit code page).
std::vector<std::string> splitCommandLine(std::string_view commandLine);

} // namespace palomith
