#include "core/errors.h"
#include "core/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace palomith;
namespace fs = std::filesystem;

TEST(Paths, addTrailingBackslash)
{
    EXPECT_EQ(addTrailingBackslash(""), "\\");
    EXPECT_EQ(addTrailingBackslash("data"), "data\\");
    EXPECT_EQ(addTrailingBackslash("data\\"), "data\\");
}

struct IndexCase {
    const char* path;
    const char* expected;
};

class IndexRelativePathTest : public testing::TestWithParam<IndexCase> {};

TEST_P(IndexRelativePathTest, KeepsFolderAndFileName)
{
    EXPECT_EQ(indexRelativePath(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, IndexRelativePathTest, testing::Values(
    IndexCase{"C:\\a\\b\\index.htm", "b\\index.htm"},
    IndexCase{"C:\\Projetos\\Livro\\data\\index.htm", "data\\index.htm"},
    IndexCase{"C:\\a\\b\\", "a\\"},                // ends with a backslash: no file name
    IndexCase{"C:\\\\index.htm", "\\index.htm"},   // empty piece between two backslashes
    IndexCase{"data\\index.htm", "data\\index.htm"},
    IndexCase{"\\index.htm", "\\index.htm"},       // empty piece before a leading backslash
    IndexCase{"C:\\data\\x:y.htm", "data\\y.htm"}  // the file name starts after ":" too
));

TEST(Paths, IndexRelativePathWithoutBackslashFails)
{
    for (const char* path : {"index.htm", "C:index.htm", ""}) {
        try {
            indexRelativePath(path);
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
        root = fs::temp_directory_path() / ("palomith-paths-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(root / "Data" / "Sub");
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
    EXPECT_TRUE(pathExists(resolveBookPath(root, "data\\")));
}

TEST_F(ResolveBookPath, KeepsMissingPiecesAsWritten)
{
    const fs::path p = resolveBookPath(root, "data\\missing.htm");
    EXPECT_EQ(p, root / "Data" / "missing.htm");
    EXPECT_FALSE(pathExists(p));
}
