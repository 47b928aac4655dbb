/*
 * Turns a book's name, path, folder and icon into the text of a freedesktop.org menu entry. Each
 * value passes through one escaping function: desktopStringValue refuses text that is not UTF-8 or
 * holds a control character other than newline, tab and carriage return, desktopNameValue drops
 * such characters instead, and desktopExecArgument quotes the path for the Exec key before
 * escaping it as a string value. desktopEntryText joins them and ends with the marker line, which
 * desktopEntryBookValue reads back before an existing entry is replaced.
 */
#include "tools/desktopentry.h"

#include "core/errors.h"
#include "tools/settingsformat.h"

namespace palomith {
namespace {

// C0 controls (0x00 to 0x1F) and DEL; bytes of 0x80 and above fall outside.
bool isAsciiControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// Appends the escape of an ASCII control character that string values can
// carry; false for any other control character.
bool appendControlEscape(std::string& out, char c)
{
    switch (c) {
    case '\n':
        out += "\\n";
        return true;
    case '\t':
        out += "\\t";
        return true;
    case '\r':
        out += "\\r";
        return true;
    default:
        return false;
    }
}

bool isUtf8(std::string_view text)
{
    bool hasNonAscii = false;
    return isValidUtf8(text, hasNonAscii);
}

} // namespace

std::optional<std::string> desktopStringValue(std::string_view text)
{
    // Validity is checked first, so the loop below can rely on a 0xC2 byte being followed by a
    // continuation byte, 0x80 to 0xBF.
    if (!isUtf8(text))
        return std::nullopt;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        // U+0080 to U+009F: C2 80 to C2 9F.
        if (u == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return std::nullopt;
        if (c == '\\')
            out += "\\\\";
        else if (isAsciiControl(u)) {
            if (!appendControlEscape(out, c))
                return std::nullopt;
        } else
            out += c;
    }
    return out;
}

std::string desktopNameValue(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto u = static_cast<unsigned char>(c);
        // The same C1 test as in desktopStringValue, but the two bytes are skipped instead of
        // refusing the whole text; the input is not checked for UTF-8 here.
        if (u == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            ++i; // a C1 control character: dropped
            continue;
        }
        // A space is written \s only while nothing has been output yet, so a space after dropped
        // leading control characters still counts as leading; later spaces stay plain.
        if (c == '\\')
            out += "\\\\";
        else if (c == ' ' && out.empty())
            out += "\\s";
        else if (isAsciiControl(u))
            appendControlEscape(out, c); // the others are dropped
        else
            out += c;
    }
    return out;
}

std::optional<std::string> desktopExecArgument(std::string_view argument)
{
    // Example: for /a/x$y%z this builds the quoted text with a backslash before $ and the %
    // doubled; desktopStringValue then turns that one backslash into two.
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return desktopStringValue(quoted);
}

std::string desktopFileStem(std::string_view fileName)
{
    std::string stem;
    bool pendingDash = false;
    // Example: "My Book (2).exe" gives My, a dash before Book, one dash for the run " (" before 2
    // and one for ")." before exe: My-Book-2-exe.
    for (const char c : fileName) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!keep) {
            pendingDash = true;
            continue;
        }
        if (pendingDash && !stem.empty() && stem.back() != '-' && c != '-')
            stem += '-';
        pendingDash = false;
        stem += c;
    }
    // Dashes kept from the name itself can still lead or trail, as in -draft-; both ends are
    // trimmed, and a name with nothing left, such as "...", yields "book".
    while (!stem.empty() && stem.back() == '-')
        stem.pop_back();
    const std::size_t first = stem.find_first_not_of('-');
    stem.erase(0, first == std::string::npos ? stem.size() : first);
    return stem.empty() ? "book" : stem;
}

std::optional<std::string> desktopEntryBookValue(std::string_view text)
{
    // Only a line that starts with the key and an equals sign counts; the first such line wins and
    // its value is returned without unescaping.
    const std::string key = std::string(kDesktopEntryMarkerKey) + "=";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.rfind(key, 0) == 0)
            return std::string(line.substr(key.size()));
        start = end + 1;
    }
    return std::nullopt;
}

bool isPalomithDesktopEntry(std::string_view text)
{
    return desktopEntryBookValue(text).has_value();
}

std::string desktopEntryText(const DesktopEntry& entry)
{
    auto need = [](std::optional<std::string> value, const char* what, const std::string& text) {
        if (!value)
            throw Error(std::string(what) + " \"" + text
                        + "\" cannot be written in a menu entry: it is not UTF-8 or holds a control character");
        return *value;
    };
    const std::string exec = need(desktopExecArgument(entry.exec), "The book's path", entry.exec);
    const std::string folder = need(desktopStringValue(entry.folder), "The book's folder", entry.folder);
    const std::string icon = need(desktopStringValue(entry.icon), "The icon", entry.icon);
    // The marker's value is the book path escaped only as a string value, without the Exec
    // quoting; runDesktopEntry compares this form with the one in an existing file.
    const std::string book = need(desktopStringValue(entry.exec), "The book's path", entry.exec);

    std::string text;
    text += "# Written by palomith-book desktop-entry.\n";
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.4\n";
    text += "Name=" + desktopNameValue(entry.name) + "\n";
    text += "Comment=An e-book made with Palomith\n";
    text += "Exec=" + exec + "\n";
    text += "Path=" + folder + "\n";
    text += "Icon=" + icon + "\n";
    text += "Terminal=false\n";
    text += "Categories=Education;Literature;\n";
    text += std::string(kDesktopEntryMarkerKey) + "=" + book + "\n";
    return text;
}

} // namespace palomith
