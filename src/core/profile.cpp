/*
 * Parses profile text once, in the constructor, into sections of entries, and answers every later
 * lookup from that parsed form. Each section keeps its entries in file order beside a map from the
 * upper-cased key to the index of its first entry. The profile keeps a like map from the
 * upper-cased section name to the section's index. emplace never replaces a map entry that is
 * already there, so the first of two equal names wins, while the entry vectors keep both.
 */
#include "core/profile.h"

#include "core/text.h"

#include <fstream>
#include <iterator>

namespace palomith {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string finishedValue(std::string_view raw)
{
    std::string_view v = trimmed(raw);
    // A lone quote of one character is kept, and 'a" keeps both quotes because its ends differ.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.size() > Profile::kValueCapacity)
        v = v.substr(0, Profile::kValueCapacity);
    return std::string(v);
}

} // namespace

Profile::Profile(std::string_view bytes)
{
    Section* current = nullptr;
    for (const std::string& rawLine : splitLines(bytes)) {
        const std::string_view line = trimmed(rawLine);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            // The last "]" counts, so "[a]b]" names a section "a]b" and "[]" an empty one; a "["
            // line with no "]" falls through and becomes an entry.
            const auto close = line.rfind(']');
            if (close != std::string_view::npos && close > 0) {
                Section section;
                section.name = std::string(line.substr(1, close - 1));
                m_firstByName.emplace(upperAscii(section.name), m_sections.size());
                m_sections.push_back(std::move(section));
                // Taken after push_back, since the push may move the sections; entries are added
                // through this pointer only until the next section line resets it.
                current = &m_sections.back();
                continue;
            }
        }
        if (!current)
            continue; // before the first section: no section holds it
        Entry entry;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            entry.key = std::string(line);
        } else {
            entry.key = std::string(trimmed(line.substr(0, eq)));
            entry.value = finishedValue(line.substr(eq + 1));
        }
        current->firstByKey.emplace(upperAscii(entry.key), current->entries.size());
        current->entries.push_back(std::move(entry));
    }
}

Profile Profile::load(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Profile();
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that opens but fails partway through the read gives an empty profile, not part of
    // one.
    if (in.bad())
        return Profile();
    return Profile(bytes);
}

const Profile::Section* Profile::findSection(std::string_view name) const
{
    const auto it = m_firstByName.find(upperAscii(name));
    return it == m_firstByName.end() ? nullptr : &m_sections[it->second];
}

std::string Profile::value(std::string_view section, std::string_view key) const
{
    const Section* s = findSection(section);
    if (!s)
        return {};
    const auto it = s->firstByKey.find(upperAscii(key));
    return it == s->firstByKey.end() ? std::string() : s->entries[it->second].value;
}

std::vector<std::string> Profile::keys(std::string_view section) const
{
    std::vector<std::string> names;
    const Section* s = findSection(section);
    if (!s)
        return names;

    // The names as the fixed buffer would carry them: "a\0b\0...\0" and a final
    // NUL. When that does not fit, the buffer ends in two NULs and the name
    // that straddles the end is truncated.
    std::size_t used = 1; // the list's final NUL
    for (const Entry& e : s->entries) {
        if (e.key.empty())
            continue;
        // Each listed name takes its length plus one NUL: starting from used = 1, a 5-character
        // name needs 1 + 5 + 1 = 7 <= 16384 and leaves used at 7.
        if (used + e.key.size() + 1 <= kKeyListBuffer) {
            names.push_back(e.key);
            used += e.key.size() + 1;
            continue;
        }
        // Does not fit: the buffer keeps kKeyListBuffer - 2 characters of the
        // names' text, so at most `room` characters of this name survive.
        const auto room = static_cast<long long>(kKeyListBuffer) - 2 - static_cast<long long>(used - 1);
        if (room > 0)
            names.push_back(e.key.substr(0, static_cast<std::size_t>(room)));
        break;
    }
    return names;
}

} // namespace palomith
