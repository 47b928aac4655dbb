/*
 * Checks a book's settings text and, when it is found, its page folder, collecting errors and
 * warnings in Diagnostics. checkBook starts from the problems the settings source already holds
 * and appends what one Checker finds. Checker::run follows a fixed order: the line count,
 * section-like numbered lines, the menu model, every numbered line by its kind, the menu
 * definition, and then the index pages and the links of every HTML page. Action texts from
 * settings lines, [ACOES] entries and command links all pass through checkActionText and the
 * command rule table. pagesBesideBook locates the page folder from the index path.
 */
#include "tools/checks.h"

#include "core/actions.h"
#include "core/action_address.h"
#include "core/convert.h"
#include "core/cp1252.h"
#include "core/errors.h"
#include "core/menu.h"
#include "core/paths.h"
#include "core/profile.h"
#include "core/settings.h"
#include "core/text.h"
#include "tools/fileio.h"
#include "tools/settingskeys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace palomith {
namespace {

// Separates the commands of one action text. The cut is exact, so two separators in a row leave an
// empty piece, which is skipped later.
constexpr std::string_view kCommandSeparator = "-@-";
// The longest command the interpreter keeps, counted from its first printable character. A longer
// command only draws a warning.
constexpr std::size_t kMaxCommandLength = 255;

// What a command's arguments must be.
enum class ArgKind { None, Text, PagePath, ButtonName, MenuItem, WebAddress, MailAddress, File };

// One command word. `first` gives the kind of argument 1. A non-empty secondName means argument 2
// is expected, and secondOptional keeps its absence from drawing a warning.
struct CommandRule {
    std::string_view word;
    ArgKind first = ArgKind::None;
    std::string_view firstName = {};
    std::string_view secondName = {}; // a second argument, when the command takes one
    bool secondOptional = false;
};

// Words are stored in upper case. Words ending in "()" take no argument and are matched with the
// parentheses included, while WEBSTOP is matched without them, so lookups compare the whole
// command word as written.
constexpr std::array<CommandRule, 33> kRules{{
    {"MESSAGE", ArgKind::Text, "title", "text"},
    {"APPLICATIONTITLE", ArgKind::Text, "title"},
    {"APPLICATIONEXIT()"},
    {"APPLICATIONMAXIMIZE()"},
    {"APPLICATIONMINIMIZE()"},
    {"LOADHTML", ArgKind::PagePath, "page path"},
    {"DESABILITARMENU", ArgKind::Text, "menu item name"},
    {"WEBHOME()"},
    {"WEBBACK()"},
    {"WEBNEXT()"},
    {"WEBREFRESH()"},
    {"WEBSTOP"},
    {"WEBSELECTALL()"},
    {"WEBSELECTIONCOPY()"},
    {"WEBPRINTPAGE()"},
    {"SHOWFORMABOUT()"},
    {"HIDESTATUSBAR()"},
    {"SHOWSTATUSBAR()"},
    {"SHOWBUTTONSNAVIGATIONS()"},
    {"HIDEBUTTONSNAVIGATIONS()"},
    {"ENABLEBUTTONNAVIGATION", ArgKind::ButtonName, "button name"},
    {"DISABLEBUTTONNAVIGATION", ArgKind::ButtonName, "button name"},
    {"SHOWORHIDEBUTTONSNAVIGATIONS()"},
    {"SHOWORHIDESTATUSBAR()"},
    {"DISABLEMENUITEM", ArgKind::MenuItem, "menu item"},
    {"DELETEMENUITEM", ArgKind::MenuItem, "menu item"},
    {"ENABLEMENUITEM", ArgKind::MenuItem, "menu item"},
    {"RENAMEMENUITEM", ArgKind::MenuItem, "menu item", "caption"},
    {"WEBLINK", ArgKind::WebAddress, "address"},
    {"SENDEMAIL", ArgKind::MailAddress, "address"},
    {"WEBPRINTPREVIEW()"},
    {"WEBPAGESETUP()"},
    {"EXECUTEOROPENFILE", ArgKind::File, "file", "parameters", true},
}};

const CommandRule* ruleFor(std::string_view upperWord)
{
    // Linear search with an exact comparison, so the caller must already have upper-cased the
    // word.
    const auto it = std::find_if(kRules.begin(), kRules.end(), [&](const CommandRule& r) { return r.word == upperWord; });
    return it == kRules.end() ? nullptr : &*it;
}

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    // Both sides are upper-cased copies, so only a to z fold; every other byte must match exactly.
    return upperAscii(a) == upperAscii(b);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

std::string shown(std::string_view cp1252Text)
{
    // Settings text is Windows-1252, so it is converted before being quoted into a UTF-8 message.
    return "\"" + cp1252ToUtf8(cp1252Text) + "\"";
}

std::string keyLabel(int n)
{
    // n is used directly as an index into settingsKeys(), so callers pass a numbered line.
    return std::string(settingsKeys()[static_cast<std::size_t>(n)].name) + " (settings line " + std::to_string(n) + ")";
}

// An entry of the folder whose name equals `name` apart from letter case;
// the exact name wins.
std::optional<fs::path> findNoCase(const fs::path& folder, const std::string& nameUtf8, bool* exact = nullptr)
{
    std::error_code ec;
    const fs::path direct = folder / pathFromUtf8(nameUtf8);
    // symlink_status lets a link count as present even when its target is missing.
    if (fs::exists(fs::symlink_status(direct, ec))) {
        // On a folder that ignores letter case the direct look-up also finds
        // other spellings; compare with the stored name.
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (utf8Path(entry.path().filename()) == nameUtf8) {
                if (exact)
                    *exact = true;
                return direct;
            }
        }
    }
    // Fallback: the first entry in listing order whose name matches with ASCII letters folded. An
    // unreadable folder sets ec, the loop sees no entries, and the result is nullopt.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (equalNoCase(utf8Path(entry.path().filename()), nameUtf8)) {
            if (exact)
                *exact = false;
            return entry.path();
        }
    }
    return std::nullopt;
}

// Where one problem is reported.
struct Place {
    std::string file;
    int line = 0;
    std::string what; // "startup_actions (settings line 51)", "[ACOES] MENUx0_1", "link"
};

// Build one per check and call run once. It keeps references to the settings and the page folder,
// which must outlive it, and run moves the collected diagnostics out.
class Checker {
public:
    Checker(const SettingsSource& settings, const std::optional<PageFolder>& pages)
        : m_s(settings)
        , m_pages(pages)
    {
    }

    Diagnostics run()
    {
        // The order matters. buildMenu must come before the line checks, because action texts on
        // numbered lines reach checkMenuItemAddress, which reads m_menuOn and m_menu. checkLine
        // fills m_badPaths before checkIndexPage reads it.
        checkLineCount();
        checkPositionalSections();
        buildMenu();
        for (const SettingsKey& key : settingsKeys()) {
            // Keys whose line is missing were already reported once by checkLineCount, so they are
            // not checked one by one.
            if (key.line < count())
                checkLine(key);
        }
        checkMenuDefinition();
        if (m_pages) {
            checkIndexPage();
            checkPages();
        }
        return std::move(m_d);
    }

private:
    int count() const { return static_cast<int>(m_s.lines.size()); }
    const std::string& lineText(int n) const { return m_s.lines[static_cast<std::size_t>(n)]; }
    // Maps a settings line index to its line number in the source file, for reports.
    int at(int n) const { return m_s.fileLineOf(n); }
    void error(int n, const std::string& message) { m_d.error(m_s.fileName, at(n), message); }
    void warning(int n, const std::string& message) { m_d.warning(m_s.fileName, at(n), message); }
    void error(const Place& p, const std::string& message) { m_d.error(p.file, p.line, p.what + ": " + message); }
    void warning(const Place& p, const std::string& message) { m_d.warning(p.file, p.line, p.what + ": " + message); }

    // Gives nullopt both for an absent line and for text strToBool rejects. Comparisons with true
    // or false therefore treat either case as neither.
    std::optional<bool> boolOf(int n) const
    {
        if (n >= count())
            return std::nullopt;
        try {
            return strToBool(lineText(n));
        } catch (const ConvertError&) {
            return std::nullopt;
        }
    }

    // ---- the numbered lines ----

    void checkLineCount()
    {
        // A text with all numbered lines has nothing to report; extra lines are the menu
        // definition.
        if (count() >= line::kNumberedLines)
            return;
        const int last = count();
        // Reported at the file line of the last present line, or 0 for an empty text. With 50
        // lines, the message names key 50 as the first one missing.
        m_d.error(m_s.fileName, last > 0 ? m_s.fileLineOf(last - 1) : 0,
                  "the settings text has " + std::to_string(count()) + " lines; a book needs lines 0 to 98 (99 lines): "
                      + (last < line::kNumberedLines ? keyLabel(last) : std::string()) + " and the lines after it are missing");
    }

    // The viewer reads the whole settings text as a profile: a numbered line
    // that looks like a section opens one.
    void checkPositionalSections()
    {
        // Only the numbered lines are scanned, since lines after them form the menu definition,
        // where sections belong.
        for (int n = 0; n < std::min(count(), int(line::kNumberedLines)); ++n) {
            const std::string& t = lineText(n);
            const auto start = t.find_first_not_of(" \t");
            // A "[" after leading blanks with a "]" anywhere after it is enough to look like a
            // section.
            if (start != std::string::npos && t[start] == '[' && t.find(']', start) != std::string::npos
                && !lineText(n).empty()) {
                warning(n, keyLabel(n) + ": the text " + shown(t)
                               + " starts like a menu section; the menu reader takes it as one");
            }
        }
    }

    void checkLine(const SettingsKey& key)
    {
        const int n = key.line;
        const std::string& value = lineText(n);
        const std::string label = keyLabel(n);
        switch (key.kind) {
        case ValueKind::Text:
            // Only the title draws a warning when empty; other text lines may hold anything.
            if (n == line::title && value.empty())
                warning(n, label + ": the book has no title");
            return;
        case ValueKind::Reserved:
        case ValueKind::PageText:
            return;
        case ValueKind::Boolean:
            checkBoolean(n, label);
            return;
        case ValueKind::Integer:
            checkInteger(n, label);
            return;
        case ValueKind::ColourName:
            checkColour(n, label, value);
            return;
        case ValueKind::Choice:
            checkChoice(key, label, value);
            return;
        case ValueKind::Font:
            checkFont(n, label, value);
            return;
        case ValueKind::Path:
            checkPath(n, label, value);
            return;
        case ValueKind::ActionText:
            checkActionText(value, Place{m_s.fileName, at(n), label});
            return;
        }
    }

    // Whether the viewer reads line n at all, given the lines that decide.
    bool isRead(int n) const
    {
        // An unreadable decider gives nullopt, so both on and off are false and the line counts as
        // read.
        auto off = [&](int decider) { return boolOf(decider) == false; };
        auto on = [&](int decider) { return boolOf(decider) == true; };
        switch (n) {
        // open_effect is skipped only when open_effect_on is readably false. Each ctrl line is
        // skipped only when its button line is readably true.
        case line::open_effect:
            return !off(line::open_effect_on);
        case line::ctrl_a_blocked:
            return !on(line::select_all_button_on);
        case line::ctrl_c_blocked:
            return !on(line::copy_button_on);
        case line::ctrl_p_blocked:
            return !on(line::print_button_on);
        default:
            return true;
        }
    }

    void problem(int n, const std::string& message)
    {
        // The same fault is an error on a line the viewer reads and only a warning on a line it
        // skips.
        if (isRead(n))
            error(n, message);
        else
            warning(n, message + " (not read while the line that switches it is off)");
    }

    void checkBoolean(int n, const std::string& label)
    {
        try {
            strToBool(lineText(n));
        } catch (const ConvertError& e) {
            problem(n, label + ": " + cp1252ToUtf8(e.what()) + "; write true or false");
        }
    }

    void checkInteger(int n, const std::string& label)
    {
        std::int32_t value = 0;
        try {
            value = strToInt(lineText(n));
        } catch (const ConvertError& e) {
            problem(n, label + ": " + cp1252ToUtf8(e.what()));
            return;
        }
        // These range checks run only after the text parsed; a parse failure has already returned.
        if ((n == line::window_width || n == line::window_height) && value <= 0)
            error(n, label + ": a window needs a size above 0 pixels");
        // An out-of-range effect warns only while open_effect_on is readably true.
        if (n == line::open_effect && (value < 0 || value > 13) && boolOf(line::open_effect_on) == true)
            warning(n, label + ": effects are numbered 0 to 13; " + std::to_string(value) + " plays none");
        if (n == line::about_name_size && value <= 0)
            error(n, label + ": a font size must be above 0 points");
    }

    void checkColour(int n, const std::string& label, const std::string& value)
    {
        try {
            colourFromName(value);
        } catch (const ConvertError& e) {
            std::string hint = "; write a colour name such as clNavy or a number $BBGGRR";
            // A page-style #RRGGBB is suggested with its byte pairs reversed: #112233 becomes
            // $332211.
            if (value.size() == 7 && value[0] == '#'
                && std::all_of(value.begin() + 1, value.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
                hint = "; #RRGGBB is a page colour: here write $" + value.substr(5, 2) + value.substr(3, 2) + value.substr(1, 2)
                    + " (blue, green, red) or a colour name such as clNavy";
            error(n, label + ": " + cp1252ToUtf8(e.what()) + hint);
        }
    }

    void checkChoice(const SettingsKey& key, const std::string& label, const std::string& value)
    {
        // An exact match against one of the "|"-separated choices, with letter case counting. Any
        // other value is only a warning.
        for (std::string_view choice : splitOn(key.choices, "|")) {
            if (value == choice)
                return;
        }
        // Each line other than start_maximized gets the border wording.
        if (key.line == line::start_maximized)
            warning(key.line, label + ": " + shown(value) + " opens the window maximised like \"1\"; write 0 or 1");
        else
            warning(key.line, label + ": " + shown(value) + " leaves the border as it is; write 0, 1 or 2");
    }

    void checkFont(int n, const std::string& label, const std::string& value)
    {
        // An empty font line is accepted as it is.
        if (value.empty())
            return;
        // Fields are counted from 1 and cut at commas: "Arial,12,clWhite,Negrito" gives size "12",
        // colour "clWhite" and styles "Negrito".
        const std::string size = splitField(2, ",", value);
        const std::string colour = splitField(3, ",", value);
        try {
            strToInt(size);
        } catch (const ConvertError& e) {
            error(n, label + ": the size " + cp1252ToUtf8(e.what()) + "; write face,size,colour,styles");
            return;
        }
        try {
            colourFromName(colour);
        } catch (const ConvertError& e) {
            error(n, label + ": the colour " + cp1252ToUtf8(e.what()) + "; write face,size,colour,styles with a colour such as clWhite");
            return;
        }
        const std::string styles = splitField(4, ",", value);
        // A substring search, so a style word counts anywhere in the field, but only in this exact
        // letter case.
        const bool anyStyle = styles.find("Negrito") != std::string::npos || styles.find("Italico") != std::string::npos
            || styles.find("Sublinhada") != std::string::npos || styles.find("Atravessada") != std::string::npos;
        // A styles field made only of non-printable bytes counts as no styles at all.
        if (!trimNonPrintable(styles).empty() && !anyStyle)
            warning(n, label + ": the styles " + shown(styles)
                           + " hold none of the style words Negrito, Italico, Sublinhada, Atravessada (letter case counts)");
    }

    // Lines 10 and 81: a Windows path with a folder before the file name.
    void checkPath(int n, const std::string& label, const std::string& value)
    {
        // The line is marked bad first and cleared only where it passes, so every early return
        // leaves it marked and checkIndexPage skips it.
        m_badPaths.insert(n); // until it passes

        // An empty alternate home is allowed; it warns only while alt_home_on is readably true.
        if (n == line::alt_home_path && value.empty()) {
            if (boolOf(line::alt_home_on) == true)
                warning(n, label + ": alt_home_on is true but there is no alternate page; Home opens the index page");
            return;
        }
        const std::string example = "C:\\Book\\data\\index.htm";
        // When there is no backslash but the slash pieces still give a folder and a file, the
        // message suggests the backslash form: "data/index.htm" becomes C:\Book\data\index.htm.
        if (value.find('\\') == std::string::npos) {
            const auto pieces = splitOn(value, "/");
            if (pieces.size() >= 2 && !pieces[pieces.size() - 2].empty() && !pieces.back().empty()) {
                error(n, label + ": " + shown(value) + " is not a Windows path; the viewer keeps only the folder and file "
                             "names after the last two backslashes: write C:\\Book\\" + cp1252ToUtf8(pieces[pieces.size() - 2])
                             + "\\" + cp1252ToUtf8(pieces.back()));
            } else {
                error(n, label + ": " + shown(value) + " has no folder; write a Windows path such as " + example);
            }
            return;
        }
        // There is at least one backslash, so there are at least two pieces; because empty pieces
        // are kept, a trailing backslash leaves an empty last piece.
        std::vector<std::string> pieces = splitOn(value, "\\");
        if (pieces.back().empty()) {
            error(n, label + ": " + shown(value) + " ends with a backslash and names no page; write a path such as " + example);
            return;
        }
        const std::string& folder = pieces[pieces.size() - 2];
        // The piece before the file must be a named folder. An empty piece, as in "C:\\index.htm",
        // or a bare drive, as in "C:\index.htm", fails.
        if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) {
            error(n, label + ": " + shown(value) + " has no folder before the file name; the page folder beside the book "
                         "bears that folder's name: write a path such as " + example);
            return;
        }
        m_badPaths.erase(n);
        // The mixed-separator warning is given only for a path that has passed.
        if (value.find('/') != std::string::npos)
            warning(n, label + ": " + shown(value) + " mixes \"/\" and \"\\\"; only the backslashes separate folders");
    }

    // ---- pages ----

    // Finds a book-relative Windows path ("data\sub\p.htm") in the page
    // folder, letter case ignored as the viewer ignores it. Empty when found.
    std::optional<std::string> missingBookPage(const std::string& relative) const
    {
        std::vector<std::string> pieces;
        // Slashes become backslashes. Then empty and "." pieces are dropped, while ".." pieces are
        // kept as steps.
        for (std::string& p : splitOn(replaceAll(relative, "/", "\\"), "\\")) {
            if (!p.empty() && p != ".")
                pieces.push_back(std::move(p));
        }
        if (pieces.empty())
            return std::string("which names no page");
        // The first piece must name the page folder, compared with its name with ASCII letter case
        // ignored.
        if (!equalNoCase(cp1252ToUtf8(pieces[0]), m_pages->name))
            return "but the page folder is named \"" + m_pages->name + "\"";
        fs::path at = m_pages->folder;
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            // ".." is appended as a step, and the walk goes on from there.
            if (pieces[i] == "..") {
                at /= "..";
                continue;
            }
            std::error_code ec;
            // Nothing is looked up under something that is not a folder, so a file in the middle
            // of the path counts as missing.
            const auto found = fs::is_directory(at, ec) ? findNoCase(at, cp1252ToUtf8(pieces[i])) : std::nullopt;
            if (!found)
                return "which is not in the page folder";
            at = *found;
        }
        return std::nullopt;
    }

    void checkIndexPage()
    {
        for (int n : {int(line::index_path), int(line::alt_home_path)}) {
            // The index path is always checked. The alternate home is checked only while
            // alt_home_on is readably true. Lines that are absent, empty or marked bad are
            // skipped.
            if (n >= count() || lineText(n).empty() || m_badPaths.count(n))
                continue;
            if (n == line::alt_home_path && boolOf(line::alt_home_on) != true)
                continue;
            std::string relative;
            try {
                relative = indexRelativePath(lineText(n));
            } catch (const Error&) {
                continue; // reported with the line
            }
            if (const auto missing = missingBookPage(relative))
                error(n, keyLabel(n) + ": the viewer looks for " + shown(relative) + " beside the book, " + *missing);
        }
    }

    void checkPages()
    {
        std::error_code ec;
        std::vector<fs::path> pages;
        // An error ends the walk, and the pages found before it are still checked.
        for (auto it = fs::recursive_directory_iterator(m_pages->folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            // The extension is lower-cased, so ".HTM" and ".Html" pages are checked too.
            const std::string ext = lowerAscii(utf8Path(it->path().extension()));
            if (it->is_regular_file(ec) && (ext == ".htm" || ext == ".html"))
                pages.push_back(it->path());
        }
        // Sorting gives reports in a fixed order whatever the directory's listing order.
        std::sort(pages.begin(), pages.end());
        for (const fs::path& page : pages)
            checkPage(page);
    }

    void checkPage(const fs::path& page)
    {
        std::string html;
        try {
            html = readFileBytes(page);
        } catch (const Error& e) {
            m_d.error(utf8Path(page), 0, e.what());
            return;
        }
        bool nonAscii = false;
        // utf8 is true only for valid UTF-8 that holds at least one non-ASCII byte; every other
        // page is read as Windows-1252.
        const bool utf8 = isValidUtf8(html, nonAscii) && nonAscii;
        // The lowered copy has the same length as html, so positions found in it index html
        // directly, and values are taken from html with their letter case.
        const std::string lowered = lowerAscii(html);
        std::vector<std::pair<std::size_t, std::string>> links;
        for (std::string_view attribute : {std::string_view("href"), std::string_view("src")}) {
            for (std::size_t pos = lowered.find(attribute); pos != std::string::npos;
                 pos = lowered.find(attribute, pos + attribute.size())) {
                // An attribute name stands after a blank and is followed by "=".
                if (pos == 0 || !std::isspace(static_cast<unsigned char>(lowered[pos - 1])))
                    continue;
                std::size_t i = pos + attribute.size();
                while (i < html.size() && std::isspace(static_cast<unsigned char>(html[i])))
                    ++i;
                // The name must be followed by "=", with blanks allowed around it; otherwise the
                // occurrence is not an attribute.
                if (i >= html.size() || html[i] != '=')
                    continue;
                ++i;
                while (i < html.size() && std::isspace(static_cast<unsigned char>(html[i])))
                    ++i;
                if (i >= html.size())
                    continue;
                std::string value;
                // A quoted value runs to the matching quote, and an unclosed quote drops the link.
                // An unquoted value ends at a blank or ">".
                if (html[i] == '"' || html[i] == '\'') {
                    const std::size_t end = html.find(html[i], i + 1);
                    if (end == std::string::npos)
                        continue;
                    value = html.substr(i + 1, end - i - 1);
                } else {
                    std::size_t end = i;
                    while (end < html.size() && !std::isspace(static_cast<unsigned char>(html[end])) && html[end] != '>')
                        ++end;
                    value = html.substr(i, end - i);
                }
                // The name's offset is kept for ordering and for the line number.
                links.emplace_back(pos, decodeEntities(value));
            }
        }
        // Sorting by offset puts href and src links back into document order.
        std::sort(links.begin(), links.end());
        for (const auto& [pos, value] : links) {
            const int lineNumber = 1 + static_cast<int>(std::count(html.begin(), html.begin() + static_cast<long>(pos), '\n'));
            checkLink(page, lineNumber, value, utf8);
        }
    }

    static std::string decodeEntities(const std::string& text)
    {
        static const std::map<std::string, std::string> named = {
            {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"lt", "<"}, {"gt", ">"}, {"nbsp", "\xC2\xA0"}};
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::size_t semi = text[i] == '&' ? text.find(';', i) : std::string::npos;
            // An "&" starts an entity only when a ";" follows within 10 bytes; otherwise the "&"
            // is copied as it is.
            if (semi == std::string::npos || semi - i > 10) {
                out += text[i];
                continue;
            }
            const std::string name = text.substr(i + 1, semi - i - 1);
            if (const auto it = named.find(name); it != named.end()) {
                out += it->second;
            } else if (name.size() > 1 && name[0] == '#') {
                // "&#65;" and "&#x41;" both give "A". When stoul fails, as for "&#x;", the "&" is
                // copied and decoding goes on at the next byte.
                const bool hex = name[1] == 'x' || name[1] == 'X';
                unsigned long cp = 0;
                try {
                    cp = std::stoul(name.substr(hex ? 2 : 1), nullptr, hex ? 16 : 10);
                } catch (const std::exception&) {
                    out += text[i];
                    continue;
                }
                // A number from 128 up keeps only its low byte, which is read as Windows-1252:
                // "&#233;" gives byte 0xE9, converted to the UTF-8 for é.
                out += cp < 0x80 ? std::string(1, static_cast<char>(cp)) : cp1252ToUtf8(std::string(1, static_cast<char>(cp & 0xFF)));
            } else {
                out += text[i];
                continue;
            }
            // i moves to the ";" and the loop's ++i steps past it.
            i = semi;
        }
        return out;
    }

    void checkLink(const fs::path& page, int lineNumber, const std::string& value, bool pageIsUtf8)
    {
        // The label is shown in UTF-8 whatever the page's encoding.
        const Place place{utf8Path(page), lineNumber, "link \"" + (pageIsUtf8 ? value : cp1252ToUtf8(value)) + "\""};
        if (isActionAddress(value)) {
            // Command addresses are decoded from Windows-1252 bytes, so a UTF-8 page's value is
            // converted back first.
            const std::string bytes = pageIsUtf8 ? utf8ToCp1252(value) : value;
            checkActionText(decodeActionAddress(bytes), Place{place.file, place.line, "command link"});
            return;
        }
        std::string target = value;
        // A query or fragment plays no part in finding the file.
        const auto cut = target.find_first_of("?#");
        if (cut != std::string::npos)
            target.erase(cut);
        if (target.empty())
            return;
        const auto colon = target.find(':');
        const auto slash = target.find_first_of("/\\");
        // A colon before any slash marks a scheme or a drive. A single letter before it is a drive
        // path and draws a warning; any other scheme is not checked.
        if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
            if (colon == 1 && std::isalpha(static_cast<unsigned char>(target[0])))
                warning(place, "a Windows drive path does not exist on the reader's machine; link relative to the page");
            return; // an address with a scheme: web, mail, script
        }
        // A link starting with "//" names another host and is not checked.
        if (target.rfind("//", 0) == 0)
            return;
        if (target.front() == '/') {
            warning(place, "an absolute path does not move with the book; link relative to the page");
            return;
        }
        // Percent escapes in the path name the file's own characters.
        std::string decoded;
        for (std::size_t i = 0; i < target.size(); ++i) {
            // Only "%" followed by two hex digits is decoded; any other "%" stays. Backslashes
            // become "/" so both separate pieces below.
            if (target[i] == '%' && i + 2 < target.size() && std::isxdigit(static_cast<unsigned char>(target[i + 1]))
                && std::isxdigit(static_cast<unsigned char>(target[i + 2]))) {
                decoded += static_cast<char>(std::stoi(target.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                decoded += target[i] == '\\' ? '/' : target[i];
            }
        }
        // A Windows-1252 page's path is converted so it can be compared with UTF-8 file names.
        if (!pageIsUtf8)
            decoded = cp1252ToUtf8(decoded);
        // The link is resolved relative to the folder that holds the page.
        fs::path at = page.parent_path();
        for (const std::string& piece : splitOn(decoded, "/")) {
            if (piece.empty() || piece == ".")
                continue;
            if (piece == "..") {
                at /= "..";
                continue;
            }
            bool exact = false;
            std::error_code ec;
            // exact separates a byte-equal name from a case-folded one. A case difference is an
            // error because only case-insensitive file systems resolve it.
            const auto found = fs::is_directory(at, ec) ? findNoCase(at, piece, &exact) : std::nullopt;
            if (!found) {
                error(place, "links to a file that does not exist");
                return;
            }
            if (!exact) {
                error(place, "the letter case differs from the file \"" + utf8Path(found->filename())
                                 + "\"; the link works on Windows only");
                return;
            }
            at = *found;
        }
    }

    // ---- menu ----

    struct Entry {
        // For a section header, key is empty and hasEquals is false.
        int line; // settings line
        std::string section; // upper case
        std::string key;     // as written
        bool hasEquals;
    };

    void buildMenu()
    {
        // An absent or unreadable menu_bar_on counts as off.
        m_menuOn = boolOf(line::menu_bar_on).value_or(false);
        std::string current;
        for (int n = 0; n < count(); ++n) {
            std::string_view t = lineText(n);
            const auto start = t.find_first_not_of(" \t\r\n\v\f");
            if (start == std::string_view::npos)
                continue;
            t.remove_prefix(start);
            // Section-like numbered lines also set current, as the profile reader takes them as
            // sections, but only headers from kNumberedLines on are recorded.
            if (t.front() == '[' && t.find(']') != std::string_view::npos) {
                current = upperAscii(t.substr(1, t.rfind(']') - 1));
                if (n >= line::kNumberedLines)
                    m_sections.push_back({n, current, std::string(), false});
                continue;
            }
            // Numbered lines never count as menu entries.
            if (n < line::kNumberedLines)
                continue;
            const auto eq = t.find('=');
            // Without "=", the whole line is the key; trailing blanks and tabs are stripped either
            // way.
            std::string key(t.substr(0, eq));
            while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
                key.pop_back();
            m_entries.push_back({n, current, key, eq != std::string_view::npos});
        }
        // The profile is read over the whole settings block. The menu tree is built from it, and
        // items are indexed by upper-case name so [ACOES] keys can be matched.
        m_profile = Profile(m_s.block());
        m_menu = buildMenuModel(m_profile);
        collectNames(m_menu.root());
    }

    void collectNames(const MenuNode& node)
    {
        for (const MenuNode& child : node.children) {
            // A later item with the same name replaces an earlier one. The pointers stay valid
            // because m_menu is not changed after this.
            if (!child.name.empty())
                m_itemNames[upperAscii(child.name)] = &child;
            collectNames(child);
        }
    }

    int firstLineOf(const std::string& section, const std::string& key) const
    {
        // Gives the first matching line in file order, with the key's ASCII letter case ignored,
        // or -1 when there is none.
        for (const Entry& e : m_entries) {
            if (e.section == section && equalNoCase(e.key, key))
                return e.line;
        }
        return -1;
    }

    void checkMenuDefinition()
    {
        // A menu definition exists when any section header or entry follows the numbered lines.
        const bool defined = !m_sections.empty() || !m_entries.empty();
        if (!defined) {
            if (m_menuOn)
                warning(line::menu_bar_on, keyLabel(line::menu_bar_on) + ": the menu bar is on, but there is no menu definition ([GERAL] ...)");
            return;
        }
        if (!m_menuOn) {
            warning(line::menu_bar_on, keyLabel(line::menu_bar_on)
                                           + ": the menu bar is off, so the menu definition after line 98 is not used");
        }
        static const std::set<std::string> known = {"GERAL", "MENU", "SUBMENUS", "ACOES"};
        for (const Entry& s : m_sections) {
            if (!known.count(s.section))
                warning(s.line, "section [" + cp1252ToUtf8(s.section) + "] is not part of the menu definition ([GERAL], [MENU], [SUBMENUS], [ACOES])");
        }
        if (m_menuOn && m_menu.menus().empty())
            warning(line::menu_bar_on, keyLabel(line::menu_bar_on) + ": [GERAL] lists no menus, so the menu bar stays empty");

        const int menus = static_cast<int>(m_menu.menus().size());
        for (const Entry& e : m_entries) {
            // The label names the section and key as written, for example "[ACOES] MENUx0_1".
            const Place place{m_s.fileName, at(e.line), e.section.empty() ? "menu definition" : "[" + cp1252ToUtf8(e.section) + "] " + cp1252ToUtf8(e.key)};
            if (e.section.empty()) {
                warning(place, "a line after line 98 before the first section is not read");
                continue;
            }
            // A [GERAL] line without "=" still goes on to the key check, since every key there
            // adds a menu.
            if (!e.hasEquals) {
                warning(place, "the line has no \"=\"; write key=value");
                if (e.section != "GERAL")
                    continue;
            }
            const std::string key = upperAscii(e.key);
            if (e.section == "GERAL") {
                // Keys of [GERAL] must be MENU_ plus an index below the menu count. With 3 menus,
                // MENU_2 passes, while MENU_3 and MENU_02 warn.
                if (key.rfind("MENU_", 0) != 0 || !indexIn(key.substr(5), menus))
                    warning(place, "every key of [GERAL] adds a menu, whatever its name; the captions are read from MENU_0 to MENU_"
                                       + std::to_string(menus - 1));
            } else if (e.section == "MENU") {
                if (key.rfind("ITENS_", 0) != 0 || !indexIn(key.substr(6), menus))
                    warning(place, "no menu has this key; [GERAL] defines menus 0 to " + std::to_string(menus - 1) + " (ITENS_0 ...)");
            } else if (e.section == "SUBMENUS") {
                if (!subItemKeyExists(key))
                    warning(place, "no menu item has this key; sub-items are listed as ITENS-|menu.item|");
            } else if (e.section == "ACOES") {
                const auto it = m_itemNames.find(key);
                if (it == m_itemNames.end()) {
                    warning(place, "no menu item bears this name, so the action never runs");
                } else {
                    // The action is looked up by the key as written, and its text is checked like
                    // any other action text.
                    checkActionText(m_profile.value("ACOES", e.key), place);
                    if (!it->second->children.empty())
                        warning(place, "the item has sub-items: its action runs each time its sub-menu opens");
                }
            }
        }
        for (int i = 0; i < menus; ++i) {
            const MenuNode& menu = m_menu.menus()[static_cast<std::size_t>(i)];
            // The caption key's first line; a negative result means the key is absent.
            const int captionLine = firstLineOf("GERAL", menuCaptionKey(i));
            if (captionLine < 0)
                warning(line::menu_bar_on, "[GERAL]: menu " + std::to_string(i) + " has no caption (" + menuCaptionKey(i) + ")");
            else if (menu.caption.empty())
                warning(captionLine, "[GERAL] " + menuCaptionKey(i) + ": the menu's caption is empty");
            for (std::size_t j = 0; j < menu.children.size(); ++j) {
                if (menu.children[j].caption.empty())
                    warning(firstLineOf("MENU", menuItemsKey(i)), "[MENU] " + menuItemsKey(i) + ": item " + std::to_string(j)
                                + " (" + menu.children[j].name + ") has an empty caption; two \"-@-\" in a row make one");
            }
            if (m_menu.menus()[static_cast<std::size_t>(i)].children.empty())
                warning(line::menu_bar_on, "[MENU]: menu " + std::to_string(i) + " has no items (" + menuItemsKey(i) + ")");
        }
    }

    static bool indexIn(const std::string& digits, int count)
    {
        // Up to six plain digits, so stoi cannot overflow. A leading zero fails unless the index
        // is "0" alone.
        if (digits.empty() || digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        if (digits.size() > 1 && digits[0] == '0')
            return false;
        return std::stoi(digits) < count;
    }

    bool subItemKeyExists(const std::string& key) const
    {
        for (std::size_t i = 0; i < m_menu.menus().size(); ++i) {
            for (std::size_t j = 0; j < m_menu.menus()[i].children.size(); ++j) {
                // Every key built for an existing item is upper-cased and compared with the
                // upper-cased key given.
                if (upperAscii(subItemsKey(int(i), int(j))) == key)
                    return true;
            }
        }
        return false;
    }

    // ---- action texts ----

    void checkActionText(const std::string& text, const Place& place)
    {
        // Pieces that are empty or hold only non-printable bytes are skipped: "A-@--@-B" checks
        // only A and B.
        for (const std::string& piece : splitOn(text, kCommandSeparator)) {
            if (trimNonPrintable(piece).empty())
                continue;
            checkCommand(piece, place);
        }
    }

    void checkCommand(const std::string& piece, const Place& place)
    {
        // The command as the interpreter sees it; the length limit counts
        // from its first printable character.
        std::string_view from = piece;
        // Only leading bytes outside 33 to 126 are dropped here; the length that is checked
        // includes anything after the command.
        while (!from.empty() && (static_cast<unsigned char>(from.front()) < 33 || static_cast<unsigned char>(from.front()) > 126))
            from.remove_prefix(1);
        const std::string command(trimNonPrintable(piece));
        const std::string word = commandWord(command);
        const CommandRule* rule = ruleFor(word);
        // A long command is cut to 57 characters plus "...", 60 in all.
        const std::string shownCommand = shown(command.size() > 60 ? command.substr(0, 57) + "..." : command);
        if (!rule) {
            std::string hint;
            const auto quote = word.find('"');
            // The hints try three near misses: a quote stuck to the word, a missing "()" (WEBHOME
            // suggests WEBHOME()), and a "()" too many.
            if (quote != std::string::npos && ruleFor(word.substr(0, quote)))
                hint = "; put a space between " + word.substr(0, quote) + " and its first argument";
            else if (ruleFor(word + "()"))
                hint = "; did you mean " + word + "()?";
            else if (word.size() > 2 && word.substr(word.size() - 2) == "()" && ruleFor(word.substr(0, word.size() - 2)))
                hint = "; did you mean " + word.substr(0, word.size() - 2) + " (without parentheses)?";
            error(place, "unknown command word " + shown(word) + " in " + shownCommand + hint);
            return;
        }
        if (from.size() > kMaxCommandLength) {
            warning(place, std::string(rule->word) + " command is longer than 255 characters and is cut there: " + shownCommand);
        }
        if (rule->first == ArgKind::None)
            return;
        // Arguments are separated by "=="; field n must hold at least two double quotes to count
        // as a quoted argument.
        const std::vector<std::string> fields = splitOn(command, "==");
        auto argumentOk = [&](std::size_t n, std::string_view name, bool optional) {
            // With fewer fields than n, an optional argument is just absent, while a required one
            // warns that it reads as empty.
            if (fields.size() < n) {
                if (!optional)
                    warning(place, std::string(rule->word) + " has no " + std::string(name) + " (argument " + std::to_string(n)
                                       + "), so it is empty: " + shownCommand);
                return false;
            }
            const auto quotes = std::count(fields[n - 1].begin(), fields[n - 1].end(), '"');
            if (quotes == 0) {
                error(place, std::string(rule->word) + " needs its " + std::string(name) + " in double quotes: " + shownCommand);
                return false;
            }
            if (quotes == 1) {
                error(place, std::string(rule->word) + ": the " + std::string(name) + " has only one double quote, so it reads as empty: "
                                 + shownCommand);
                return false;
            }
            return true;
        };
        if (!argumentOk(1, rule->firstName, false))
            return;
        if (!rule->secondName.empty())
            argumentOk(2, rule->secondName, rule->secondOptional);
        // Fields beyond the rule's argument count draw a warning.
        const std::size_t allowed = rule->secondName.empty() ? 1 : 2;
        if (fields.size() > allowed)
            warning(place, std::string(rule->word) + " takes " + std::to_string(allowed) + " argument" + (allowed > 1 ? "s" : "")
                               + "; the text after the next \"==\" is ignored: " + shownCommand);

        const std::string arg = commandArgument(1, command);
        switch (rule->first) {
        case ArgKind::ButtonName: {
            const auto names = buttonNames();
            // Button names must match exactly, letter case included; the message lists them all.
            if (std::find(names.begin(), names.end(), arg) == names.end()) {
                std::string list;
                for (std::string_view n : names)
                    list += (list.empty() ? "" : ", ") + std::string(n);
                error(place, "unknown button name " + shown(arg) + " (letter case counts); the names are " + list);
            }
            break;
        }
        case ArgKind::MenuItem:
            checkMenuItemAddress(arg, place);
            break;
        case ArgKind::WebAddress:
            if (arg.find("://") != std::string::npos || startsWithNoCase(arg, "http:") || startsWithNoCase(arg, "https:"))
                error(place, "WEBLINK puts \"http://\" in front of its address itself; write " + shown(arg.substr(arg.find("://") == std::string::npos ? arg.find(':') + 1 : arg.find("://") + 3))
                                 + " without the scheme");
            break;
        case ArgKind::MailAddress:
            if (startsWithNoCase(arg, "mailto:"))
                error(place, "SENDEMAIL puts \"mailto:\" in front of its address itself; write " + shown(arg.substr(7)));
            break;
        case ArgKind::PagePath:
            checkLoadHtml(arg, place);
            break;
        case ArgKind::None:
        case ArgKind::Text:
        case ArgKind::File:
            break;
        }
    }

    void checkMenuItemAddress(const std::string& arg, const Place& place)
    {
        std::optional<std::vector<int>> position;
        try {
            // A malformed address throws, text that is no address gives nullopt, and an address
            // gives its index path.
            position = menuItemPosition(arg);
        } catch (const ConvertError& e) {
            error(place, shown(arg) + " is not a menu item address: " + cp1252ToUtf8(e.what()) + "; write MENUx<menu>_<item> or MENUx<menu>_<item>_<sub-item>");
            return;
        }
        if (!position) {
            error(place, shown(arg) + " is not a menu item address, so the command does nothing; write MENUx<menu>_<item> or MENUx<menu>_<item>_<sub-item>");
            return;
        }
        // The menu bar check comes after the syntax checks, so a malformed address is reported as
        // such even with the menu off.
        if (!m_menuOn) {
            error(place, shown(arg) + " addresses a menu item, but the menu bar is off (menu_bar_on)");
            return;
        }
        try {
            // at throws when the model has no item at that position.
            m_menu.at(*position);
        } catch (const Error&) {
            error(place, "the menu definition has no item " + shown(arg));
        }
    }

    void checkLoadHtml(const std::string& arg, const Place& place)
    {
        // Without an index line there is no folder to compare against.
        if (count() <= line::index_path)
            return;
        const std::string& index = lineText(line::index_path);
        std::string relative;
        try {
            relative = pageRelativePath(index, arg);
        } catch (const Error&) {
            return; // index_path itself is reported
        }
        // The viewer keeps the part of the argument that starts with the
        // index page's folder name: the argument must lie below that folder.
        const std::string folder = index.substr(0, index.rfind('\\'));
        if (!startsWithNoCase(arg, folder + "\\")) {
            const auto nameStart = folder.rfind('\\');
            // The dropped count is the length before the folder's own name: for "C:\Book\data" it
            // is 8, the length of "C:\Book\".
            const std::size_t dropped = nameStart == std::string::npos ? 0 : nameStart + 1;
            error(place, "LOADHTML page " + shown(arg) + " is not below the index page's folder " + shown(folder)
                             + "; the viewer drops its first " + std::to_string(dropped) + " characters and opens "
                             + shown(relative));
            return;
        }
        // Whether the page exists can be checked only when the page folder was found.
        if (m_pages) {
            if (const auto missing = missingBookPage(relative))
                error(place, "LOADHTML opens " + shown(relative) + " beside the book, " + *missing);
        }
    }

    const SettingsSource& m_s;
    const std::optional<PageFolder>& m_pages;
    Diagnostics m_d;
    bool m_menuOn = false;
    Profile m_profile;
    MenuBar m_menu;
    std::vector<Entry> m_sections;
    std::vector<Entry> m_entries;
    std::map<std::string, const MenuNode*> m_itemNames;
    // Path lines that failed checkPath; their pages are not looked for.
    std::set<int> m_badPaths;
};

} // namespace

Diagnostics checkBook(const SettingsSource& settings, const std::optional<PageFolder>& pages)
{
    // The settings source's own problems come first, followed by what the checker finds.
    Diagnostics result = settings.problems;
    result.append(Checker(settings, pages).run());
    return result;
}

std::optional<PageFolder> pagesBesideBook(const fs::path& book, const SettingsSource& settings)
{
    // A text too short to hold the index line gives no page folder.
    if (settings.lines.size() <= static_cast<std::size_t>(line::index_path))
        return std::nullopt;
    std::string relative;
    try {
        relative = indexRelativePath(settings.lines[line::index_path]);
    } catch (const Error&) {
        return std::nullopt;
    }
    // The page folder's name is the first piece of the relative index path, so "data\index.htm"
    // gives "data".
    const std::string folder = cp1252ToUtf8(relative.substr(0, relative.find('\\')));
    if (folder.empty())
        return std::nullopt;
    // A bare book file name is looked up in the current folder.
    fs::path bookFolder = book.has_parent_path() ? book.parent_path() : fs::path(".");
    const auto found = findNoCase(bookFolder, folder);
    std::error_code ec;
    if (!found || !fs::is_directory(*found, ec))
        return std::nullopt;
    return PageFolder{*found, utf8Path(found->filename())};
}

bool knowsCommandWord(std::string_view upperWord)
{
    // The word must be upper case and include any "()" exactly as the rule table holds it.
    return ruleFor(upperWord) != nullptr;
}

} // namespace palomith
