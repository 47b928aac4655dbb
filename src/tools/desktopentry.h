#pragma once
// Menu entries (freedesktop.org desktop entries) that start a book: the
// escaping of their values, the quoting of the command line, the entry's
// text and the file name it is installed under.

#include <optional>
#include <string>
#include <string_view>

namespace palomith {

// The key that marks an entry written by palomith-book; its value is the
// book's path. An existing file without it is never replaced unasked.
inline constexpr std::string_view kDesktopEntryMarkerKey = "X-Palomith-Book";

// A string value as a desktop entry stores it: backslash, newline, tab and
// carriage return written as \\, \n, \t and \r. nullopt when the text is not
// UTF-8 or holds another control character, which no entry can carry.
std::optional<std::string> desktopStringValue(std::string_view text);

// A name for the menu: like desktopStringValue, except that other control
// characters (C0, DEL and C1) are dropped and a leading space is written \s
// so that readers do not trim it. The text must be UTF-8.
std::string desktopNameValue(std::string_view utf8);

// One argument of the Exec key, quoted so that a launcher passes it as it
// is: in double quotes, with ", `, $ and \ escaped by a backslash and %
// doubled, then escaped as a string value. nullopt as for desktopStringValue.
std::optional<std::string> desktopExecArgument(std::string_view argument);

// A book file's name reduced to the letters, digits, "-" and "_" that a
// desktop file name may hold; every other run of characters becomes one "-".
// Never empty.
std::string desktopFileStem(std::string_view fileName);

// The value of the line "X-Palomith-Book=..." as stored (escaped), or
// nullopt when the text has no such line.
std::optional<std::string> desktopEntryBookValue(std::string_view text);

// True when the text has a line "X-Palomith-Book=...".
bool isPalomithDesktopEntry(std::string_view text);

// What an entry says, as UTF-8 text before escaping.
struct DesktopEntry {
    std::string name;   // the name in the menu
    std::string exec;   // the book's absolute path
    std::string folder; // the folder the book runs in
    std::string icon;   // an icon name or an absolute path
};

// The entry's text. Throws Error naming the value that no entry can carry.
std::string desktopEntryText(const DesktopEntry& entry);

} // namespace palomith
