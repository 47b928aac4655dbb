// palomith-book: the authors' tool. Makes a book from the viewer executable,
// a settings file and a page folder, and shows the settings block of a book.

#include "core/cp1252.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/bookfile.h"
#include "tools/bookwriter.h"
#include "tools/pages.h"
#include "tools/settingsfile.h"
#include "core/text.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace palomith;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitNoBlock = 1;
constexpr int kExitError = 2;

constexpr const char* kUsage =
    "Usage:\n"
    "  palomith-book make --viewer <exe> --settings <settings.txt> --pages <folder> --out <book-exe>\n"
    "                     [--utf8] [--link]\n"
    "  palomith-book show <book-exe>\n"
    "  palomith-book --help\n"
    "\n"
    "make   Copies the viewer to <book-exe>, appends the settings file as the\n"
    "       book's settings block, and puts the page folder beside the book under\n"
    "       its own name (replacing an earlier copy of that name).\n"
    "       The settings file is Windows-1252 text; lone LF line ends become CR LF.\n"
    "         --utf8   the settings file is UTF-8: convert it to Windows-1252\n"
    "         --link   link the page folder instead of copying it\n"
    "show   Prints the settings block of a book (as UTF-8). Exits with 1 when\n"
    "       the book has none.\n"
    "\n"
    "Errors are reported on standard error with exit code 2.\n";

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MakeOptions {
    fs::path viewer;
    fs::path settings;
    fs::path pages;
    fs::path out;
    bool utf8 = false;
    bool link = false;
};

// Accepts "--name value" and "--name=value".
MakeOptions parseMakeOptions(const std::vector<std::string>& args)
{
    MakeOptions options;
    struct PathOption {
        const char* name;
        fs::path* target;
        bool seen = false;
    };
    PathOption paths[] = {
        {"--viewer", &options.viewer},
        {"--settings", &options.settings},
        {"--pages", &options.pages},
        {"--out", &options.out},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--utf8") {
            options.utf8 = true;
            continue;
        }
        if (arg == "--link") {
            options.link = true;
            continue;
        }
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        PathOption* option = nullptr;
        for (PathOption& p : paths) {
            if (name == p.name)
                option = &p;
        }
        if (!option)
            throw UsageError("unknown argument \"" + arg + "\" for make");
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else {
            if (i + 1 >= args.size())
                throw UsageError(name + " needs a value");
            value = args[++i];
        }
        if (value.empty())
            throw UsageError(name + " needs a value");
        if (option->seen)
            throw UsageError(name + " is given twice");
        option->seen = true;
        *option->target = value;
    }
    for (const PathOption& p : paths) {
        if (!p.seen)
            throw UsageError(std::string("make needs ") + p.name);
    }
    return options;
}

std::string readFileBytes(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw InOutError("Cannot open file \"" + path.string() + "\": not an existing file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw InOutError("Cannot open file \"" + path.string() + "\"");
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad())
        throw InOutError("Cannot read file \"" + path.string() + "\"");
    return bytes;
}

// Things worth an author's attention that do not stop the book being made.
std::vector<std::string> checkSettings(const std::string& block, const fs::path& pages, const fs::path& viewer)
{
    std::vector<std::string> notes;
    const std::vector<std::string> lines = splitLines(block);
    if (lines.size() < 99) {
        notes.push_back("the settings text has " + std::to_string(lines.size())
                        + " lines; a complete one has at least 99");
    }
    if (lines.size() > 10) {
        // The viewer looks for the index page in the folder named on line 10.
        std::string relative;
        try {
            relative = indexRelativePath(lines[10]);
        } catch (const Error&) {
            notes.push_back("the index page path (settings line 10) has no folder: \"" + cp1252ToUtf8(lines[10]) + "\"");
        }
        const std::size_t slash = relative.find('\\');
        if (slash != std::string::npos) {
            const std::string folder = cp1252ToUtf8(relative.substr(0, slash));
            const std::u8string name = fs::weakly_canonical(pages).filename().u8string();
            const std::string pagesName(name.begin(), name.end());
            if (upperAscii(folder) != upperAscii(pagesName)) {
                notes.push_back("the index page is looked for in a folder named \"" + folder
                                + "\", but the page folder is named \"" + pagesName + "\"");
            }
        }
    }
    if (BookFile(viewer).settingsSize() != 0)
        notes.push_back("the viewer already carries a settings trailer; the new block is appended after it");
    return notes;
}

int runMake(const std::vector<std::string>& args)
{
    const MakeOptions options = parseMakeOptions(args);
    std::error_code ec;
    if (!fs::is_regular_file(options.viewer, ec))
        throw InOutError("The viewer \"" + options.viewer.string() + "\" is not an existing file");

    std::vector<std::string> notes;
    const std::string block = settingsBlockFromFile(readFileBytes(options.settings), options.utf8, &notes);
    if (block.empty())
        throw InOutError("The settings file \"" + options.settings.string() + "\" is empty");
    for (std::string& n : checkSettings(block, options.pages, options.viewer))
        notes.push_back(std::move(n));
    for (const std::string& n : notes)
        std::cerr << "palomith-book: note: " << n << '\n';

    writeBook(options.viewer, block, options.out);
    std::cout << "Wrote " << options.out.string() << " (" << fs::file_size(options.out) << " bytes, settings block of "
              << block.size() << " bytes)\n";

    const InstalledPages pages = installPages(options.pages, options.out, options.link);
    if (pages.alreadyInPlace)
        std::cout << "Pages already beside the book in " << pages.destination.string() << '\n';
    else if (options.link)
        std::cout << "Linked " << pages.destination.string() << " to " << fs::canonical(options.pages).string() << '\n';
    else
        std::cout << "Copied " << options.pages.string() << " to " << pages.destination.string() << '\n';
    return kExitOk;
}

int runShow(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        throw UsageError("show needs exactly one book file");
    const fs::path book = args[0];
    const std::string block = BookFile(book).readSettingsBlock();
    if (block.empty()) {
        std::cout << book.string() << " has no settings block\n";
        return kExitNoBlock;
    }
    std::string text = replaceAll(cp1252ToUtf8(block), "\r\n", "\n");
    if (text.back() != '\n')
        text += '\n';
    std::cout << text;
    return kExitOk;
}

int run(const std::vector<std::string>& args)
{
    if (args.empty())
        throw UsageError("no command given");
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return kExitOk;
        }
    }
    if (command == "make")
        return runMake(rest);
    if (command == "show")
        return runShow(rest);
    throw UsageError("unknown command \"" + command + "\"");
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::cerr << "palomith-book: " << e.what() << "\n\n" << kUsage;
        return kExitError;
    } catch (const std::exception& e) {
        std::cerr << "palomith-book: " << e.what() << '\n';
        return kExitError;
    }
}
