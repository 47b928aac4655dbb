#pragma once
// A reader for the profile (INI) text that holds a book's menu definition,
// with the rules of the Windows profile functions that stored books rely on.
//
// - A line is read with blanks (space, tab, CR, LF, VT, FF) removed at both
//   ends; empty lines are skipped.
// - A line that starts with "[" and holds a "]" opens a section; its name is
//   the text between the "[" and the last "]" of the line (anything after
//   that "]" is ignored). This holds wherever the line stands: a numbered
//   settings line such as "[Draft] My book" before the menu definition opens
//   a section named "Draft", exactly as it would for Windows.
// - Lines before the first section line belong to no section and cannot be
//   read.
// - Every other line is an entry: its key is the text before the first "="
//   (blanks at its end removed), its value the text after it. A line without
//   "=" is a key without value: it is listed, and reads as empty.
// - Section and key names compare without regard to ASCII letter case. When a
//   section name or a key within a section appears twice, the first one wins
//   for reading values; the key list still lists every entry of the section.
// - A value loses the blanks at both ends and then one enclosing pair of
//   matching single or double quotes (a value of two or more characters that
//   starts and ends with the same quote character). What is read is then cut
//   to kValueCapacity characters: the cut applies to the value as Windows hands
//   it out (after trimming and unquoting), since the reader's fixed buffer
//   receives the finished value.
// - The key list of a section is handed out as it would come through a buffer
//   of kKeyListBuffer characters (names each ended by NUL, the list ended by
//   one more NUL). When the names do not fit, the list is cut so that the last
//   name is truncated, and a name cut down to nothing is dropped.
// - Entries with an empty key name ("=x") are not listed: in the key list
//   buffer such a name would read as the end of the list.

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace palomith {

class Profile {
public:
    // Value buffer of 2048 characters, one of them for the ending NUL.
    static constexpr std::size_t kValueCapacity = 2047;
    static constexpr std::size_t kKeyListBuffer = 16384;

    Profile() = default;
    explicit Profile(std::string_view bytes);

    // The profile in the file at `path`; a missing or unreadable file reads
    // as an empty profile.
    static Profile load(const std::filesystem::path& path);

    // The value of `key` in `section`, empty when either is absent.
    std::string value(std::string_view section, std::string_view key) const;

    // The key names of `section` in file order, empty when it is absent.
    std::vector<std::string> keys(std::string_view section) const;

private:
    struct Entry {
        std::string key;
        std::string value; // trimmed, unquoted, cut
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        std::unordered_map<std::string, std::size_t> firstByKey; // upper-cased key
    };

    const Section* findSection(std::string_view name) const;

    std::vector<Section> m_sections;
    std::unordered_map<std::string, std::size_t> m_firstByName; // upper-cased name
};

} // namespace palomith
