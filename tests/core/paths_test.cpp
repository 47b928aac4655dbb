/*
 * Tests the helpers that turn the backslash-separated paths stored in a book into paths on the
 * local file system. indexRelativePath keeps the last folder and the file name. resolveBookPath
 * walks each piece below a root, matching existing entries regardless of letter case and keeping
 * missing pieces as written, and it refuses over-long input. smallLetters lowers letters in UTF-8
 * names and keeps malformed bytes. findBookFile returns a file only when it lies inside the book
 * folder. The fixtures build small trees under the temp directory in SetUp and remove them in
 * TearDown, so each test starts from fresh files.
 */
#include "core/errors.h"
#include "core/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace palomith;
namespace fs = std::filesystem;

// An empty string still gets one separator, and a path that already ends in a backslash comes back
// unchanged rather than doubled.
TEST(Paths, addTrailingBackslash)
{
    EXPECT_EQ(addTrailingBackslash(""), "\\");
    EXPECT_EQ(addTrailingBackslash("data"), "data\\");
    EXPECT_EQ(addTrailingBackslash("data\\"), "data\\");
}

// One row of the parameterised table: an input path and the exact text indexRelativePath must
// return for it.
struct IndexCase {
    const char* path;
    const char* expected;
};

class IndexRelativePathTest : public testing::TestWithParam<IndexCase> {};

TEST_P(IndexRelativePathTest, KeepsFolderAndFileName)
{
    EXPECT_EQ(indexRelativePath(GetParam().path), GetParam().expected);
}

// The rows trace the split: the result is the piece before the last backslash plus everything
// after it. So "C:\\a\\b\\" yields "a\\" with an empty name. A colon after the last backslash also
// starts the file name, so "x:y.htm" keeps only "y.htm".
INSTANTIATE_TEST_SUITE_P(Paths, IndexRelativePathTest, testing::Values(
    IndexCase{"C:\\a\\b\\index.htm", "b\\index.htm"},
    IndexCase{"C:\\Projetos\\Livro\\data\\index.htm", "data\\index.htm"},
    IndexCase{"C:\\a\\b\\", "a\\"},                // ends with a backslash: no file name
    IndexCase{"C:\\\\index.htm", "\\index.htm"},   // empty piece between two backslashes
    IndexCase{"data\\index.htm", "data\\index.htm"},
    IndexCase{"\\index.htm", "\\index.htm"},       // empty piece before a leading backslash
    IndexCase{"C:\\data\\x:y.htm", "data\\y.htm"}  // the file name starts after ":" too
));

// Inputs with no backslash at all, including one with only a drive colon, raise IndexError. The
// message carries -1 for a non-empty string and -2 for the empty one, so the test pins both the
// type and the reported index.
TEST(Paths, IndexRelativePathWithoutBackslashFails)
{
    for (const char* path : {"index.htm", "C:index.htm", ""}) {
        try {
            indexRelativePath(path);
            // Reached only when no exception was thrown; the streamed path shows which input got
            // through.
            ADD_FAILURE() << path;
        } catch (const IndexError& e) {
            EXPECT_STREQ(e.what(), std::string(path).empty() ? "List index out of bounds (-2)"
                                                             : "List index out of bounds (-1)");
        }
    }
}

class ResolveBookPath : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder name mixes the run's random seed with the fixture's address, so repeated or
        // concurrent runs do not share a tree.
        root = fs::temp_directory_path() / ("palomith-paths-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(root / "Data" / "Sub");
        // Entries are created in mixed case, one of them with a two-byte non-ASCII sequence, so
        // that lookups can be checked against names that differ only in letter case.
        std::ofstream(root / "Data" / "Index.HTM") << "x";
        std::ofstream(root / "Data" / "Sub" / "p\xc3\xa1gina.htm") << "x";
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(ResolveBookPath, FindsEntriesIgnoringLetterCase)
{
    EXPECT_EQ(resolveBookPath(root, "data\\index.htm"), root / "Data" / "Index.HTM");
    EXPECT_EQ(resolveBookPath(root, "DATA\\sub\\P\xc3\xa1GINA.htm"), root / "Data" / "Sub" / "p\xc3\xa1gina.htm");
    EXPECT_EQ(resolveBookPath(root, "\\Data\\Index.HTM"), root / "Data" / "Index.HTM");
    // A trailing backslash resolves to the folder itself. Only existence is checked, so the exact
    // spelling of the returned folder path is not pinned.
    EXPECT_TRUE(pathExists(resolveBookPath(root, "data\\")));
}

// A piece with no matching entry is appended as written, while the existing pieces before it still
// take their on-disk spelling.
TEST_F(ResolveBookPath, KeepsMissingPiecesAsWritten)
{
    const fs::path p = resolveBookPath(root, "data\\missing.htm");
    EXPECT_EQ(p, root / "Data" / "missing.htm");
    EXPECT_FALSE(pathExists(p));
}

TEST_F(ResolveBookPath, WalksDotsLinksAndMissingPieces)
{
    // A directory symlink inside root lets a row check that lookup follows the link into its
    // target while the returned path keeps the link's own name.
    fs::create_directory_symlink(root / "Data", root / "Link");
    struct Case {
        const char* relative;
        fs::path expected; // below root
    };
    // Forward slashes split like backslashes, and "." and empty pieces are dropped. ".." stays a
    // literal piece rather than being collapsed. Once a piece is missing, or lies under a regular
    // file, every later piece is kept as written; for example, "data" after "missing\\.." is not
    // turned into "Data".
    const Case cases[] = {
        {"data/sub/P\xc3\xa1GINA.htm", fs::path("Data") / "Sub" / "p\xc3\xa1gina.htm"},
        {"data\\.\\\\index.htm", fs::path("Data") / "Index.HTM"},
        {"data\\sub\\..\\index.htm", fs::path("Data") / "Sub" / ".." / "Index.HTM"},
        {"missing\\..\\data\\index.htm", fs::path("missing") / ".." / "data" / "index.htm"},
        {"data\\index.htm\\data", fs::path("Data") / "Index.HTM" / "data"},
        {"LINK\\sub\\P\xc3\xa1GINA.HTM", fs::path("Link") / "Sub" / "p\xc3\xa1gina.htm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveBookPath(root, c.relative), root / c.expected) << c.relative;
}

TEST_F(ResolveBookPath, FindsPagesManyFoldersDeep)
{
    fs::path deep = root;
    std::string relative;
    // Sixty nested folders show that case-insensitive matching still reaches the page at that
    // depth.
    for (int i = 0; i < 60; ++i) {
        deep /= "Level";
        relative += "LEVEL\\";
    }
    fs::create_directories(deep);
    std::ofstream(deep / "Page.htm") << "x";
    EXPECT_EQ(resolveBookPath(root, relative + "page.HTM"), deep / "Page.htm");
}

// Lengths at and just past kMaxBookPathLength are resolved against a folder that does not exist,
// so acceptance depends only on the relative path. limit/2 copies of "a\\" pass, and one more
// character is refused. The two-byte sequence repeated limit times passes although its byte count
// is twice the limit.
TEST(Paths, ResolveBookPathRefusesPathsBeyondTheLimit)
{
    const auto repeat = [](std::string_view piece, std::size_t times) {
        std::string out;
        for (std::size_t i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    struct Case {
        std::string relative;
        bool refused;
    };
    const std::size_t limit = kMaxBookPathLength;
    const Case cases[] = {
        {repeat("a\\", limit / 2), false},
        {repeat("a\\", limit / 2) + "b", true},
        {repeat("\xc3\xa9", limit), false}, // characters are counted, not bytes
        {repeat("\xc3\xa9", limit + 1), true},
        {"C:\\Demo\\data\\" + repeat("a/", 30000) + "index.htm", true},
    };
    const fs::path folder = fs::temp_directory_path() / "palomith-no-such-folder";
    for (const Case& c : cases) {
        if (!c.refused) {
            EXPECT_NO_THROW(resolveBookPath(folder, c.relative)) << c.relative.size();
            continue;
        }
        try {
            resolveBookPath(folder, c.relative);
            ADD_FAILURE() << "accepted a path of " << c.relative.size() << " bytes";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("is too long"), std::string::npos) << message;
            EXPECT_NE(message.find("at most " + std::to_string(limit)), std::string::npos) << message;
            EXPECT_LT(message.size(), 300u) << "the message shows only the start of the path";
        }
    }
}

// Each row pairs a name with its expected lower-case form. The rows cover plain ASCII, multi-byte
// capitals that change, some multi-byte characters that must stay as they are, and invalid bytes
// that pass through unchanged.
TEST(Paths, SmallLetters)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"INSTALACAO.HTM", "instalacao.htm"},
        {"INSTALA\xc3\x87\xc3\x83O.HTM", "instala\xc3\xa7\xc3\xa3o.htm"},           // Ç Ã
        {"\xc3\x89L\xc3\x88VE \xc3\x97 \xc3\x9f", "\xc3\xa9l\xc3\xa8ve \xc3\x97 \xc3\x9f"}, // × and ß stay
        {"\xc5\x81\xc3\x93" "D\xc5\xb9 \xc5\xb8", "\xc5\x82\xc3\xb3" "d\xc5\xba \xc3\xbf"}, // Ł Ó Ź Ÿ
        {"\xce\x91\xce\x98\xce\x97\xce\x9d\xce\x86", "\xce\xb1\xce\xb8\xce\xb7\xce\xbd\xce\xac"}, // ΑΘΗΝΆ
        {"\xd0\x9c\xd0\x9e\xd0\xa1\xd0\x9a\xd0\x92\xd0\x90 \xd0\x81", "\xd0\xbc\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0 \xd1\x91"}, // МОСКВА Ё
        {"a\xff\x80Z", "a\xff\x80z"},                                                  // malformed bytes kept
        {"acao", "acao"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(smallLetters(c.name), c.expected) << c.name;
}

class FindBookFile : public testing::Test {
protected:
    void SetUp() override
    {
        // The book folder sits beside an outside folder and an outside file, and a link inside the
        // book points to the outside folder. This lets lookups be checked for staying under root.
        top = fs::temp_directory_path() / ("palomith-find-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        root = top / "book";
        fs::create_directories(root / "capitulos");
        fs::create_directories(top / "outside");
        // Three image names differ only in letter case, to pin which one wins when several match.
        for (const char* name : {"capitulos/instala\xc3\xa7\xc3\xa3o.html", "capitulos/Figura.PNG",
                                 "capitulos/figura.png", "capitulos/FIGURA.png", "index.htm"})
            std::ofstream(root / name) << "x";
        std::ofstream(top / "outside" / "secret.htm") << "x";
        std::ofstream(top / "Outside.htm") << "x";
        fs::create_directory_symlink(top / "outside", root / "escape");
    }
    void TearDown() override { fs::remove_all(top); }
    fs::path top;
    fs::path root;
};

TEST_F(FindBookFile, FindsFilesInsideTheBookOnly)
{
    struct Case {
        const char* relative;
        const char* expected; // below root; null when nothing is found
    };
    // An exact name wins; otherwise the first case-insensitive match in byte order is taken.
    // Accents must match exactly. ".." is allowed while the target stays under root, but any
    // target outside it, reached directly or through the link, gives nothing. Folders, empty input
    // and missing files give nothing too.
    const Case cases[] = {
        {"CAPITULOS/INSTALA\xc3\x87\xc3\x83O.HTML", "capitulos/instala\xc3\xa7\xc3\xa3o.html"},
        {"capitulos\\Instala\xc3\xa7\xc3\xa3o.Html", "capitulos/instala\xc3\xa7\xc3\xa3o.html"},
        {"Capitulos/./x/../Index.HTM", nullptr},          // "x/.." goes on the text: no capitulos/index.htm
        {"capitulos/../INDEX.htm", "index.htm"},           // ".." inside the folder is fine
        {"capitulos/instalacao.html", nullptr},            // an accent is more than letter case
        {"capitulos/FIGURA.png", "capitulos/FIGURA.png"},  // the exact name first
        {"capitulos/figura.PNG", "capitulos/FIGURA.png"},  // of several, the first in byte order
        {"../Outside.htm", nullptr},
        {"..\\outside\\secret.htm", nullptr},
        {"capitulos/../../outside/SECRET.htm", nullptr},
        {"escape/secret.htm", nullptr},                    // a link leading out of the folder
        {"ESCAPE/SECRET.HTM", nullptr},
        {"capitulos", nullptr},                            // a folder is no file
        {"", nullptr},
        {"capitulos/missing.html", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<fs::path> found = findBookFile(root, c.relative);
        if (c.expected)
            EXPECT_EQ(found, std::optional<fs::path>(root / c.expected)) << c.relative;
        else
            EXPECT_FALSE(found) << c.relative << " gave " << found->string();
    }
}
