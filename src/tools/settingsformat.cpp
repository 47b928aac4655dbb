/*
 * Reads an author's settings file into a SettingsSource in one of two forms: by line, where each
 * file line is a block line, or named, where "key = value" lines precede the menu definition.
 * readSettingsFile picks the encoding and splits the lines, reporting NUL bytes and bad UTF-8 and
 * converting UTF-8 lines to Windows-1252. looksNamed then chooses the form, and readNamed fills
 * the numbered lines from key defaults and assignments. fileLines records the file line behind
 * each block line for diagnostics. namedSettingsText goes the other way, writing a block's lines
 * as named-form UTF-8 text.
 */
#include "tools/settingsformat.h"

#include "core/cp1252.h"
#include "core/settings.h"
#include "core/text.h"
#include "tools/settingskeys.h"

#include <algorithm>
#include <map>

namespace palomith {
namespace {

// The UTF-8 byte-order mark.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only A–Z change; bytes above 7F, such as Windows-1252 letters, are kept.
std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

// Only spaces and tabs; line-end characters were already removed by fileLines.
std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The file's lines as written: CR LF, lone CR or lone LF end a line; no empty
// line after a final break. Unlike the book's own splitting a NUL does not
// end the text here; it is reported instead.
std::vector<std::string> fileLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // CR LF is consumed as one break, so "a\r\r\nb" yields "a", "" and "b".
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    // Text ending in a break leaves start at the end, so no empty last line is added; empty text
    // gives no lines.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

// Length of the UTF-8 sequence that starts with `lead` (1 for ASCII).
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    // Every other byte, continuation bytes included, counts as 4; the caller clamps this to what
    // remains of the line.
    return 4;
}

// Converts one UTF-8 line; reports the first character Windows-1252 cannot
// hold.
std::string lineToCp1252(const std::string& line, const std::string& fileName, int fileLine, Diagnostics& problems)
{
    std::string out = utf8ToCp1252(line);
    // A line that round-trips unchanged has nothing to report.
    if (cp1252ToUtf8(out) == line)
        return out;
    // Only the first unconvertible character is reported, but the converted whole line is still
    // returned.
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(line[i])), line.size() - i);
        const std::string c = line.substr(i, n);
        if (cp1252ToUtf8(utf8ToCp1252(c)) != c) {
            problems.error(fileName, fileLine,
                           "the character \"" + c + "\" cannot be written in Windows-1252, the text encoding of books");
            break;
        }
        i += n;
    }
    return out;
}

// Levenshtein distance kept in one row; diagonal holds the previous row's value at j-1 before it
// is overwritten, e.g. "colour" and "color" give 1.
std::size_t editDistance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::string unknownKeyMessage(const std::string& name)
{
    // The name is Windows-1252 after conversion, so it is turned back into UTF-8 for the message.
    std::string message = "unknown key \"" + cp1252ToUtf8(name) + "\"";
    const std::string lower = lowerAscii(name);
    std::string_view best;
    // Starting at 3 means only keys within distance 2 are suggested; with strict < a tie keeps the
    // key listed first.
    std::size_t bestDistance = 3;
    for (const SettingsKey& key : settingsKeys()) {
        const std::size_t d = editDistance(lower, key.name);
        if (d < bestDistance) {
            bestDistance = d;
            best = key.name;
        }
    }
    if (!best.empty())
        message += "; did you mean \"" + std::string(best) + "\"?";
    else
        message += " (palomith-book keys lists the keys)";
    return message;
}

// Splits "name = value"; false when the line holds no "=".
bool splitAssignment(std::string_view line, std::string_view& name, std::string_view& value)
{
    // The first "=" splits, so "title = a=b" gives the name "title" and the value "a=b".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    name = trimBlanks(line.substr(0, eq));
    value = trimBlanks(line.substr(eq + 1));
    // One pair of surrounding quotes is removed and the blanks inside are kept; a lone "\"" stays
    // because two characters are needed.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return true;
}

bool isKeyName(std::string_view name)
{
    if (name.empty())
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Decides on the first line that is neither blank nor a comment: a [GERAL] heading or an
// assignment to a known key means named, and anything else, or no such line, means by line.
bool looksNamed(const std::vector<std::string>& lines)
{
    for (const std::string& raw : lines) {
        const std::string_view line = trimBlanks(raw);
        if (line.empty() || line.front() == '#')
            continue;
        if (upperAscii(line) == "[GERAL]")
            return true;
        std::string_view name;
        std::string_view value;
        if (!splitAssignment(line, name, value) || !isKeyName(name))
            return false;
        // The name is lowercased before the lookup.
        return settingsKeyNamed(lowerAscii(name)) != nullptr;
    }
    return false;
}

void readNamed(const std::vector<std::string>& lines, SettingsSource& source)
{
    const auto keys = settingsKeys();
    source.lines.clear();
    source.fileLines.assign(keys.size(), 0);
    for (const SettingsKey& key : keys)
        source.lines.emplace_back(key.defaultValue);

    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        const int fileLine = static_cast<int>(i) + 1;
        const std::string_view line = trimBlanks(lines[i]);
        if (line.empty() || line.front() == '#')
            continue;
        // The first line starting with "[" ends the assignments; it and all later lines form the
        // menu definition.
        if (line.front() == '[')
            break;
        std::string_view name;
        std::string_view value;
        if (!splitAssignment(line, name, value)) {
            source.problems.error(source.fileName, fileLine,
                                  "expected \"key = value\", a comment starting with \"#\" or a menu section such as [GERAL]");
            continue;
        }
        const SettingsKey* key = settingsKeyNamed(name);
        if (!key) {
            source.problems.error(source.fileName, fileLine, unknownKeyMessage(std::string(name)));
            continue;
        }
        const int n = key->line;
        // A nonzero entry means the key was already set; the first assignment wins and each later
        // one is reported.
        if (source.fileLines[n] != 0) {
            source.problems.error(source.fileName, fileLine,
                                  "key \"" + std::string(key->name) + "\" is given twice (first on line "
                                      + std::to_string(source.fileLines[n]) + ")");
            continue;
        }
        source.lines[n] = std::string(value);
        source.fileLines[n] = fileLine;
    }
    for (; i < lines.size(); ++i) {
        const std::string_view line = trimBlanks(lines[i]);
        if (line.empty() || line.front() == '#')
            continue;
        // Menu lines are appended untrimmed after the numbered lines, keeping their file line
        // numbers; blank and comment lines are dropped.
        source.lines.push_back(lines[i]);
        source.fileLines.push_back(static_cast<int>(i) + 1);
    }
}

// A value as the named form writes it: quoted when reading it back would
// otherwise lose blanks at its ends or a pair of double quotes.
std::string namedValue(const std::string& value)
{
    // " x" is written as "\" x\"" and "\"a\"" as "\"\"a\"\"", so splitAssignment strips only the
    // added pair; an empty value is written bare.
    const bool needsQuotes = !value.empty()
        && (isBlank(value.front()) || isBlank(value.back())
            || (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
    return needsQuotes ? "\"" + value + "\"" : value;
}

} // namespace

std::string SettingsSource::block() const
{
    std::string text;
    // Every line, the last included, ends with CR LF.
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

int SettingsSource::fileLineOf(int n) const
{
    // Out-of-range indexes and lines filled from defaults both give 0.
    if (n < 0 || static_cast<std::size_t>(n) >= fileLines.size())
        return 0;
    return fileLines[static_cast<std::size_t>(n)];
}

SettingsSource readSettingsFile(std::string_view bytes, const std::string& fileName, TextEncoding encoding)
{
    SettingsSource source;
    source.fileName = fileName;

    const bool bom = bytes.substr(0, kBom.size()) == kBom;
    bool hasNonAscii = false;
    const bool validUtf8 = isValidUtf8(bytes, hasNonAscii);
    bool utf8 = false;
    switch (encoding) {
    case TextEncoding::Detect:
        // Detect treats the file as UTF-8 on a BOM or on valid UTF-8 with non-ASCII bytes;
        // otherwise it reads Windows-1252.
        utf8 = bom || (validUtf8 && hasNonAscii);
        break;
    case TextEncoding::Utf8:
        utf8 = true;
        break;
    case TextEncoding::Windows1252:
        break;
    }
    // Read as Windows-1252, a BOM stays as three bytes at the start of the first line.
    if (utf8 && bom)
        bytes.remove_prefix(kBom.size());
    // True only when UTF-8 reading changed something; a pure ASCII file forced to Utf8 gives
    // false.
    source.readAsUtf8 = utf8 && (bom || hasNonAscii);

    std::vector<std::string> lines = fileLines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int fileLine = static_cast<int>(i) + 1;
        // A NUL is reported in either encoding.
        if (lines[i].find('\0') != std::string::npos)
            source.problems.error(fileName, fileLine, "the line holds a NUL byte, which ends a book's settings text");
        if (!utf8)
            continue;
        bool lineNonAscii = false;
        // Validity is checked per line so errors name a line; an invalid line is kept unconverted.
        if (!isValidUtf8(lines[i], lineNonAscii)) {
            source.problems.error(fileName, fileLine, "the line is not valid UTF-8, although the file is read as UTF-8");
            continue;
        }
        if (lineNonAscii)
            lines[i] = lineToCp1252(lines[i], fileName, fileLine, source.problems);
    }

    // The form is chosen after conversion, so looksNamed sees Windows-1252 text.
    if (looksNamed(lines)) {
        source.form = SettingsForm::Named;
        readNamed(lines, source);
    } else {
        source.form = SettingsForm::ByLine;
        source.lines = std::move(lines);
        for (std::size_t i = 0; i < source.lines.size(); ++i)
            source.fileLines.push_back(static_cast<int>(i) + 1);
    }
    return source;
}

SettingsSource settingsFromBlock(std::string_view block, const std::string& fileName)
{
    // Wraps an existing block line by line; form and readAsUtf8 are not set here.
    SettingsSource source;
    source.fileName = fileName;
    source.lines = splitLines(block);
    for (std::size_t i = 0; i < source.lines.size(); ++i)
        source.fileLines.push_back(static_cast<int>(i) + 1);
    return source;
}

std::string namedSettingsText(const std::vector<std::string>& lines, std::string_view heading)
{
    // lines holds block lines in Windows-1252; the result is UTF-8 text with LF line ends.
    std::string text;
    if (!heading.empty())
        text += "# " + std::string(heading) + "\n";
    text += "# Palomith book settings, named form: \"key = value\" lines, then the menu\n"
            "# definition. A key left out takes its default (palomith-book keys).\n";
    for (const SettingsKey& key : settingsKeys()) {
        // A numbered line the block lacks is written as an empty value.
        const std::string value = static_cast<std::size_t>(key.line) < lines.size() ? lines[key.line] : std::string();
        // Reserved keys appear only when they hold a value.
        if (key.kind == ValueKind::Reserved && value.empty())
            continue;
        text += "\n# " + std::string(key.summary) + "\n";
        // Quoting is decided on the stored bytes before conversion to UTF-8.
        text += std::string(key.name) + " = " + cp1252ToUtf8(namedValue(value)) + "\n";
    }
    // Lines past the numbered ones are the menu definition, written verbatim after a heading
    // comment.
    if (lines.size() > static_cast<std::size_t>(line::kNumberedLines)) {
        text += "\n# Menu definition\n";
        for (std::size_t i = line::kNumberedLines; i < lines.size(); ++i)
            text += cp1252ToUtf8(lines[i]) + "\n";
    }
    return text;
}

bool isValidUtf8(std::string_view text, bool& hasNonAscii)
{
    hasNonAscii = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        hasNonAscii = true;
        // decodeUtf8 gives the validity and length of each non-ASCII sequence; scanning stops at
        // the first invalid one.
        const Utf8Sequence sequence = decodeUtf8(text.substr(i));
        if (!sequence.valid)
            return false;
        i += sequence.length;
    }
    return true;
}

} // namespace palomith
