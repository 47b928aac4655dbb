// palomith-book run as a separate process on real files: every verb, and
// every refusal with nothing lost.

#include "core/bookfile.h"
#include "tools/pages.h"

#include "testfiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

using namespace palomith;
using namespace palomith::testfiles;

namespace {

// Path of the palomith-book program under test, as given by the PALOMITH_BOOK_TOOL_PATH macro.
const fs::path kTool = PALOMITH_BOOK_TOOL_PATH;

struct ToolRun {
    // Stays -1 when the child did not exit normally, for example when a signal killed it, or when
    // it could not be started or waited for.
    int exitCode = -1;
    std::string out;
    std::string err;
};

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs `program` with `args` in `folder`, with `env` set (a value) or unset
// (nullopt); standard output and error go to files in `scratch`.
ToolRun runProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder,
                   const fs::path& scratch, const Environment& env = {})
{
    const fs::path outFile = scratch / "stdout";
    const fs::path errFile = scratch / "stderr";
    // fork gives the child a copy of this process. Everything up to execv runs only in the child
    // and changes only the child's own descriptors, working folder and environment.
    const pid_t pid = fork();
    if (pid == 0) {
        // O_TRUNC empties any output left by the previous run, so each ToolRun sees only its own
        // output.
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Any failed setup step exits with 127, the same code as a failed execv, so the test sees
        // it as a wrong exit code.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(folder.c_str()) != 0)
            _exit(127);
        // A value sets the variable and nullopt removes it; the test process's own environment is
        // not changed.
        for (const auto& [name, value] : env) {
            if (value ? ::setenv(name.c_str(), value->c_str(), 1) != 0 : ::unsetenv(name.c_str()) != 0)
                _exit(127);
        }
        // argv[0] is the program path, and the list ends with nullptr as execv requires. execv
        // does not search PATH. The child has already changed folder, so a relative program path
        // would resolve from folder.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        // _exit skips atexit handlers and stdio flushing, which belong to the parent's copy of the
        // process.
        _exit(127);
    }
    ToolRun run;
    int status = 0;
    // The files are read only after the child has ended, so they hold its complete output.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.out = readAll(outFile);
    run.err = readAll(errFile);
    return run;
}

ToolRun runTool(const std::vector<std::string>& args, const fs::path& folder, const fs::path& scratch,
                const Environment& env = {})
{
    return runProgram(kTool, args, folder, scratch, env);
}

std::string describe(const ToolRun& r)
{
    return "exit " + std::to_string(r.exitCode) + "\nstdout:\n" + r.out + "\nstderr:\n" + r.err;
}

// A stand-in for the viewer: the bytes that tell a viewer, nothing runnable.
std::string fakeViewer()
{
    // The file holds kReaderSignature and a Qt WebEngine library name between two runs of filler
    // bytes. make accepts this file as a viewer, while a copy of /bin/ls is refused as not the
    // viewer.
    return "\x7F" "ELF" + std::string(200, '\x01') + std::string(kReaderSignature) + " libQt6WebEngineWidgets.so.6 "
        + std::string(200, '\x02');
}

// A small project: work/viewer, work/src/settings.txt, work/src/data/...,
// and work/out, where books are made. Commands run in work/.
class Tool : public ::testing::Test {
public:
    void SetUp() override
    {
        // work/out must exist before make, which writes the book as out/book.
        fs::create_directories(work / "out");
        fs::create_directories(scratch);
        writeAll(work / "viewer", fakeViewer());
        // replace sets exactly rwx for the owner, so the file is executable, as the book made from
        // it must be.
        fs::permissions(work / "viewer", fs::perms::owner_all, fs::perm_options::replace);
        writeAll(work / "src" / "data" / "index.htm", "<a href=\"sub/two.htm\">two</a>\n");
        writeAll(work / "src" / "data" / "sub" / "two.htm", "<a href=\"ACTION:WEBHOME()\">home</a>\n");
        // index_path is a Windows path whose last two parts, data and index.htm, name the page
        // that the checks look for in the page folder.
        writeSettings("title = Livro\nindex_path = C:\\Book\\data\\index.htm\n");
    }

    void writeSettings(std::string_view text, const char* name = "settings.txt") { writeAll(work / "src" / name, text); }

    ToolRun tool(const std::vector<std::string>& args, const Environment& env = {}) { return runTool(args, work, scratch, env); }

    ToolRun make(const std::string& out = "out/book", std::vector<std::string> extra = {})
    {
        // Paths are relative because runProgram runs the tool with work/ as its folder; extra
        // options come after --out.
        std::vector<std::string> args{"make", "--viewer", "viewer", "--settings", "src/settings.txt", "--pages", "src/data", "--out", out};
        args.insert(args.end(), extra.begin(), extra.end());
        return tool(args);
    }

    // dir is declared before work and scratch because members are initialised in declaration
    // order, and both paths are built from dir.
    TempDir dir;
    fs::path work = dir / "work";
    fs::path scratch = dir / "scratch";
};

} // namespace

TEST_F(Tool, MakeWritesTheBookAndMarkedPagesAndReplacesOnlyWhatItMade)
{
    const ToolRun first = make();
    ASSERT_EQ(first.exitCode, 0) << describe(first);
    EXPECT_EQ(first.err, "");
    const std::string book = readAll(work / "out" / "book");
    // The book begins with the viewer's bytes unchanged. The trailer's offset equals the viewer's
    // size, which shows that the settings block starts right after them.
    EXPECT_EQ(book.substr(0, fakeViewer().size()), fakeViewer());
    EXPECT_EQ(BookFile(work / "out" / "book").trailer().offset, std::int32_t(fakeViewer().size()));
    EXPECT_NE(fs::status(work / "out" / "book").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(readAll(work / "out" / "data" / "sub" / "two.htm"), readAll(work / "src" / "data" / "sub" / "two.htm"));
    EXPECT_TRUE(fs::exists(work / "out" / "data" / kPagesMarker));
    // Pages go to a data folder beside the book, together with the marker. A data folder without
    // the marker is refused as unrelated, as MakeRefusesAndLosesNothing shows.
    EXPECT_EQ(entriesOf(work / "out"), (std::set<std::string>{"book", "data"}));

    // A second make replaces what the first one made: a page removed from
    // the sources is gone from the book's pages too.
    fs::remove(work / "src" / "data" / "sub" / "two.htm");
    // Rewriting index.htm and the settings checks that the second make takes fresh content rather
    // than keeping the first book's.
    writeAll(work / "src" / "data" / "index.htm", "<p>new</p>\n");
    writeSettings("title = Livro novo\nindex_path = C:\\Book\\data\\index.htm\n");
    const ToolRun second = make();
    ASSERT_EQ(second.exitCode, 0) << describe(second);
    EXPECT_EQ(readAll(work / "out" / "data" / "index.htm"), "<p>new</p>\n");
    // The data folder is replaced as a whole, not merged, so the removed page does not survive.
    EXPECT_FALSE(fs::exists(work / "out" / "data" / "sub" / "two.htm"));
    EXPECT_NE(BookFile(work / "out" / "book").readSettingsBlock().find("Livro novo"), std::string::npos);
    EXPECT_EQ(entriesOf(work / "out"), (std::set<std::string>{"book", "data"}));
}

// Every refusal of make leaves the output folder exactly as it was.
TEST_F(Tool, MakeRefusesAndLosesNothing)
{
    // Exit code 2 marks a refusal over something in the way or a wrong viewer; 1 marks findings of
    // the settings and page checks. message only has to occur somewhere in standard error.
    const struct {
        const char* name;
        std::function<void(Tool&)> prepare;
        std::vector<std::string> args; // after "make"
        int exitCode;
        std::string message;
    } cases[] = {
        {"unrelated page folder beside the book",
         [](Tool& t) { writeAll(t.work / "out" / "data" / "thesis.txt", "years of work"); },
         {}, 2, "Refusing to replace"},
        {"a file where the book goes", [](Tool& t) { writeAll(t.work / "out" / "book", "my notes"); }, {}, 2,
         "it is not a book"},
        {"missing page folder", [](Tool& t) { fs::remove_all(t.work / "src" / "data"); }, {}, 1,
         "src/data: error: the page folder does not exist"},
        {"a program that is no viewer", [](Tool& t) { fs::copy_file("/bin/ls", t.work / "viewer", fs::copy_options::overwrite_existing); },
         {}, 2, "not the Palomith viewer"},
        {"settings with an error",
         [](Tool& t) { t.writeSettings("title = T\nindex_path = C:\\Book\\data\\index.htm\nwindow_width = wide\n"); }, {}, 1,
         "src/settings.txt:3: error: window_width (settings line 5): 'wide' is not a valid integer value"},
        {"index page missing from the pages",
         [](Tool& t) { t.writeSettings("title = T\nindex_path = C:\\Book\\data\\start.htm\n"); }, {}, 1,
         "src/settings.txt:2: error: index_path (settings line 10)"},
        {"a warning with --strict",
         [](Tool& t) { t.writeSettings("title = T\nindex_path = C:\\Book\\data\\index.htm\nborder_mode = 7\n"); }, {"--strict"}, 1,
         "src/settings.txt:3: warning: border_mode"},
        {"a character that Windows-1252 cannot hold",
         [](Tool& t) { t.writeSettings("title = \xE6\xBC\xA2\nindex_path = C:\\Book\\data\\index.htm\n"); }, {}, 1,
         "src/settings.txt:1: error: the character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty out folder and, through SetUp, from fresh sources, since
        // earlier cases delete the pages or overwrite the viewer and the settings.
        fs::remove_all(work / "out");
        fs::create_directories(work / "out");
        SetUp();
        c.prepare(*this);
        // Snapshot of every path and byte in out, compared after the refused run.
        const auto before = treeOf(work / "out");
        const ToolRun run = make("out/book", c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << describe(run);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << describe(run);
        // "Wrote" on standard output would mean the tool reported writing something even though it
        // refused.
        EXPECT_EQ(run.out.find("Wrote"), std::string::npos) << describe(run);
        EXPECT_EQ(treeOf(work / "out"), before);
    }
}

TEST_F(Tool, MakeFromABookKeepsOneSettingsBlock)
{
    ASSERT_EQ(make().exitCode, 0);
    // The book made above is given as the viewer; its settings block is dropped and the new one
    // put in its place.
    const ToolRun again = tool({"make", "--viewer", "out/book", "--settings", "src/settings.txt", "--pages", "src/data", "--out", "out/book2"});
    ASSERT_EQ(again.exitCode, 0) << describe(again);
    EXPECT_NE(again.out.find("the viewer held settings of its own"), std::string::npos);
    // Byte equality with the first book shows that the result holds one settings block, not two.
    EXPECT_EQ(readAll(work / "out" / "book2"), readAll(work / "out" / "book"));
}

TEST_F(Tool, CheckReportsFileAndLineAndExitsByWhatItFound)
{
    const struct {
        const char* name;
        std::string settings;
        std::vector<std::string> options;
        int exitCode;
        std::vector<std::string> lines; // expected on standard error, in order
    } cases[] = {
        {"clean", "title = T\nindex_path = C:\\Book\\data\\index.htm\n", {}, 0, {}},
        {"error", "title = T\nindex_path = /home/me/data/index.htm\n", {}, 1,
         {"src/settings.txt:2: error: index_path (settings line 10): \"/home/me/data/index.htm\" is not a Windows path; the viewer keeps "
          "only the folder and file names after the last two backslashes: write C:\\Book\\data\\index.htm"}},
        {"warning", "title = T\nindex_path = C:\\Book\\data\\index.htm\n\nstart_maximized = yes\n", {}, 0,
         {"src/settings.txt:4: warning: start_maximized (settings line 3): \"yes\" opens the window maximised like \"1\"; write 0 or 1"}},
        {"warning, strict", "title = T\nindex_path = C:\\Book\\data\\index.htm\n\nstart_maximized = yes\n", {"--strict"}, 1,
         {"src/settings.txt:4: warning: start_maximized (settings line 3): \"yes\" opens the window maximised like \"1\"; write 0 or 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(c.settings);
        std::vector<std::string> args{"check", "--pages", "src/data"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("src/settings.txt");
        const ToolRun run = tool(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << describe(run);
        // The expected standard error is the lines in order, each ending in a newline; an empty
        // list means nothing may be printed.
        std::string expected;
        for (const std::string& l : c.lines)
            expected += l + "\n";
        EXPECT_EQ(run.err, expected);
    }
}

TEST_F(Tool, CheckOfABookLooksAtThePagesBesideIt)
{
    ASSERT_EQ(make().exitCode, 0);
    // Given only the book, check finds its pages in the data folder beside it, without --pages.
    EXPECT_EQ(tool({"check", "out/book"}).exitCode, 0);
    writeAll(work / "out" / "data" / "sub" / "two.htm", "<p>\n<img src=\"Missing.png\"></p>\n");
    const ToolRun run = tool({"check", "out/book"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("out/data/sub/two.htm:2: error: link \"Missing.png\": links to a file that does not exist"), std::string::npos)
        << describe(run);
}

TEST_F(Tool, Utf8SettingsAreTakenAsUtf8AndSaidSo)
{
    writeSettings("title = Cora\xC3\xA7\xC3\xA3o\nindex_path = C:\\Book\\data\\index.htm\n");
    const ToolRun run = make();
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    // Standard output notes that the input was UTF-8 and was converted.
    EXPECT_NE(run.out.find("src/settings.txt: read as UTF-8 and converted to Windows-1252"), std::string::npos);
    // Nine bytes: the four letters, one Windows-1252 byte for each of the two two-byte UTF-8
    // characters, the final o, and CR LF, which the block uses as line end.
    EXPECT_EQ(BookFile(work / "out" / "book").readSettingsBlock().substr(0, 9), "Cora\xE7\xE3o\r\n");
}

TEST_F(Tool, ShowPrintsByNameOrAsStored)
{
    writeSettings("title = Caf\xC3\xA9\nwindow_width = 800\nindex_path = C:\\Book\\data\\index.htm\n");
    ASSERT_EQ(make().exitCode, 0);
    const ToolRun named = tool({"show", "out/book"});
    EXPECT_EQ(named.exitCode, 0);
    // The named form converts stored values back to UTF-8 and also prints keys left at their
    // default, as about_copyright shows.
    EXPECT_NE(named.out.find("\ntitle = Caf\xC3\xA9\n"), std::string::npos) << named.out;
    EXPECT_NE(named.out.find("\nwindow_width = 800\n"), std::string::npos) << named.out;
    EXPECT_NE(named.out.find("\nabout_copyright = \xC2\xA9\n"), std::string::npos) << named.out;

    const ToolRun raw = tool({"show", "--raw", "out/book"});
    EXPECT_EQ(raw.exitCode, 0);
    // The raw form gives the stored lines in order, still converted to UTF-8 and ending in LF: 3
    // letters, a 2-byte character and a newline make 6 bytes.
    EXPECT_EQ(raw.out.substr(0, 6), "Caf\xC3\xA9\n");
    // One line for each of the 99 settings lines.
    EXPECT_EQ(std::count(raw.out.begin(), raw.out.end(), '\n'), 99);

    const ToolRun none = tool({"show", "viewer"});
    EXPECT_EQ(none.exitCode, 1);
    // A file without a settings block is reported on standard output with exit code 1.
    EXPECT_NE(none.out.find("has no settings block"), std::string::npos);
}

TEST_F(Tool, ExtractWritesBothFormsAndThePagesThatMakeTheSameBookAgain)
{
    ASSERT_EQ(make().exitCode, 0);
    const ToolRun run = tool({"extract", "out/book", "--out", "parts"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    // settings-by-line.txt is the stored block byte for byte, with its CR LF endings and
    // Windows-1252 bytes.
    EXPECT_EQ(readAll(work / "parts" / "settings-by-line.txt"), BookFile(work / "out" / "book").readSettingsBlock());
    EXPECT_EQ(readAll(work / "parts" / "data" / "sub" / "two.htm"), readAll(work / "src" / "data" / "sub" / "two.htm"));
    // The marker belongs only to made books, so it is left out of extracted pages.
    EXPECT_FALSE(fs::exists(work / "parts" / "data" / kPagesMarker));

    fs::create_directories(work / "again");
    for (const char* form : {"settings.txt", "settings-by-line.txt"}) {
        SCOPED_TRACE(form);
        const ToolRun remade = tool({"make", "--viewer", "viewer", "--settings", std::string("parts/") + form, "--pages", "parts/data",
                                 "--out", "again/book"});
        ASSERT_EQ(remade.exitCode, 0) << describe(remade);
        // Both settings forms, together with the extracted pages, remake a book that is identical
        // byte for byte.
        EXPECT_EQ(readAll(work / "again" / "book"), readAll(work / "out" / "book"));
    }

    // Into a folder that holds something: refused, nothing written.
    writeAll(work / "busy" / "keep.txt", "keep");
    const ToolRun refused = tool({"extract", "out/book", "--out", "busy"});
    EXPECT_EQ(refused.exitCode, 2);
    // Exit code 2, and keep.txt is still the only entry in busy: nothing was written into the
    // non-empty folder.
    EXPECT_EQ(entriesOf(work / "busy"), std::set<std::string>{"keep.txt"});
}

TEST_F(Tool, UpdateReplacesTheSettingsInPlaceOrChangesNothing)
{
    ASSERT_EQ(make().exitCode, 0);
    // An unusual mode, rwx for the owner plus group read, to see whether update keeps it.
    fs::permissions(work / "out" / "book", fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec
                        | fs::perms::group_read, fs::perm_options::replace);
    writeSettings("title = Updated\nindex_path = C:\\Book\\data\\index.htm\n", "new.txt");
    const ToolRun run = tool({"update", "out/book", "--settings", "src/new.txt"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    const std::string updated = readAll(work / "out" / "book");
    EXPECT_EQ(updated.substr(0, fakeViewer().size()), fakeViewer());
    EXPECT_EQ(BookFile(work / "out" / "book").readSettingsBlock().substr(0, 9), "Updated\r\n");
    // perms::mask drops any bits outside the permission set before the comparison.
    EXPECT_EQ(fs::status(work / "out" / "book").permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_read);

    const struct {
        const char* name;
        std::string settings;
        std::string target;
        int exitCode;
    } refusals[] = {
        {"settings with an error", "title = T\nindex_path = C:\\Book\\data\\index.htm\nwindow_height = -\n", "out/book", 1},
        {"index page in another folder", "title = T\nindex_path = C:\\Book\\pages\\index.htm\n", "out/book", 1},
        {"not a book", "title = T\nindex_path = C:\\Book\\data\\index.htm\n", "viewer", 2},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        writeSettings(r.settings, "bad.txt");
        // The whole work tree is compared, so a refusal may not touch the book or the sources, nor
        // leave a file anywhere.
        const auto before = treeOf(work);
        const ToolRun refused = tool({"update", r.target, "--settings", "src/bad.txt"});
        EXPECT_EQ(refused.exitCode, r.exitCode) << describe(refused);
        EXPECT_EQ(treeOf(work), before);
    }
}

TEST_F(Tool, ConvertMakesABookFromAWindowsBookAndItsPagesAsFound)
{
    // A Windows book: an .exe with the settings at its end, the page folder
    // beside it in capitals while the settings name it in small letters.
    std::vector<std::string> lines(99, "0");
    lines[0] = "Livro do Windows";
    lines[2] = "clBlack";
    lines[5] = lines[6] = "600";
    lines[10] = "C:\\Projeto\\dados\\index.htm";
    lines[20] = lines[51] = lines[81] = "";
    lines[98] = "22";
    std::string block;
    for (const std::string& line : lines)
        block += line + "\r\n";
    // "MZ" and 100 filler bytes make a 102-byte executable. The trailer records offset 102 and the
    // block's length, and the block sits between the two.
    const std::string exe = "MZ" + std::string(100, '\x90');
    writeAll(work / "win" / "LIVRO.EXE", exe + block + trailer(std::int32_t(exe.size()), std::int32_t(block.size())));
    // The page holds a single non-ASCII byte, which must be copied unchanged.
    writeAll(work / "win" / "DADOS" / "index.htm", "<p>Ol\xE1</p>\n");

    const ToolRun run = tool({"convert", "win/LIVRO.EXE", "--out", "linux", "--viewer", "viewer"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    // The output is named after the .exe without its extension, and the page folder keeps its
    // capitals as found on disk.
    EXPECT_EQ(entriesOf(work / "linux"), (std::set<std::string>{"LIVRO", "DADOS"}));
    // The settings block is copied as it is, still naming the page folder in small letters.
    EXPECT_EQ(BookFile(work / "linux" / "LIVRO").readSettingsBlock(), block);
    EXPECT_EQ(readAll(work / "linux" / "LIVRO").substr(0, fakeViewer().size()), fakeViewer());
    EXPECT_EQ(readAll(work / "linux" / "DADOS" / "index.htm"), "<p>Ol\xE1</p>\n");

    // Without its page folder there is nothing to convert.
    fs::remove_all(work / "win" / "DADOS");
    const ToolRun refused = tool({"convert", "win/LIVRO.EXE", "--out", "linux2", "--viewer", "viewer"});
    EXPECT_EQ(refused.exitCode, 1) << describe(refused);
    // The refused convert does not even create the output folder.
    EXPECT_FALSE(fs::exists(work / "linux2"));
}

TEST_F(Tool, HelpNamesEveryVerbAndWrongUsageExitsWithTwo)
{
    const ToolRun help = tool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Each verb must start a line of the help and be followed by a space, so a verb that is only
    // mentioned inside other text does not count.
    for (const char* verb : {"make", "check", "show", "extract", "update", "convert", "keys", "desktop-entry"})
        EXPECT_NE(help.out.find(std::string("\n") + verb + " "), std::string::npos) << verb;

    // No arguments, an unknown verb, make without --settings, --pages and --out, check without a
    // file, and an unknown option all count as wrong usage.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"frobnicate"}, {"make", "--viewer", "viewer"}, {"check"}, {"show", "--bogus", "x"}}) {
        const ToolRun run = tool(args);
        EXPECT_EQ(run.exitCode, 2) << describe(run);
        EXPECT_NE(run.err.find("Usage:"), std::string::npos);
    }
}

TEST_F(Tool, KeysListsEveryLineByName)
{
    const ToolRun run = tool({"keys"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 99);
    // Each line is tab-separated: line number, name, kind, default value, and then further fields.
    EXPECT_NE(run.out.find("10\tindex_path\tpath\tC:\\Book\\data\\index.htm\t"), std::string::npos);
}

namespace {

std::optional<fs::path> programInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // Without PATH, the folders /usr/bin and /bin are searched.
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // <= lets a trailing colon yield a last, empty folder. With "/usr/bin:/bin": /usr/bin (start
    // 0, end 8), then /bin (start 9, end 13), then start 14 ends the loop.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
        // The first candidate that the process may execute wins; an empty folder gives a bare
        // name, checked from the current folder.
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// The value of `key` in an entry's text, or nullopt.
std::optional<std::string> entryValue(const std::string& text, const std::string& key)
{
    // The leading newline anchors the key at the start of a line, so the key cannot match inside
    // another key, and a key on the very first line is never found.
    const std::string prefix = "\n" + key + "=";
    const std::size_t at = text.find(prefix);
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t start = at + prefix.size();
    // With no newline after the value, the length wraps to a huge number and substr takes the rest
    // of the text.
    return text.substr(start, text.find('\n', start) - start);
}

} // namespace

// The book lies in a folder whose name holds a space, "$" and a double quote;
// its title has an accent. Everything left out comes from the book.
TEST_F(Tool, DesktopEntryDefaultsComeFromTheBook)
{
    writeSettings("title = Caf\xC3\xA9 Cora\xC3\xA7\xC3\xA3o\nindex_path = C:\\Book\\data\\index.htm\n");
    fs::create_directories(work / "my $\"books");
    ASSERT_EQ(make("my $\"books/Garden Book").exitCode, 0);

    const fs::path dataHome = dir / "data-home";
    // With XDG_DATA_HOME set to an absolute folder, the entry goes to the applications folder
    // below it.
    const ToolRun run = tool({"desktop-entry", "my $\"books/Garden Book"}, {{"XDG_DATA_HOME", dataHome.string()}});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    // The file name is "palomith-" plus the book's file name, with its space turned into a hyphen.
    const fs::path entryFile = dataHome / "applications" / "palomith-Garden-Book.desktop";
    ASSERT_TRUE(fs::is_regular_file(entryFile)) << describe(run);
    const std::string entry = readAll(entryFile);
    const std::string folder = work.string() + "/my $\"books";
    EXPECT_EQ(entryValue(entry, "Name"), "Caf\xC3\xA9 Cora\xC3\xA7\xC3\xA3o");
    // The Exec argument is double-quoted, and $ and " inside it carry two backslashes each in the
    // file: one quotes them within the argument, and one escapes that backslash within the value.
    EXPECT_EQ(entryValue(entry, "Exec"), "\"" + work.string() + "/my \\\\$\\\\\"books/Garden Book\"");
    EXPECT_EQ(entryValue(entry, "Path"), folder);
    EXPECT_EQ(entryValue(entry, "Icon"), "palomith");
    EXPECT_EQ(entryValue(entry, "X-Palomith-Book"), folder + "/Garden Book");
    EXPECT_EQ(entryValue(entry, "Type"), "Application");
    EXPECT_EQ(entriesOf(dataHome / "applications"), std::set<std::string>{"palomith-Garden-Book.desktop"});

    // Without XDG_DATA_HOME (or with a relative one) entries go below HOME.
    for (const std::optional<std::string>& xdg : {std::optional<std::string>(), std::optional<std::string>("relative/share")}) {
        const fs::path home = dir / "home";
        fs::remove_all(home);
        // First XDG_DATA_HOME is removed, then it is set to a relative path; both times
        // HOME/.local/share is used, and the entry is identical to the one above.
        const ToolRun inHome = tool({"desktop-entry", "my $\"books/Garden Book"}, {{"XDG_DATA_HOME", xdg}, {"HOME", home.string()}});
        ASSERT_EQ(inHome.exitCode, 0) << describe(inHome);
        EXPECT_EQ(readAll(home / ".local/share/applications/palomith-Garden-Book.desktop"), entry);
        // The relative XDG_DATA_HOME is ignored, not created below the working folder.
        EXPECT_FALSE(fs::exists(work / "relative"));
    }
}

TEST_F(Tool, DesktopEntryOptionsReplaceTheDefaults)
{
    ASSERT_EQ(make().exitCode, 0);
    writeAll(work / "art" / "garden.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    // Every case writes to the same entries/garden.desktop without --force; from the second case
    // on, this replaces an entry the tool wrote itself. The --name= form carries a line break, a
    // tab and a backslash, which the file stores as \n, \t and \\.
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string key;
        std::string expected;
    } cases[] = {
        {"name", {"--name", "Garden Handbook"}, "Name", "Garden Handbook"},
        {"name with a line break, a tab and a backslash", {"--name=One\nTwo\tC:\\x"}, "Name", "One\\nTwo\\tC:\\\\x"},
        {"icon by path", {"--icon", "art/../art/garden.svg"}, "Icon", work.string() + "/art/garden.svg"},
        {"icon by name", {"--icon", "accessories-dictionary"}, "Icon", "accessories-dictionary"},
        {"exec", {"--exec", "/opt/garden/garden-handbook"}, "Exec", "\"/opt/garden/garden-handbook\""},
        {"exec sets the folder", {"--exec", "/opt/garden/garden-handbook"}, "Path", "/opt/garden"},
        {"title of the book", {}, "Name", "Livro"},
    };
    // An icon given as a path is made absolute with its .. resolved; a bare icon name is kept as
    // it is.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"desktop-entry", "out/book", "--out", "entries/garden.desktop"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        fs::create_directories(work / "entries");
        const ToolRun run = tool(args);
        ASSERT_EQ(run.exitCode, 0) << describe(run);
        EXPECT_EQ(entryValue(readAll(work / "entries" / "garden.desktop"), c.key), c.expected);
        // Only the named file appears in entries.
        EXPECT_EQ(entriesOf(work / "entries"), std::set<std::string>{"garden.desktop"});
    }
}

// Every refusal leaves the entries' folder as it was.
TEST_F(Tool, DesktopEntryRefusesAndLosesNothing)
{
    ASSERT_EQ(make().exitCode, 0);
    const std::string mine = "[Desktop Entry]\nType=Application\nName=My own launcher\nExec=/usr/bin/true\n";
    const struct {
        const char* name;
        std::vector<std::string> args; // after "desktop-entry"
        std::string message;
    } cases[] = {
        {"a file without settings", {"viewer", "--out", "entries/v.desktop"}, "is not a book: it holds no settings block"},
        {"a missing book", {"out/nothing", "--out", "entries/v.desktop"}, "out/nothing"},
        {"an entry that the tool did not write", {"out/book", "--out", "entries/mine.desktop"}, "Refusing to replace"},
        {"a folder where the entry goes", {"out/book", "--out", "entries/folder", "--force"}, "it is a folder"},
        {"a relative --exec", {"out/book", "--out", "entries/v.desktop", "--exec", "bin/book"}, "--exec needs an absolute path"},
        {"a name that is not UTF-8", {"out/book", "--out", "entries/v.desktop", "--name", "Caf\xE9"}, "--name must be UTF-8"},
        {"no book", {"--out", "entries/v.desktop"}, "needs exactly one book"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // entries is rebuilt for each case with a foreign entry, mine.desktop, and a folder, so
        // refusals are checked against both.
        fs::remove_all(work / "entries");
        writeAll(work / "entries" / "mine.desktop", mine);
        fs::create_directories(work / "entries" / "folder");
        const auto before = treeOf(work / "entries");
        std::vector<std::string> args{"desktop-entry"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = tool(args);
        EXPECT_EQ(run.exitCode, 2) << describe(run);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << describe(run);
        // Every refusal exits with 2 and leaves the entries tree unchanged.
        EXPECT_EQ(treeOf(work / "entries"), before);
    }

    // An entry the tool wrote is replaced without asking; a foreign one
    // only with --force.
    ASSERT_EQ(tool({"desktop-entry", "out/book", "--out", "entries/ours.desktop", "--name", "First"}).exitCode, 0);
    // The second run replaces the entry written by the first without --force and prints nothing on
    // standard error.
    const ToolRun again = tool({"desktop-entry", "out/book", "--out", "entries/ours.desktop", "--name", "Second"});
    ASSERT_EQ(again.exitCode, 0) << describe(again);
    EXPECT_EQ(entryValue(readAll(work / "entries" / "ours.desktop"), "Name"), "Second");
    EXPECT_EQ(again.err, "") << describe(again);
    // The entry of a book elsewhere is replaced, with a warning.
    const ToolRun other = tool({"desktop-entry", "out/book", "--out", "entries/ours.desktop", "--exec", "/opt/elsewhere/book"});
    ASSERT_EQ(other.exitCode, 0) << describe(other);
    // The warning names the book recorded in the replaced entry, which is the absolute path of
    // out/book.
    EXPECT_NE(other.err.find("was the menu entry of another book, " + work.string() + "/out/book"), std::string::npos)
        << describe(other);
    // X-Palomith-Book follows --exec, so this entry now records the other book.
    EXPECT_EQ(entryValue(readAll(work / "entries" / "ours.desktop"), "X-Palomith-Book"), "/opt/elsewhere/book");
    // --force replaces the foreign entry; with no --name given, the name is the book's title.
    const ToolRun forced = tool({"desktop-entry", "out/book", "--out", "entries/mine.desktop", "--force"});
    ASSERT_EQ(forced.exitCode, 0) << describe(forced);
    EXPECT_EQ(entryValue(readAll(work / "entries" / "mine.desktop"), "Name"), "Livro");
    EXPECT_EQ(entriesOf(work / "entries"), (std::set<std::string>{"folder", "mine.desktop", "ours.desktop"}));
}

TEST_F(Tool, DesktopEntryPassesDesktopFileValidate)
{
    const std::optional<fs::path> validator = programInPath("desktop-file-validate");
    // The test is skipped, not failed, when the validator is not found in PATH.
    if (!validator)
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    // The title and the folder hold characters that need escaping in a desktop file: backslash,
    // percent, quotes, $ and backquote.
    writeSettings("title = Caf\xC3\xA9 \\ 100% \"quoted\"\nindex_path = C:\\Book\\data\\index.htm\n");
    fs::create_directories(work / "a $\"`\\ folder");
    ASSERT_EQ(make("a $\"`\\ folder/my book").exitCode, 0);
    writeAll(work / "icon.png", "not checked");
    // The variants are the default values, a name with control characters, and an icon path with
    // an Exec holding spaces, % and $.
    const std::vector<std::vector<std::string>> variants{
        {},
        {"--name", "Line\nbreak\tand\x01 control"},
        {"--icon", "icon.png", "--exec", "/opt/My Books/100% $book"},
    };
    for (const auto& options : variants) {
        // --force makes each run independent of what entry.desktop already holds.
        std::vector<std::string> args{"desktop-entry", "a $\"`\\ folder/my book", "--out", "entry.desktop", "--force"};
        args.insert(args.end(), options.begin(), options.end());
        const ToolRun run = tool(args);
        ASSERT_EQ(run.exitCode, 0) << describe(run);
        const ToolRun validated = runProgram(*validator, {"entry.desktop"}, work, scratch);
        EXPECT_EQ(validated.exitCode, 0) << describe(validated) << "\n" << readAll(work / "entry.desktop");
        // Besides exiting with 0, the validator must print nothing at all, not even hints.
        EXPECT_EQ(validated.out + validated.err, "") << readAll(work / "entry.desktop");
    }
}
