#pragma once
// Problems the authors' tool finds, reported as "FILE:LINE: error: text".

#include <string>
#include <vector>

namespace palomith {

struct Diagnostic {
    enum class Severity { Warning, Error };
    std::string file;  // as the author named it, UTF-8
    int line = 0;      // 1-based; 0 when the problem has no line of its own
    Severity severity = Severity::Error;
    std::string message; // UTF-8
};

// "FILE:LINE: error: message", or "FILE: warning: message" without a line.
std::string formatDiagnostic(const Diagnostic& d);

class Diagnostics {
public:
    void error(const std::string& file, int line, std::string message);
    void warning(const std::string& file, int line, std::string message);
    void add(Diagnostic d) { m_items.push_back(std::move(d)); }
    void append(const Diagnostics& other);

    const std::vector<Diagnostic>& items() const { return m_items; }
    int errorCount() const;
    int warningCount() const;
    // Errors, and with `strict` warnings too.
    bool failed(bool strict) const { return errorCount() > 0 || (strict && warningCount() > 0); }

private:
    std::vector<Diagnostic> m_items;
};

} // namespace palomith
