// palomith-book: the authors' tool. Makes, checks, shows, takes apart,
// updates and converts books.

#include "core/bookfile.h"
#include "core/cp1252.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/text.h"
#include "tools/bookmaker.h"
#include "tools/checks.h"
#include "tools/desktopentry.h"
#include "tools/fileio.h"
#include "tools/pages.h"
#include "tools/settingsformat.h"
#include "tools/settingskeys.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using namespace palomith;

namespace {

// 0 done, 1 for problems found in settings or pages, 2 for wrong usage and failed reads or writes;
// main returns 2 for every exception.
constexpr int kExitOk = 0;
constexpr int kExitProblems = 1;
constexpr int kExitError = 2;

// Printed for --help and after every UsageError; the exit statuses it describes are the constants
// above.
constexpr const char* kUsage = R"(Usage:
  palomith-book make --viewer VIEWER --settings FILE --pages FOLDER --out BOOK
                     [--strict] [--utf8 | --cp1252] [--link]
  palomith-book check [--strict] [--pages FOLDER] [--utf8 | --cp1252] FILE|BOOK
  palomith-book show [--raw] BOOK
  palomith-book extract BOOK --out FOLDER
  palomith-book update BOOK --settings FILE [--strict] [--utf8 | --cp1252]
  palomith-book convert WINDOWS_BOOK --out FOLDER [--viewer VIEWER] [--strict] [--force]
  palomith-book keys
  palomith-book desktop-entry BOOK [--name NAME] [--icon ICON] [--exec PATH] [--out FILE] [--force]
  palomith-book --help

make     Makes BOOK: a copy of the viewer with the settings appended, and the
         page folder copied beside it under its own name. The settings are
         checked first (as check does); make refuses on any error, and with
         --strict on any warning. The book and the pages are written under
         temporary names and renamed at the end, so a failed make leaves
         nothing behind. A page folder beside BOOK is replaced only when an
         earlier make created it (it holds the file .palomith-book-pages);
         BOOK is replaced only when it is a book. VIEWER must be the Palomith
         viewer (palomith_runtime); a settings block it already holds is
         dropped, never stacked.
           --link    link the page folder instead of copying it
check    Checks a settings file (either form) or a built book with the pages
         beside it, and prints every problem as FILE:LINE: error: ... or
         FILE:LINE: warning: ... (LINE is the file's own line, from 1).
         Checked: the number of lines; every boolean, integer, colour, font
         and choice line; index_path and alt_home_path (a Windows path with a
         folder); the index page in the pages (letter case ignored); the menu
         definition; every action text (startup_actions and the menu's
         actions: command words, arguments, menu item addresses, LOADHTML
         pages, WEBLINK and SENDEMAIL addresses without a scheme); and in the
         pages every href and src: command links, links to missing files and
         links whose letter case differs from the file.
           --pages FOLDER   the page folder that belongs to a settings file
           --strict         warnings count as errors
         Exit status 1 when an error (or with --strict a warning) was found.
show     Prints a book's settings by name (the named form). Exit status 1
         when the book holds no settings.
           --raw     the settings text as stored: lines 0 to 98, then the menu
extract  Takes BOOK apart into FOLDER (new, or empty): settings.txt (named
         form, UTF-8), settings-by-line.txt (the settings text byte for byte
         as stored) and a copy of the page folder.
update   Replaces the settings of a built BOOK with FILE, after the same
         checks as make. BOOK is rewritten through a temporary file and
         renamed, so it is never left half-written.
convert  Makes a book for this system in FOLDER from a book made for Windows:
         the settings block at the end of WINDOWS_BOOK (an .exe) and the page
         folder beside it (found whatever its letter case). VIEWER defaults to
         the palomith_runtime installed beside this tool. Refuses on errors
         unless --force is given.
keys     Lists the keys of the named settings form: line, name, kind, default.
desktop-entry  Writes a menu entry (a .desktop file) that starts BOOK under
         its own name and icon in the reader's application menu.
           --name NAME   the name in the menu (default: the book's title)
           --icon ICON   an icon name, or the path of an SVG or PNG file,
                         written as an absolute path (default: palomith)
           --exec PATH   the absolute path the book will have on the
                         reader's system (default: BOOK's absolute path)
           --out FILE    where to write the entry (default:
                         $XDG_DATA_HOME/applications/palomith-STEM.desktop,
                         ~/.local/share when XDG_DATA_HOME is not set, STEM
                         the book file's name in letters, digits, - and _)
           --force       replace FILE even when desktop-entry did not write it
         The entry is written under a temporary name and renamed. An existing
         FILE is replaced only when it holds the X-Palomith-Book key that
         desktop-entry writes, or with --force.

Settings files come in two forms. By line: line N of the file is settings
line N (0 to 98), the menu definition ([GERAL], [MENU], [SUBMENUS], [ACOES])
after them. Named: "key = value" lines for the settings that differ from
their defaults, "#" comments, then the menu definition; see palomith-book
keys for the names. A file with a UTF-8 byte-order mark, or valid UTF-8 with
non-ASCII text, is read as UTF-8 (--cp1252 says it is not); any other file
as Windows-1252 (--utf8 says it is UTF-8). Books hold Windows-1252 text:
a character that it cannot hold is an error.

Exit status: 0 done; 1 when check finds problems, when make, update or
convert refuse for them, or when show meets a file without settings; 2 on
wrong usage, a file that cannot be read or written, a file that is not a
book where a book is needed, and every refusal to replace what make (or
desktop-entry) did not make or to use a file that is no viewer.
)";

// Thrown for a mistake on the command line; main prints its message followed by the usage text,
// unlike other errors.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "--name value", "--name=value", flags and positional arguments.
class Arguments {
public:
    // One pass: anything not starting with "--", and "--" itself, is positional; a flag must
    // appear without "="; any other option must be a known value option and takes its value after
    // "=" or from the next argument, whatever that argument looks like. Example: --out=dir and
    // --out dir both store "dir", while --strict=yes is refused as unknown.
    Arguments(const std::string& verb, const std::vector<std::string>& args, std::set<std::string> valueOptions,
              std::set<std::string> flags)
        : m_verb(verb)
    {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            if (arg.rfind("--", 0) != 0 || arg == "--") {
                m_positional.push_back(arg);
                continue;
            }
            const std::size_t eq = arg.find('=');
            const std::string name = arg.substr(0, eq);
            if (flags.count(name) && eq == std::string::npos) {
                m_flags.insert(name);
                continue;
            }
            // Also reached by a flag given with "=", since flags are not value options.
            if (!valueOptions.count(name))
                throw UsageError("unknown option \"" + arg + "\" for " + verb);
            std::string value;
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
            } else {
                if (i + 1 >= args.size())
                    throw UsageError(name + " needs a value");
                value = args[++i];
            }
            // An empty value, as in --out=, is refused, so a stored value is never empty.
            if (value.empty())
                throw UsageError(name + " needs a value");
            // A value option may be given once; flags may repeat, as the set keeps one copy.
            if (m_values.count(name))
                throw UsageError(name + " is given twice");
            m_values[name] = value;
        }
    }

    bool flag(const std::string& name) const { return m_flags.count(name) > 0; }
    std::optional<std::string> value(const std::string& name) const
    {
        const auto it = m_values.find(name);
        if (it == m_values.end())
            return std::nullopt;
        return it->second;
    }
    std::optional<fs::path> path(const std::string& name) const
    {
        const auto it = m_values.find(name);
        if (it == m_values.end())
            return std::nullopt;
        return fs::path(it->second);
    }
    // A value option the command cannot do without; its absence is a usage error naming the
    // option.
    fs::path required(const std::string& name) const
    {
        if (auto p = path(name))
            return *p;
        throw UsageError(m_verb + " needs " + name);
    }
    // Exactly one positional argument, the file the command works on; none or two are a usage
    // error.
    fs::path single(const std::string& what) const
    {
        if (m_positional.size() != 1)
            throw UsageError(m_verb + " needs exactly one " + what);
        return m_positional[0];
    }
    void noPositional() const
    {
        if (!m_positional.empty())
            throw UsageError("unexpected argument \"" + m_positional[0] + "\" for " + m_verb);
    }
    // Detect unless one of the two flags is given; giving both is a usage error.
    TextEncoding encoding() const
    {
        if (flag("--utf8") && flag("--cp1252"))
            throw UsageError("--utf8 and --cp1252 exclude each other");
        return flag("--utf8") ? TextEncoding::Utf8 : flag("--cp1252") ? TextEncoding::Windows1252 : TextEncoding::Detect;
    }

private:
    std::string m_verb;
    std::vector<std::string> m_positional;
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_flags;
};

// Paths in messages and output are shown as UTF-8 text.
std::string display(const fs::path& p)
{
    return utf8Path(p);
}

SettingsSource readSettings(const fs::path& file, TextEncoding encoding)
{
    // The bytes are read whole, then parsed under the chosen encoding; a conversion from UTF-8 is
    // announced on standard output so the author knows the book will hold Windows-1252.
    SettingsSource source = readSettingsFile(readFileBytes(file), display(file), encoding);
    if (source.readAsUtf8)
        std::cout << "palomith-book: " << display(file) << ": read as UTF-8 and converted to Windows-1252\n";
    return source;
}

// Prints the problems; true when they stop the command.
bool report(const Diagnostics& diagnostics, bool strict)
{
    // Every problem goes to standard error, warnings included, even when only errors decide the
    // result.
    for (const Diagnostic& d : diagnostics.items())
        std::cerr << formatDiagnostic(d) << '\n';
    return diagnostics.failed(strict);
}

// The summary line after report; it returns 1, and each caller reaches it before anything is
// written.
int refuse(const std::string& verb, const Diagnostics& diagnostics, bool strict)
{
    std::cerr << "palomith-book: " << verb << " refused: " << diagnostics.errorCount() << " error(s)";
    if (strict)
        std::cerr << " and " << diagnostics.warningCount() << " warning(s) (--strict)";
    std::cerr << "; nothing was written\n";
    return kExitProblems;
}

// nullopt when the path is no folder. The name comes from the canonical path, so a path ending in
// "/" or ".", whose filename is empty or ".", still yields the folder's real name: ./pages/ gives
// pages.
std::optional<PageFolder> pageFolderOf(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return std::nullopt;
    return PageFolder{folder, utf8Path(fs::canonical(folder, ec).filename())};
}

int runMake(const std::vector<std::string>& args)
{
    const Arguments a("make", args, {"--viewer", "--settings", "--pages", "--out"},
                      {"--utf8", "--cp1252", "--link", "--strict"});
    a.noPositional();
    const fs::path viewer = a.required("--viewer");
    const fs::path settingsFile = a.required("--settings");
    const fs::path pagesFolder = a.required("--pages");
    const fs::path out = a.required("--out");
    const bool strict = a.flag("--strict");

    const SettingsSource settings = readSettings(settingsFile, a.encoding());
    const std::optional<PageFolder> pages = pageFolderOf(pagesFolder);
    // Settings are checked even without pages, so one run reports every settings problem as well
    // as the missing folder.
    Diagnostics diagnostics = checkBook(settings, pages);
    if (!pages)
        diagnostics.error(display(pagesFolder), 0, "the page folder does not exist or is not a folder");
    // Refusal happens before makeBook, so a book with problems never gets written.
    if (report(diagnostics, strict))
        return refuse("make", diagnostics, strict);

    BookRequest request;
    request.viewer = viewer;
    request.settingsBlock = settings.block();
    request.pages = pagesFolder;
    request.out = out;
    request.link = a.flag("--link");
    const BookResult result = makeBook(request);

    if (result.viewerHadSettings)
        std::cout << "palomith-book: the viewer held settings of its own; the book has only the new ones\n";
    // The size is read back from the written book.
    std::cout << "Wrote " << display(out) << " (" << fs::file_size(out) << " bytes, settings block of "
              << request.settingsBlock.size() << " bytes)\n";
    if (result.pagesInPlace)
        std::cout << "Pages already beside the book in " << display(result.pagesDestination) << '\n';
    else
        std::cout << (request.link ? "Linked " : "Copied ") << display(pagesFolder) << " to "
                  << display(result.pagesDestination) << '\n';
    return kExitOk;
}

// A built book's settings: parsed for checking and showing, and the stored block kept byte for
// byte for show --raw, extract and convert.
struct BookSettings {
    SettingsSource settings;
    std::string block;
};

// The settings of a built book; nullopt when it holds none.
std::optional<BookSettings> readBook(const fs::path& book)
{
    // An empty block is how a file without settings shows up; such a file is not a book to this
    // tool.
    std::string block = BookFile(book).readSettingsBlock();
    if (block.empty())
        return std::nullopt;
    SettingsSource settings = settingsFromBlock(block, display(book));
    return BookSettings{std::move(settings), std::move(block)};
}

int runCheck(const std::vector<std::string>& args)
{
    const Arguments a("check", args, {"--pages"}, {"--strict", "--utf8", "--cp1252"});
    const fs::path file = a.single("settings file or book");
    const bool strict = a.flag("--strict");

    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        throw InOutError("Cannot open file " + quoted(file) + ": not an existing file");
    Diagnostics diagnostics;
    // A file with a settings block is checked as a book, anything else as a settings file; --utf8
    // and --cp1252 matter only for the latter, since a book's block is parsed as stored.
    if (BookFile(file).settingsSize() > 0) {
        const auto book = readBook(file);
        // --pages, when given, overrides the folder found beside the book through index_path.
        const auto pages = a.path("--pages") ? pageFolderOf(*a.path("--pages")) : pagesBesideBook(file, book->settings);
        diagnostics = checkBook(book->settings, pages);
        if (!pages)
            diagnostics.error(display(file), 0, "no page folder named by index_path lies beside the book");
    } else {
        const SettingsSource settings = readSettings(file, a.encoding());
        std::optional<PageFolder> pages;
        // A settings file has pages only when --pages names them; without it only the settings are
        // checked, and a named folder that is missing is an error.
        if (const auto folder = a.path("--pages")) {
            pages = pageFolderOf(*folder);
            if (!pages)
                diagnostics.error(display(*folder), 0, "the page folder does not exist or is not a folder");
        }
        diagnostics.append(checkBook(settings, pages));
    }
    // The counts go to standard output whether or not the run failed; the exit status tells which.
    const bool failed = report(diagnostics, strict);
    std::cout << display(file) << ": " << diagnostics.errorCount() << " error(s), " << diagnostics.warningCount()
              << " warning(s)\n";
    return failed ? kExitProblems : kExitOk;
}

int runShow(const std::vector<std::string>& args)
{
    const Arguments a("show", args, {}, {"--raw"});
    const fs::path file = a.single("book");
    const auto book = readBook(file);
    if (!book) {
        std::cout << display(file) << " has no settings block\n";
        return kExitProblems;
    }
    if (a.flag("--raw")) {
        // The stored block is Windows-1252 with CRLF line ends; it is shown as UTF-8 with plain
        // newlines and ends with one.
        std::string text = replaceAll(cp1252ToUtf8(book->block), "\r\n", "\n");
        if (text.back() != '\n')
            text += '\n';
        std::cout << text;
    } else {
        std::cout << namedSettingsText(book->settings.lines, "Settings of " + display(file));
    }
    return kExitOk;
}

// Truncates whatever is at path; callers use it only for names inside a freshly created staged
// folder.
void writeNewFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw InOutError("Cannot write file " + quoted(path));
}

// A folder made under a temporary name and renamed to its place at the end;
// removed with everything in it when the work fails.
class StagedFolder {
public:
    // Refuses anything at target except an empty folder, so no earlier files are mixed with the
    // new ones or lost.
    explicit StagedFolder(const fs::path& target)
        : m_target(target)
    {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(target, ec)) && !(fs::is_directory(target, ec) && fs::is_empty(target, ec)))
            throw InOutError("Refusing to write into " + quoted(target) + ": it exists and is not an empty folder");
        // A hidden random name beside target, so the final rename stays within one folder.
        m_staged = unusedNameBeside(target);
        if (!fs::create_directory(m_staged, ec))
            throw InOutError("Cannot create a folder beside " + quoted(target) + (ec ? ": " + ec.message() : ""));
    }
    // Runs on any failure before commit and takes the half-made folder with everything written
    // into it.
    ~StagedFolder()
    {
        std::error_code ignored;
        if (!m_staged.empty())
            fs::remove_all(m_staged, ignored);
    }
    const fs::path& path() const { return m_staged; }
    void commit()
    {
        std::error_code ec;
        // An empty folder at target was allowed by the constructor; it is removed so the rename
        // has nothing in its way.
        if (fs::is_directory(m_target, ec))
            fs::remove(m_target, ec); // empty, checked above
        fs::rename(m_staged, m_target, ec);
        if (ec)
            throw InOutError("Cannot rename " + quoted(m_staged) + " to " + quoted(m_target) + ": " + ec.message());
        // Cleared so the destructor keeps the folder now at target.
        m_staged.clear();
    }

private:
    fs::path m_target;
    fs::path m_staged;
};

int runExtract(const std::vector<std::string>& args)
{
    const Arguments a("extract", args, {"--out"}, {});
    const fs::path file = a.single("book");
    const fs::path out = a.required("--out");
    const auto book = readBook(file);
    if (!book)
        throw InOutError("File " + quoted(file) + " is not a book: it holds no settings block");
    // Missing pages do not stop an extract: only the settings are written and a warning says so at
    // the end.
    const auto pages = pagesBesideBook(file, book->settings);

    StagedFolder folder(out);
    // Files go into the staged folder; out appears only at commit, complete.
    writeNewFile(folder.path() / "settings-by-line.txt", book->block);
    writeNewFile(folder.path() / "settings.txt", namedSettingsText(book->settings.lines, "Settings of " + display(file.filename())));
    // The copy keeps the name the pages bear beside the book, which may differ in letter case from
    // index_path.
    if (pages)
        copyPagesTo(pages->folder, folder.path() / pathFromUtf8(pages->name));
    folder.commit();
    std::cout << "Wrote " << display(out / "settings.txt") << " and " << display(out / "settings-by-line.txt") << '\n';
    if (pages)
        std::cout << "Copied " << display(pages->folder) << " to " << display(out / pathFromUtf8(pages->name)) << '\n';
    else
        std::cerr << display(file) << ": warning: no page folder named by index_path lies beside the book; only the settings were extracted\n";
    return kExitOk;
}

int runUpdate(const std::vector<std::string>& args)
{
    const Arguments a("update", args, {"--settings"}, {"--strict", "--utf8", "--cp1252"});
    const fs::path file = a.single("book");
    const bool strict = a.flag("--strict");
    // The book is read first only to make sure it is one; its old settings are not used.
    if (!readBook(file))
        throw InOutError("File " + quoted(file) + " is not a book: it holds no settings block");
    const SettingsSource settings = readSettings(a.required("--settings"), a.encoding());
    // Pages are looked up with the new settings, so a changed index_path must already match a
    // folder beside the book.
    const auto pages = pagesBesideBook(file, settings);
    Diagnostics diagnostics = checkBook(settings, pages);
    if (!pages)
        diagnostics.error(display(file), 0, "no page folder named by the new index_path lies beside the book");
    if (report(diagnostics, strict))
        return refuse("update", diagnostics, strict);
    // Nothing here touches the page folder; only the book's settings block is replaced.
    replaceSettings(file, settings.block());
    std::cout << "Updated the settings of " << display(file) << '\n';
    return kExitOk;
}

fs::path viewerBesideTool(const char* argv0)
{
    std::error_code ec;
    // /proc/self/exe names the running program on Linux; where it cannot be read, argv[0] made
    // absolute against the current folder is used instead.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        self = fs::absolute(argv0, ec);
    const fs::path folder = self.parent_path();
    // First the tool's own folder, then a viewer folder beside it: /x/bin/palomith-book looks for
    // /x/bin/palomith_runtime, then /x/viewer/palomith_runtime.
    for (const fs::path& candidate : {folder / "palomith_runtime", folder.parent_path() / "viewer" / "palomith_runtime"}) {
        if (fs::is_regular_file(candidate, ec))
            return candidate;
    }
    // A usage error, so the usage text follows and points at --viewer.
    throw UsageError("no viewer (palomith_runtime) beside the tool in " + display(folder) + "; give --viewer");
}

int runConvert(const std::vector<std::string>& args, const char* argv0)
{
    const Arguments a("convert", args, {"--out", "--viewer"}, {"--strict", "--force"});
    const fs::path windowsBook = a.single("Windows book");
    const fs::path out = a.required("--out");
    const bool strict = a.flag("--strict");
    const fs::path viewer = a.path("--viewer") ? *a.path("--viewer") : viewerBesideTool(argv0);

    const auto book = readBook(windowsBook);
    if (!book)
        throw InOutError("File " + quoted(windowsBook) + " is not a book: it holds no settings block");
    const auto pages = pagesBesideBook(windowsBook, book->settings);
    Diagnostics diagnostics = checkBook(book->settings, pages);
    if (!pages)
        diagnostics.error(display(windowsBook), 0, "no page folder named by index_path lies beside the book");
    // --force overrides the problems only when the pages were found, because the book cannot be
    // made without a page folder to copy.
    if (report(diagnostics, strict) && (!a.flag("--force") || !pages))
        return refuse("convert", diagnostics, strict);

    // The book takes the Windows file's name without a final .exe in any letter case: BOOK.EXE
    // becomes BOOK; a name of four characters or fewer is kept whole.
    std::string name = utf8Path(windowsBook.filename());
    if (name.size() > 4 && upperAscii(name.substr(name.size() - 4)) == ".EXE")
        name.resize(name.size() - 4);
    std::error_code ec;
    bool created = false;
    // The output folder is made here only when missing, and created records that, so a failed make
    // removes only a folder this run made.
    if (!fs::exists(out, ec)) {
        created = fs::create_directory(out, ec);
        if (ec)
            throw InOutError("Cannot create folder " + quoted(out) + ": " + ec.message());
    }
    BookRequest request;
    request.viewer = viewer;
    request.settingsBlock = book->block;
    request.pages = pages->folder;
    // The pages keep the name they had beside the Windows book.
    request.pagesName = pages->name;
    request.out = out / pathFromUtf8(name);
    BookResult result;
    try {
        result = makeBook(request);
    } catch (...) {
        // The error is rethrown after cleanup, so main still reports it with exit status 2.
        if (created)
            fs::remove(out, ec);
        throw;
    }
    std::cout << "Wrote " << display(request.out) << " and " << display(result.pagesDestination) << '\n';
    return kExitOk;
}

int runKeys(const std::vector<std::string>& args)
{
    const Arguments a("keys", args, {}, {});
    a.noPositional();
    // One tab-separated line per key: line, name, kind, default converted to UTF-8, and the
    // summary.
    for (const SettingsKey& key : settingsKeys()) {
        std::cout << key.line << '\t' << key.name << '\t' << valueKindName(key.kind) << '\t'
                  << cp1252ToUtf8(key.defaultValue) << '\t' << key.summary << '\n';
    }
    return kExitOk;
}

// Where menu entries of one reader go: $XDG_DATA_HOME/applications, or
// ~/.local/share/applications. A relative XDG_DATA_HOME is ignored, as the
// base directory rules say.
fs::path userApplicationsFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome && fs::path(dataHome).is_absolute())
        return fs::path(dataHome) / "applications";
    // HOME is needed only when XDG_DATA_HOME gives no usable folder; without either the author
    // must give --out.
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        throw UsageError("HOME is not set; give desktop-entry --out");
    return fs::path(home) / ".local" / "share" / "applications";
}

// An icon given by a path (it names a folder or ends like an image file)
// becomes absolute: a menu entry has no folder of its own. Anything else is
// the name of an icon of the icon theme.
std::string iconValue(const std::string& icon)
{
    const fs::path path(icon);
    const std::string ext = upperAscii(utf8Path(path.extension()));
    // Example: "palomith" stays a theme name, while "art/book.png" or "./logo" is taken as a path
    // and made absolute against the current folder.
    if (icon.find('/') == std::string::npos && ext != ".SVG" && ext != ".PNG" && ext != ".XPM")
        return icon;
    const fs::path absolute = fs::absolute(path).lexically_normal();
    std::error_code ec;
    // A missing icon file only draws a warning; the entry is still written with the path.
    if (!fs::is_regular_file(absolute, ec))
        std::cerr << "palomith-book: warning: icon " << quoted(absolute) << " is not an existing file\n";
    return utf8Path(absolute);
}

int runDesktopEntry(const std::vector<std::string>& args)
{
    const Arguments a("desktop-entry", args, {"--name", "--icon", "--exec", "--out"}, {"--force"});
    const fs::path file = a.single("book");
    const auto book = readBook(file);
    if (!book)
        throw InOutError("File " + quoted(file) + " is not a book: it holds no settings block");

    DesktopEntry entry;
    fs::path exec;
    // The Exec path may name where the book will be on another system, so it is only normalised
    // and never checked to exist; the folder the book runs in is its parent.
    if (const auto given = a.path("--exec")) {
        if (!given->is_absolute())
            throw UsageError("--exec needs an absolute path, not \"" + display(*given) + "\"");
        exec = given->lexically_normal();
    } else {
        exec = fs::absolute(file).lexically_normal();
    }
    entry.exec = utf8Path(exec);
    entry.folder = utf8Path(exec.parent_path());

    // --name must be valid UTF-8; otherwise the name is the book's first settings line, converted
    // from Windows-1252.
    if (const auto name = a.value("--name")) {
        bool hasNonAscii = false;
        if (!isValidUtf8(*name, hasNonAscii))
            throw UsageError("--name must be UTF-8 text");
        entry.name = *name;
    } else if (!book->settings.lines.empty()) {
        entry.name = cp1252ToUtf8(book->settings.lines[0]);
    }
    // A name that is empty or only spaces and tabs falls back to the book's file name from the
    // Exec path.
    if (entry.name.find_first_not_of(" \t") == std::string::npos)
        entry.name = utf8Path(exec.filename());

    // Without --icon the entry names the theme icon palomith.
    entry.icon = a.value("--icon") ? iconValue(*a.value("--icon")) : "palomith";

    std::string text;
    try {
        text = desktopEntryText(entry);
    } catch (const Error& e) {
        // A value no entry can carry is reported as a usage error, with the usage text and exit
        // status 2.
        throw UsageError(e.what());
    }

    fs::path out;
    if (const auto given = a.path("--out")) {
        out = *given;
    } else {
        const fs::path folder = userApplicationsFolder();
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec)
            throw InOutError("Cannot create folder " + quoted(folder) + ": " + ec.message());
        // Example: a book file My Book gives palomith-My-Book.desktop in the applications folder,
        // which is created first when missing.
        out = folder / ("palomith-" + desktopFileStem(utf8Path(file.filename())) + ".desktop");
    }

    // An entry is replaced only when this command wrote it: a regular file
    // with the marker key. A link or anything else is left alone unless
    // --force says to replace it.
    // Another book's entry under the same file name (two books of one name
    // in different folders) is replaced as well, and said so.
    std::error_code ec;
    // symlink_status looks at a link itself, so a link at out is neither followed nor read and
    // needs --force.
    const fs::file_status status = fs::symlink_status(out, ec);
    std::optional<std::string> otherBook;
    if (fs::exists(status)) {
        if (fs::is_directory(status))
            throw InOutError("Refusing to write " + quoted(out) + ": it is a folder");
        const std::optional<std::string> book =
            fs::is_regular_file(status) ? desktopEntryBookValue(readFileBytes(out)) : std::nullopt;
        if (!book && !a.flag("--force"))
            throw InOutError("Refusing to replace " + quoted(out)
                             + ": it is not a menu entry written by palomith-book desktop-entry; give --force to replace it");
        // The marker values are compared in their escaped form, as both come from entry text; a
        // differing book is replaced and named in a warning afterwards.
        if (book && *book != desktopEntryBookValue(text))
            otherBook = book;
    }

    // Written under a temporary name beside out and renamed over it, so a failed write leaves any
    // earlier entry whole; the mode is 0644.
    TempFile temp(out);
    temp.write(text);
    temp.commit(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    std::cout << "Wrote " << display(out) << '\n';
    if (otherBook)
        std::cerr << "palomith-book: warning: " << display(out) << " was the menu entry of another book, " << *otherBook
                  << "; give --out to keep entries of both\n";
    // These warnings follow the write, so they never stop it.
    if (entry.exec.find('%') != std::string::npos)
        std::cerr << "palomith-book: warning: the book's path holds \"%\"; some launchers cannot start a program whose path "
                     "holds it\n";
    if (utf8Path(out.extension()) != ".desktop")
        std::cerr << "palomith-book: warning: menus only read entries whose file name ends in .desktop\n";
    return kExitOk;
}

int run(const std::vector<std::string>& args, const char* argv0)
{
    // --help or -h anywhere, even after a command, prints the usage and stops before anything else
    // runs.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return kExitOk;
        }
    }
    if (args.empty())
        throw UsageError("no command given");
    const std::string& command = args[0];
    // Each command parses only the arguments after its name.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "make")
        return runMake(rest);
    if (command == "check")
        return runCheck(rest);
    if (command == "show")
        return runShow(rest);
    if (command == "extract")
        return runExtract(rest);
    if (command == "update")
        return runUpdate(rest);
    if (command == "convert")
        return runConvert(rest, argv0);
    if (command == "keys")
        return runKeys(rest);
    if (command == "desktop-entry")
        return runDesktopEntry(rest);
    throw UsageError("unknown command \"" + command + "\"");
}

} // namespace

// UsageError must be caught before std::exception, which also matches it; both end with exit
// status 2.
int main(int argc, char** argv)
{
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc), argv[0]);
    } catch (const UsageError& e) {
        std::cerr << "palomith-book: " << e.what() << "\n\n" << kUsage;
        return kExitError;
    } catch (const std::exception& e) {
        std::cerr << "palomith-book: " << e.what() << '\n';
        return kExitError;
    }
}
