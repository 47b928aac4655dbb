/*
 * Keeps the settings block as a vector of lines. It can be built from a raw block through
 * splitLines or from ready lines; lines are read and replaced by index with bounds checks, and
 * toBytes writes them back with CR LF.
 */
#include "core/settings.h"

#include "core/errors.h"
#include "core/text.h"

namespace palomith {

SettingsText::SettingsText(std::string_view block)
    : m_lines(splitLines(block))
{
}

SettingsText::SettingsText(std::vector<std::string> lines)
    : m_lines(std::move(lines))
{
}

const std::string& SettingsText::line(int n) const
{
    // An index outside the lines throws instead of reading past the vector.
    if (n < 0 || n >= count())
        throw listIndexError(n);
    return m_lines[static_cast<std::size_t>(n)];
}

void SettingsText::replaceLine(int n, std::string text)
{
    if (n < 0 || n >= count())
        throw listIndexError(n);
    m_lines[static_cast<std::size_t>(n)] = std::move(text);
}

std::string SettingsText::toBytes() const
{
    std::string out;
    for (const auto& l : m_lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

} // namespace palomith
