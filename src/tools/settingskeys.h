#pragma once
// The names of the settings lines in the readable settings format: one entry
// per numbered line 0 to 98, with the kind of value the line holds and the
// value a book gets when the author leaves the key out. The table itself is
// in settingskeys.cpp, the one place that names the keys.

#include <optional>
#include <span>
#include <string_view>

namespace palomith {

enum class ValueKind {
    Text,       // any characters, taken as written
    Boolean,    // a number (non-zero is true) or true/false in any letter case
    Integer,    // decimal, or hexadecimal after $, x, X, 0x or 0X; 32-bit
    ColourName, // a colour identifier such as clNavy, or an integer
    Choice,     // one of the texts listed in `choices`, compared exactly
    PageText,   // handed unparsed to the page's style (#RRGGBB, solid, ...)
    Path,       // a Windows path with at least one folder: C:\Book\data\index.htm
    ActionText, // commands separated by -@-
    Font,       // face,size,colour,styles
    Reserved,   // not read by the viewer
};

struct SettingsKey {
    int line;
    std::string_view name;
    ValueKind kind;
    std::string_view defaultValue; // Windows-1252 bytes
    std::string_view summary;      // one line for authors
    std::string_view choices = {}; // Choice: the accepted texts, separated by "|"
};

// The 99 keys, in line order: keys()[n].line == n.
std::span<const SettingsKey> settingsKeys();

// The key of a name, compared exactly (names are lower case); nullptr when
// no key has that name.
const SettingsKey* settingsKeyNamed(std::string_view name);

// A word for the kind, as messages and the manual call it.
std::string_view valueKindName(ValueKind kind);

} // namespace palomith
