#include "core/bookfile.h"
#include "core/errors.h"
#include "tools/bookwriter.h"
#include "tools/pages.h"
#include "tools/settingsfile.h"

#include "testfiles.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace palomith;
using namespace palomith::testfiles;
namespace fs = std::filesystem;

namespace {

class BookWriter : public ::testing::Test {
protected:
    fs::path make(std::string_view bytes, const char* name)
    {
        const fs::path path = dir / name;
        writeAll(path, bytes);
        return path;
    }
    TempDir dir;
};

} // namespace

// ---- writing ----

namespace {

std::string binaryViewer(std::size_t size)
{
    std::string bytes(size, '\0');
    std::mt19937 random(7);
    for (auto& b : bytes)
        b = static_cast<char>(random() & 0xFF);
    return bytes;
}

const std::string kAccentedBlock = "Caf\xE9 \xE0 l'\xE9t\xE9\r\n\xA9 2024 Jo\xE3o\r\n\r\n\xC7\xE3o\r\n";

} // namespace

TEST_F(BookWriter, WriteBookRoundTripsTheBlockAndReplacesTheOutput)
{
    const std::string viewerBytes = binaryViewer(5000);
    const fs::path viewer = make(viewerBytes, "viewer");
    fs::permissions(viewer, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    const fs::path out = make(std::string(20000, 'o'), "book");

    writeBook(viewer, kAccentedBlock, out);

    const std::string written = readAll(out);
    ASSERT_EQ(written.size(), viewerBytes.size() + kAccentedBlock.size() + kTrailerSize);
    EXPECT_EQ(written.substr(0, viewerBytes.size()), viewerBytes);
    EXPECT_EQ(written.substr(written.size() - kTrailerSize),
              trailer(static_cast<std::int32_t>(viewerBytes.size()), static_cast<std::int32_t>(kAccentedBlock.size())));
    EXPECT_EQ(BookFile(out).readSettingsBlock(), kAccentedBlock);
    EXPECT_EQ(BookFile(out).settingsSize(), static_cast<std::int32_t>(kAccentedBlock.size()));

    const fs::perms perms = fs::status(out).permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
    EXPECT_NE(perms & fs::perms::group_read, fs::perms::none);
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"viewer", "book"}));
}

TEST_F(BookWriter, AppendPayloadPointsAtTheFilesFormerEnd)
{
    const fs::path file = make("0123456789", "viewer");
    fs::permissions(file, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_symlink(file, dir / "link");

    appendPayload(dir / "link", "first");
    appendPayload(file, "second");

    // The last trailer wins; its offset is the size after the first append.
    const std::string bytes = readAll(file);
    const auto secondOffset = static_cast<std::int32_t>(10 + 5 + kTrailerSize);
    EXPECT_EQ(bytes.substr(bytes.size() - kTrailerSize), trailer(secondOffset, 6));
    EXPECT_EQ(bytes.substr(10, 5 + kTrailerSize), "first" + trailer(10, 5));
    EXPECT_EQ(BookFile(file).readSettingsBlock(), "second");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask, fs::perms::owner_all);
}

TEST_F(BookWriter, FailedWriteLeavesNoHalfBook)
{
    const fs::path viewer = make("viewer", "viewer");
    const fs::path out = make("old book", "book");
    fs::create_directory(dir / "folder");

    struct Case {
        const char* name;
        fs::path viewer;
        fs::path out;
    };
    const Case cases[] = {
        {"missing viewer", dir / "nothing", out},
        {"viewer is a folder", dir / "folder", out},
        {"output in a missing folder", viewer, dir / "nowhere" / "book"},
        {"output is a folder", viewer, dir / "folder"},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(writeBook(c.viewer, "settings", c.out), InOutError) << c.name;
        EXPECT_EQ(readAll(out), "old book") << c.name;
        EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"viewer", "book", "folder"})) << c.name;
        EXPECT_TRUE(fs::is_empty(dir / "folder")) << c.name;
    }
}

TEST_F(BookWriter, OffsetBeyondSigned32BitsIsRefusedBeforeWriting)
{
    // A sparse file just past the largest offset the trailer can hold.
    const fs::path big = make("", "big");
    fs::resize_file(big, std::uintmax_t(INT32_MAX) + 1);
    const fs::path out = make("old book", "book");

    EXPECT_THROW(writeBook(big, "settings", out), InOutError);
    EXPECT_EQ(readAll(out), "old book");
    EXPECT_THROW(appendPayload(big, "settings"), InOutError);
    EXPECT_EQ(fs::file_size(big), std::uintmax_t(INT32_MAX) + 1);
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"big", "book"}));
}

// ---- settings files written by authors ----

namespace {

struct SettingsCase {
    const char* name;
    std::string input;
    bool fromUtf8;
    std::string block;
    bool noted;
};

class SettingsFile : public ::testing::TestWithParam<SettingsCase> {};

} // namespace

TEST_P(SettingsFile, BecomesAWindows1252BlockWithCrLfLines)
{
    const SettingsCase& c = GetParam();
    std::vector<std::string> notes;
    EXPECT_EQ(settingsBlockFromFile(c.input, c.fromUtf8, &notes), c.block);
    EXPECT_EQ(!notes.empty(), c.noted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFile,
    ::testing::Values(
        SettingsCase{"Empty", "", false, "", false},
        SettingsCase{"LoneLf", "a\nb\n\n", false, "a\r\nb\r\n\r\n", false},
        SettingsCase{"MixedEnds", "a\r\nb\nc", false, "a\r\nb\r\nc\r\n", false},
        SettingsCase{"LoneCrKept", "a\rb\r", false, "a\rb\r", false},
        SettingsCase{"Cp1252Kept", "Caf\xE9 \xA9\r\n", false, "Caf\xE9 \xA9\r\n", false},
        SettingsCase{"Utf8Converted", "Caf\xC3\xA9 \xC2\xA9 \xE2\x82\xAC\n", true, "Caf\xE9 \xA9 \x80\r\n", false},
        SettingsCase{"Utf8BomDropped", "\xEF\xBB\xBFT\xC3\xADtulo\n", true, "T\xEDtulo\r\n", false},
        SettingsCase{"Utf8WithoutOptionKeptAndNoted", "Caf\xC3\xA9\r\n", false, "Caf\xC3\xA9\r\n", true},
        SettingsCase{"NotUtf8WithOptionKeptAndNoted", "Caf\xE9\r\n", true, "Caf\xE9\r\n", true},
        SettingsCase{"UnmappableBecomesQuestionMark", "\xE6\xBC\xA2 x\n", true, "? x\r\n", true},
        SettingsCase{"OverlongIsNotUtf8", "\xC0\xAF\n", true, "\xC0\xAF\r\n", true},
        SettingsCase{"TruncatedSequenceIsNotUtf8", "ab\xC3", true, "ab\xC3\r\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- page folder beside the book ----

namespace {

class Pages : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir / "project" / "paginas" / "img");
        writeAll(dir / "project" / "paginas" / "index.htm", "<p>index</p>");
        writeAll(dir / "project" / "paginas" / "img" / "a.png", "png");
        fs::create_directories(dir / "dist");
    }
    fs::path pages() const { return dir / "project" / "paginas"; }
    fs::path book() const { return dir / "dist" / "book.exe"; }
    TempDir dir;
};

} // namespace

TEST_F(Pages, CopyReplacesAnEarlierCopy)
{
    fs::create_directories(dir / "dist" / "paginas");
    writeAll(dir / "dist" / "paginas" / "stale.htm", "old");

    const InstalledPages result = installPages(pages().string() + "/", book(), false);

    EXPECT_FALSE(result.alreadyInPlace);
    EXPECT_EQ(result.destination, fs::canonical(dir / "dist") / "paginas");
    EXPECT_FALSE(fs::is_symlink(dir / "dist" / "paginas"));
    EXPECT_EQ(readAll(dir / "dist" / "paginas" / "index.htm"), "<p>index</p>");
    EXPECT_EQ(readAll(dir / "dist" / "paginas" / "img" / "a.png"), "png");
    EXPECT_FALSE(fs::exists(dir / "dist" / "paginas" / "stale.htm"));
    EXPECT_EQ(entriesOf(dir / "dist"), std::set<std::string>{"paginas"});
}

TEST_F(Pages, LinkReplacesACopyAndAnOldLinkLeavesItsTargetAlone)
{
    fs::create_directories(dir / "dist" / "paginas");
    installPages(pages(), book(), true);
    EXPECT_TRUE(fs::is_symlink(dir / "dist" / "paginas"));
    EXPECT_EQ(readAll(dir / "dist" / "paginas" / "index.htm"), "<p>index</p>");

    // Replacing the link by a copy must not empty the folder it pointed to.
    installPages(pages(), book(), false);
    EXPECT_FALSE(fs::is_symlink(dir / "dist" / "paginas"));
    EXPECT_EQ(readAll(pages() / "index.htm"), "<p>index</p>");
    EXPECT_EQ(readAll(dir / "dist" / "paginas" / "index.htm"), "<p>index</p>");
}

TEST_F(Pages, FolderAlreadyBesideTheBookIsLeftAsItIs)
{
    const InstalledPages result = installPages(pages(), dir / "project" / "book.exe", false);
    EXPECT_TRUE(result.alreadyInPlace);
    EXPECT_EQ(readAll(pages() / "img" / "a.png"), "png");
}

TEST_F(Pages, RefusesWhatWouldLoseOrNestThePages)
{
    const struct {
        const char* name;
        fs::path pages;
        fs::path book;
    } cases[] = {
        {"missing folder", dir / "project" / "none", book()},
        {"book inside the pages", pages(), pages() / "book.exe"},
        {"copy would replace a folder holding the pages", pages() / "img" / "img", pages() / "book.exe"},
    };
    fs::create_directories(pages() / "img" / "img");
    for (const auto& c : cases) {
        EXPECT_THROW(installPages(c.pages, c.book, false), InOutError) << c.name;
        EXPECT_EQ(readAll(pages() / "index.htm"), "<p>index</p>") << c.name;
        EXPECT_EQ(readAll(pages() / "img" / "a.png"), "png") << c.name;
    }
}
