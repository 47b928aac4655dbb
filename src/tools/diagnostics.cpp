/*
 * Collects errors and warnings in the order they are reported and formats each as one line; the
 * counts are worked out from the list on each call rather than kept.
 */
#include "tools/diagnostics.h"

#include <algorithm>

namespace palomith {

std::string formatDiagnostic(const Diagnostic& d)
{
    std::string text = d.file;
    if (d.line > 0)
        text += ":" + std::to_string(d.line);
    text += d.severity == Diagnostic::Severity::Error ? ": error: " : ": warning: ";
    return text + d.message;
}

void Diagnostics::error(const std::string& file, int line, std::string message)
{
    m_items.push_back({file, line, Diagnostic::Severity::Error, std::move(message)});
}

void Diagnostics::warning(const std::string& file, int line, std::string message)
{
    m_items.push_back({file, line, Diagnostic::Severity::Warning, std::move(message)});
}

void Diagnostics::append(const Diagnostics& other)
{
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
}

int Diagnostics::errorCount() const
{
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [](const Diagnostic& d) {
        return d.severity == Diagnostic::Severity::Error;
    }));
}

int Diagnostics::warningCount() const
{
    // Each item is an error or a warning, so warnings are the rest: 5 items with 2 errors give 3.
    return static_cast<int>(m_items.size()) - errorCount();
}

} // namespace palomith
