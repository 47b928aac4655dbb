/*
 * Tests for the tool that builds a book from three parts: the bytes of a viewer executable, a
 * settings block and a trailer. The trailer records where the block starts and how long it is. The
 * tests also cover two helpers: programPart, which splits an existing viewer into its program
 * part, and requireViewer, which checks that a file is a viewer at all. A fixture owns a temporary
 * folder and writes each test's inputs into it. Each test checks the output bytes, permissions and
 * the trailer read back through BookFile. On failure it also checks that InOutError is thrown and
 * that the folder's entries and any earlier book are left as they were.
 */
#include "core/bookfile.h"
#include "core/errors.h"
#include "tools/bookwriter.h"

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
    // Writes the given bytes to a file of this name in the test's temporary folder and returns its
    // path. The case loops below reuse one name for every case.
    fs::path make(std::string_view bytes, const char* name)
    {
        const fs::path path = dir / name;
        writeAll(path, bytes);
        return path;
    }
    // Holds every file a test makes; a new one is created for each test.
    TempDir dir;
};

} // namespace

// ---- writing ----

namespace {

// Makes size pseudo-random bytes. The fixed seed 7 gives the same bytes on every run. Masking each
// draw with 0xFF keeps it to one byte, so zero bytes and high bytes both occur.
std::string binaryViewer(std::size_t size)
{
    std::string bytes(size, '\0');
    std::mt19937 random(7);
    for (auto& b : bytes)
        b = static_cast<char>(random() & 0xFF);
    return bytes;
}

// The settings text uses single-byte characters above 127, CRLF line ends and an empty line. A
// round trip therefore shows that the block is copied byte for byte, without recoding or changing
// line ends.
const std::string kAccentedBlock = "Caf\xE9 \xE0 l'\xE9t\xE9\r\n\xA9 2024 Jo\xE3o\r\n\r\n\xC7\xE3o\r\n";

} // namespace

TEST_F(BookWriter, WriteBookRoundTripsTheBlockAndReplacesTheOutput)
{
    const std::string viewerBytes = binaryViewer(5000);
    const fs::path viewer = make(viewerBytes, "viewer");
    // No execute bit is set here. The test later checks that the book gains owner execute while
    // group read is kept.
    fs::permissions(viewer, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    // The existing output is larger than the new book. The exact size check below shows that
    // writeBook replaces it rather than writing over its start.
    const fs::path out = make(std::string(20000, 'o'), "book");

    writeBook(viewer, kAccentedBlock, out);

    const std::string written = readAll(out);
    // The layout is 5000 viewer bytes, then the block, then kTrailerSize trailer bytes. The
    // trailer then records offset 5000 and the block's size.
    ASSERT_EQ(written.size(), viewerBytes.size() + kAccentedBlock.size() + kTrailerSize);
    EXPECT_EQ(written.substr(0, viewerBytes.size()), viewerBytes);
    EXPECT_EQ(written.substr(written.size() - kTrailerSize),
              trailer(static_cast<std::int32_t>(viewerBytes.size()), static_cast<std::int32_t>(kAccentedBlock.size())));
    EXPECT_EQ(BookFile(out).readSettingsBlock(), kAccentedBlock);
    EXPECT_EQ(BookFile(out).settingsSize(), static_cast<std::int32_t>(kAccentedBlock.size()));

    const fs::perms perms = fs::status(out).permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
    EXPECT_NE(perms & fs::perms::group_read, fs::perms::none);
    // Only the two inputs remain, so no temporary or backup file is left beside the book.
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"viewer", "book"}));
}

TEST_F(BookWriter, AppendPayloadPointsAtTheFilesFormerEnd)
{
    const fs::path file = make("0123456789", "viewer");
    fs::permissions(file, fs::perms::owner_all, fs::perm_options::replace);
    // The first append goes through a symbolic link. It must write to the file the link points at
    // and leave the link itself in place.
    fs::create_symlink(file, dir / "link");

    appendPayload(dir / "link", "first");
    appendPayload(file, "second");

    // The last trailer wins; its offset is the size after the first append.
    const std::string bytes = readAll(file);
    // The first payload starts at 10 and its trailer follows it, so "second" (6 bytes) starts at
    // 10 + 5 + kTrailerSize.
    const auto secondOffset = static_cast<std::int32_t>(10 + 5 + kTrailerSize);
    EXPECT_EQ(bytes.substr(bytes.size() - kTrailerSize), trailer(secondOffset, 6));
    // The first payload and its trailer stay where they were, so appends stack rather than
    // replace.
    EXPECT_EQ(bytes.substr(10, 5 + kTrailerSize), "first" + trailer(10, 5));
    EXPECT_EQ(BookFile(file).readSettingsBlock(), "second");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    // Masking with perms::mask keeps only the permission bits, so the comparison shows that
    // appending leaves the owner's rwx as it was.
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
    // Each case fails either while reading the viewer or while creating the output; none may touch
    // the existing book.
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
        // The folder used as an output target must still be empty, so no partial book was written
        // into it.
        EXPECT_TRUE(fs::is_empty(dir / "folder")) << c.name;
    }
}

TEST_F(BookWriter, OffsetBeyondSigned32BitsIsRefusedBeforeWriting)
{
    // A sparse file just past the largest offset the trailer can hold.
    const fs::path big = make("", "big");
    fs::resize_file(big, std::uintmax_t(INT32_MAX) + 1);
    const fs::path out = make("old book", "book");

    // The old book is still intact afterwards, so writeBook refuses the size before it touches its
    // output.
    EXPECT_THROW(writeBook(big, "settings", out), InOutError);
    EXPECT_EQ(readAll(out), "old book");
    // appendPayload refuses as well, and the unchanged file size shows that nothing was appended.
    EXPECT_THROW(appendPayload(big, "settings"), InOutError);
    EXPECT_EQ(fs::file_size(big), std::uintmax_t(INT32_MAX) + 1);
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"big", "book"}));
}

// A viewer that already carries settings gives its program part only: books
// made from books never stack a second block.
TEST_F(BookWriter, WriteBookDropsAnEarlierSettingsBlock)
{
    const std::string program = binaryViewer(3000);
    // This viewer is itself a book: 3000 program bytes, then a 14-byte block ("old settings" plus
    // CRLF), then a trailer pointing at offset 3000.
    const fs::path viewer = make(program + "old settings\r\n" + trailer(3000, 14), "viewer");
    const fs::path out = dir / "book";

    writeBook(viewer, "new\r\n", out);

    // Only the 3000 program bytes are copied. The new 5-byte block and its trailer follow them.
    EXPECT_EQ(readAll(out), program + "new\r\n" + trailer(3000, 5));
    // programPart reads the trailer to find where the program ends and reports whether a block was
    // present.
    const ProgramPart part = programPart(viewer);
    EXPECT_TRUE(part.hadSettings);
    EXPECT_EQ(part.size, 3000);
}

TEST_F(BookWriter, ProgramPartRefusesATrailerThatDoesNotEndItsBlock)
{
    // Each trailer is well formed but does not fit the file. In the first case the block runs from
    // 7 to 12, but three gap bytes follow it before the trailer at 15. In the last case, 100 bytes
    // from offset 2 run past the trailer at 7.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"block before a gap", "program" + std::string("block") + "gap" + trailer(7, 5)},
        {"negative offset", "program" + trailer(-1, 5)},
        {"block past the trailer", "program" + trailer(2, 100)},
    };
    for (const auto& c : cases) {
        const fs::path viewer = make(c.bytes, "viewer");
        EXPECT_THROW(programPart(viewer), InOutError) << c.name;
        EXPECT_THROW(writeBook(viewer, "x", dir / "book"), InOutError) << c.name;
        // writeBook fails before it creates its output, so no book file appears.
        EXPECT_FALSE(fs::exists(dir / "book")) << c.name;
    }
}

TEST_F(BookWriter, OnlyAnExecutableWithTheReaderAndAWebViewIsAViewer)
{
    const std::string signature(kReaderSignature);
    const std::string webEngine = "libQt6WebEngineWidgets.so.6";
    // This ELF viewer carries no block. Its size becomes the offset of the one-byte block "s" in
    // the case that holds a settings block.
    const std::string elfViewer = "\x7F" "ELF" + signature + webEngine;
    // A viewer needs an executable header plus both the reader signature and the web engine
    // library name, in either order, outside any settings block. In the last case, the 4-byte
    // header plus the 27-byte library name gives offset 31, so the signature sits only inside the
    // block.
    const struct {
        const char* name;
        std::string bytes;
        bool viewer;
    } cases[] = {
        {"ELF viewer", "\x7F" "ELF" + binaryViewer(100) + signature + webEngine, true},
        {"PE viewer", "MZ" + binaryViewer(100) + webEngine + signature, true},
        {"Mach-O viewer", std::string("\xCF\xFA\xED\xFE", 4) + signature + webEngine, true},
        {"viewer holding a settings block", elfViewer + "s" + trailer(std::int32_t(elfViewer.size()), 1), true},
        {"ELF without the reader", "\x7F" "ELF" + binaryViewer(100) + webEngine, false},
        {"ELF with the reader but no web view (the tool itself)", "\x7F" "ELF" + signature, false},
        {"no executable", "#!/bin/sh\n" + signature + webEngine, false},
        {"empty file", "", false},
        {"signature only in the settings block", "\x7F" "ELF" + webEngine + signature + trailer(31, std::int32_t(signature.size())), false},
    };
    for (const auto& c : cases) {
        const fs::path file = make(c.bytes, "candidate");
        if (c.viewer)
            EXPECT_NO_THROW(requireViewer(file)) << c.name;
        else
            EXPECT_THROW(requireViewer(file), InOutError) << c.name;
    }
}
