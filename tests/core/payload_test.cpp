/*
 * Tests the book layout: a viewer executable, then a settings block, then a 24-byte trailer of 16
 * marker bytes followed by the block's offset and length as little-endian signed 32-bit values.
 * BookFile reads that trailer from the file's current end. writeBook and appendPayload produce the
 * layout, settingsBlockFromFile turns an author's text into the block, and installPages puts the
 * page folder beside the book. A replaced global operator new records the largest allocation while
 * an AllocationWatch is alive, so the read tests can show that a corrupt length never drives a
 * huge allocation. Each fixture works in its own temporary folder, which is removed afterwards.
 */
#include "core/errors.h"
#include "core/payload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>

using namespace palomith;
namespace fs = std::filesystem;

// The largest single allocation while tracking is on, so a test can show that
// a corrupt trailer never makes the reader allocate what the file lacks.
namespace {
// Shared between the replaced operator new and AllocationWatch. They are atomic because
// allocations can happen on any thread.
std::atomic<bool> g_trackAllocations{false};
std::atomic<std::size_t> g_largestAllocation{0};

class AllocationWatch {
public:
    // Resets the maximum before turning tracking on, so a watch reports only allocations made
    // during its own lifetime.
    AllocationWatch()
    {
        g_largestAllocation = 0;
        g_trackAllocations = true;
    }
    ~AllocationWatch() { g_trackAllocations = false; }
    std::size_t largest() const { return g_largestAllocation; }
};
} // namespace

// Replaces the global allocator for the whole test binary. When tracking is on, a compare-exchange
// loop raises g_largestAllocation to size; each failed exchange reloads seen, and the loop ends
// once seen is at least size. A zero-byte request asks malloc for one byte, so a usable non-null
// pointer comes back.
void* operator new(std::size_t size)
{
    if (g_trackAllocations) {
        std::size_t seen = g_largestAllocation;
        while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Both delete forms are replaced so they pair with the malloc-based new; the sized form ignores
// the size.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

std::string trailer(std::int32_t offset, std::int32_t length)
{
    // Copies makeTrailer's bytes into a std::string so they can be concatenated into file
    // contents.
    const auto t = makeTrailer(offset, length);
    return std::string(t.begin(), t.end());
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Binary read of the whole file. A file that cannot be opened yields an empty string, because
    // the stream iterator starts at end.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // ASSERT inside a void helper returns only from the helper, not from the calling test.
    ASSERT_TRUE(out.good()) << path;
}

std::set<std::string> entriesOf(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::random_device random;
        // Two random_device draws name the folder, so separate test processes do not pick the same
        // one.
        m_path = fs::temp_directory_path() / ("palomith-payload-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(m_path);
    }
    ~TempDir()
    {
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }
    fs::path operator/(const char* name) const { return m_path / name; }

private:
    fs::path m_path;
};

class PayloadFile : public ::testing::Test {
protected:
    // Writes the bytes to a named file in this test's folder and returns its path; the read tests
    // use the default name.
    fs::path make(std::string_view bytes, const char* name = "book.exe")
    {
        const fs::path path = dir / name;
        writeAll(path, bytes);
        return path;
    }
    TempDir dir;
};

} // namespace

TEST(Trailer, HoldsMarkerThenLittleEndianOffsetAndLength)
{
    // Pins the byte order: the marker, then 0x01020304 stored low byte first as 04 03 02 01, then
    // -2 as its two's-complement bytes FE FF FF FF.
    const std::string expected = std::string("\x05\xA1\xAB\x9F\xA8\xED\xC3\x45\x89\xF4\x36\x93\x15\xA9\x47\xEB", 16)
        + std::string("\x04\x03\x02\x01", 4) + std::string("\xFE\xFF\xFF\xFF", 4);
    EXPECT_EQ(trailer(0x01020304, -2), expected);
}

// ---- reading: one table of file layouts ----

namespace {

// block holds the expected settings text, or nullopt when reading must throw InOutError; in that
// case messagePart must appear in the message.
struct ReadCase {
    const char* name;
    std::string content;
    std::int32_t dataSize;
    std::optional<std::string> block; // nullopt: reading the block throws
    const char* messagePart = "";     // part of the error message
};

// Letters a..z repeating, so the content is the same on every run; 25 of them make a file with no
// trailer.
std::string filler(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

std::vector<ReadCase> readCases()
{
    const std::string body = "HEADblockTAILjunk";
    // Only the file's end bounds a block, not the trailer's start. In BlockOverlapsTrailer the
    // file is 3 + 24 = 27 bytes, and offset 1 with length 10 reads bytes 1..10, partly inside the
    // trailer. BlockIsTheTrailerItself reads bytes 3..26. BlockEndsOnePastTheEnd needs bytes up to
    // 27 of a 27-byte file and fails. A file of exactly 24 bytes reports size 0, while 25 bytes
    // with offset 0 and length 1 yields "X". A zero or negative length is reported as stored but
    // gives an empty block.
    std::vector<ReadCase> cases = {
        {"EmptyFile", "", 0, ""},
        {"TwentyFourBytesThatAreATrailer", trailer(0, 1), 0, ""},
        {"TwentyFiveBytesWithTrailer", "X" + trailer(0, 1), 1, "X"},
        {"TwentyFiveBytesWithoutMarker", filler(25), 0, ""},
        {"LengthZero", "abc" + trailer(0, 0), 0, ""},
        {"LengthNegative", "abc" + trailer(0, -5), -5, ""},
        {"BlockNotBeforeTrailer", body + trailer(4, 5), 5, "block"},
        {"BlockOverlapsTrailer", "abc" + trailer(1, 10), 10, ("abc" + trailer(1, 10)).substr(1, 10)},
        {"BlockIsTheTrailerItself", "abc" + trailer(3, 24), 24, trailer(3, 24)},
        {"BlockEndsOnePastTheEnd", "abc" + trailer(3, 25), 25, std::nullopt, "beyond end of file"},
        {"BlockPastTheEnd", body + trailer(2, 100), 100, std::nullopt, "beyond end of file"},
        {"NegativeOffset", body + trailer(-1, 3), 3, std::nullopt, "seek"},
        {"HugeLength", body + trailer(0, 0x7FFFFFFF), 0x7FFFFFFF, std::nullopt, "beyond end of file"},
        {"HugeOffsetAndLength", body + trailer(0x7FFFFFFF, 0x7FFFFFFF), 0x7FFFFFFF, std::nullopt, ""},
        {"MostNegativeOffset", body + trailer(INT32_MIN, 4), 4, std::nullopt, "seek"},
    };
    // The marker must be the first 16 of the last 24 bytes, not one byte earlier.
    cases.push_back({"TrailerFollowedByOneByte", "abc" + trailer(0, 3) + "Z", 0, ""});
    return cases;
}

class PayloadRead : public PayloadFile, public ::testing::WithParamInterface<ReadCase> {};

} // namespace

TEST_P(PayloadRead, ReadsOnlyWhatTheTrailerAndFileAllow)
{
    const ReadCase& c = GetParam();
    const BookFile payload(make(c.content));

    // settingsSize returns the stored length, even when it is negative, and 0 when no marker is
    // found; hasSettings is true only for a positive size.
    EXPECT_EQ(payload.settingsSize(), c.dataSize);
    EXPECT_EQ(payload.hasSettings(), c.dataSize > 0);

    // A buffer sized for the block (never for a corrupt huge length), with
    // room behind it that must stay untouched.
    const std::size_t blockSize = c.block ? c.block->size() : 0;
    // Four '#' bytes behind the block catch any write past the block's length.
    std::vector<char> buffer(blockSize + 4, '#');
    // The watch starts after the buffer exists, so only the reader's own allocations are measured.
    AllocationWatch watch;
    if (c.block) {
        EXPECT_EQ(payload.readSettingsBlock(), *c.block);
        // readSettings fills the caller's buffer from its start with exactly the block's bytes.
        payload.readSettings(buffer);
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + blockSize), *c.block);
        EXPECT_EQ(std::string(buffer.begin() + blockSize, buffer.end()), "####");
    } else {
        try {
            payload.readSettingsBlock();
            ADD_FAILURE() << "readSettingsBlock did not throw";
        } catch (const InOutError& e) {
            EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
            // The message must also name the file that was read.
            EXPECT_NE(std::string(e.what()).find(payload.fileName().filename().string()), std::string::npos)
                << e.what();
        }
        EXPECT_THROW(payload.readSettings(buffer), InOutError);
        // A failed read leaves the whole buffer untouched, so no partial block is copied in.
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "####");
    }
    // File buffers and messages aside, nothing near a corrupt length.
    EXPECT_LT(watch.largest(), c.content.size() + 65536);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PayloadRead, ::testing::ValuesIn(readCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PayloadFile, AnyChangedMarkerByteMeansNoBlock)
{
    const std::string good = "abc" + trailer(0, 3);
    for (std::size_t i = 0; i < kPayloadMarker.size(); ++i) {
        std::string bad = good;
        // Flips the low bit of one marker byte, which sits after the 3 bytes of "abc". Any single
        // change must make the trailer unrecognised, giving size 0 and an empty block.
        bad[3 + i] = static_cast<char>(bad[3 + i] ^ 0x01);
        const BookFile payload(make(bad));
        EXPECT_EQ(payload.settingsSize(), 0) << "byte " << i;
        EXPECT_EQ(payload.readSettingsBlock(), "") << "byte " << i;
    }
}

TEST_F(PayloadFile, BufferSmallerThanTheBlockIsRefused)
{
    const BookFile payload(make("hello" + trailer(0, 5)));
    // A 4-byte buffer for a 5-byte block must be refused before anything is written into it.
    std::vector<char> buffer(4, '#');
    EXPECT_THROW(payload.readSettings(buffer), InOutError);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "####");
}

TEST_F(PayloadFile, FileThatCannotBeOpenedThrowsNamingIt)
{
    const BookFile missing(dir / "missing.exe"); // the constructor touches nothing
    std::vector<char> buffer(4);
    // Every reader method is called on the missing file and must throw the same message: the full
    // path in quotes plus the system's reason.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { missing.settingsSize(); }, [&] { missing.hasSettings(); },
             [&] { missing.readSettings(buffer); }, [&] { missing.readSettingsBlock(); }}) {
        try {
            call();
            ADD_FAILURE() << "no error for a missing file";
        } catch (const InOutError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot open file \"" + (dir / "missing.exe").string() + "\": No such file or directory");
        }
    }
    // A folder opens on some systems but never yields a trailer.
    EXPECT_THROW(BookFile(dir.path()).settingsSize(), InOutError);
}

TEST_F(PayloadFile, ReadsWhileAnotherHandleWritesTheFile)
{
    // "viewer" is 6 bytes and "settings" 8, hence offset 6 and length 8.
    const fs::path path = make("viewer" + std::string("settings") + trailer(6, 8));
    // The append handle stays open while BookFile reads, so reading must work while another handle
    // holds the file for writing.
    std::ofstream writer(path, std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer.is_open());
    EXPECT_EQ(BookFile(path).readSettingsBlock(), "settings");

    // The reader sees the file as it is now: the trailer is no longer last.
    writer << "more";
    writer.flush();
    // After four more bytes, the last 24 bytes no longer start with the marker, so the size reads
    // 0.
    EXPECT_EQ(BookFile(path).settingsSize(), 0);
}

#ifdef __linux__
TEST(Payload, ReadsTheRunningExecutable)
{
    // The running test binary has no trailer, so reading it through the /proc link gives size 0.
    EXPECT_EQ(BookFile("/proc/self/exe").settingsSize(), 0);
}
#endif

// ---- writing ----

namespace {

std::string binaryViewer(std::size_t size)
{
    std::string bytes(size, '\0');
    // A fixed seed gives the same arbitrary bytes on every run, so the copy must be binary-exact.
    std::mt19937 random(7);
    for (auto& b : bytes)
        b = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Single-byte non-ASCII text with CR LF line ends, used to check that the block is stored byte for
// byte.
const std::string kAccentedBlock = "Caf\xE9 \xE0 l'\xE9t\xE9\r\n\xA9 2024 Jo\xE3o\r\n\r\n\xC7\xE3o\r\n";

} // namespace

TEST_F(PayloadFile, WriteBookRoundTripsTheBlockAndReplacesTheOutput)
{
    const std::string viewerBytes = binaryViewer(5000);
    const fs::path viewer = make(viewerBytes, "viewer");
    // The viewer has no execute bit. The output is then checked for owner execute, which the
    // viewer lacks, and for the viewer's group read.
    fs::permissions(viewer, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    // The existing output is larger than the new book; the exact size check below fails if any of
    // its tail survives.
    const fs::path out = make(std::string(20000, 'o'), "book");

    writeBook(viewer, kAccentedBlock, out);

    const std::string written = readAll(out);
    // The output is the viewer, then the block, then the trailer, whose offset equals the viewer's
    // size.
    ASSERT_EQ(written.size(), viewerBytes.size() + kAccentedBlock.size() + kTrailerSize);
    EXPECT_EQ(written.substr(0, viewerBytes.size()), viewerBytes);
    EXPECT_EQ(written.substr(written.size() - kTrailerSize),
              trailer(static_cast<std::int32_t>(viewerBytes.size()), static_cast<std::int32_t>(kAccentedBlock.size())));
    EXPECT_EQ(BookFile(out).readSettingsBlock(), kAccentedBlock);
    EXPECT_EQ(BookFile(out).settingsSize(), static_cast<std::int32_t>(kAccentedBlock.size()));

    const fs::perms perms = fs::status(out).permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
    EXPECT_NE(perms & fs::perms::group_read, fs::perms::none);
    // No temporary or backup file may remain beside the output.
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"viewer", "book"}));
}

TEST_F(PayloadFile, AppendPayloadPointsAtTheFilesFormerEnd)
{
    const fs::path file = make("0123456789", "viewer");
    fs::permissions(file, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_symlink(file, dir / "link");

    // The first append goes through the symlink; the link must stay a link while its target
    // receives the bytes.
    appendPayload(dir / "link", "first");
    appendPayload(file, "second");

    // The last trailer wins; its offset is the size after the first append.
    const std::string bytes = readAll(file);
    // 10 viewer bytes plus the first block of 5 bytes plus its 24-byte trailer put the second
    // block at offset 39.
    const auto secondOffset = static_cast<std::int32_t>(10 + 5 + kTrailerSize);
    EXPECT_EQ(bytes.substr(bytes.size() - kTrailerSize), trailer(secondOffset, 6));
    EXPECT_EQ(bytes.substr(10, 5 + kTrailerSize), "first" + trailer(10, 5));
    EXPECT_EQ(BookFile(file).readSettingsBlock(), "second");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    // Appending must keep the file's mode bits.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask, fs::perms::owner_all);
}

TEST_F(PayloadFile, FailedWriteLeavesNoHalfBook)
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
    // Each failure must throw and leave the old output, the folder listing and the empty folder as
    // they were, so no partial or temporary file remains.
    for (const Case& c : cases) {
        EXPECT_THROW(writeBook(c.viewer, "settings", c.out), InOutError) << c.name;
        EXPECT_EQ(readAll(out), "old book") << c.name;
        EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"viewer", "book", "folder"})) << c.name;
        EXPECT_TRUE(fs::is_empty(dir / "folder")) << c.name;
    }
}

TEST_F(PayloadFile, OffsetBeyondSigned32BitsIsRefusedBeforeWriting)
{
    // A sparse file just past the largest offset the trailer can hold.
    const fs::path big = make("", "big");
    // INT32_MAX + 1 = 2147483648 bytes, one past the largest offset the signed trailer field can
    // store.
    fs::resize_file(big, std::uintmax_t(INT32_MAX) + 1);
    const fs::path out = make("old book", "book");

    EXPECT_THROW(writeBook(big, "settings", out), InOutError);
    EXPECT_EQ(readAll(out), "old book");
    // appendPayload must refuse before writing too, so the file keeps its size.
    EXPECT_THROW(appendPayload(big, "settings"), InOutError);
    EXPECT_EQ(fs::file_size(big), std::uintmax_t(INT32_MAX) + 1);
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"big", "book"}));
}

// ---- settings files written by authors ----

namespace {

// input is the author's file; fromUtf8 requests UTF-8 decoding; block is the expected Windows-1252
// result; noted says whether at least one note must be reported.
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
    // Notes are collected through the pointer, and only whether any note was added is checked.
    EXPECT_EQ(settingsBlockFromFile(c.input, c.fromUtf8, &notes), c.block);
    EXPECT_EQ(!notes.empty(), c.noted);
}

// Each LF becomes CR LF, a final line with no end gains CR LF, and a lone CR is kept. UTF-8 is
// converted only on request, with a leading BOM dropped. Valid UTF-8 without the option, or
// invalid UTF-8 with it, is kept as is and noted. Characters with no single-byte form become '?'
// and are noted. Overlong and truncated sequences count as invalid.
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
        // Builds project/paginas with a page and an image, plus an empty dist folder for the book;
        // pages() and book() return those paths.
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

    // The trailing slash on the source must not change the outcome. The destination is the paginas
    // folder beside the book, under the canonical path of the book's folder, and an earlier copy
    // there is replaced as a whole, so stale.htm disappears.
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
    // Linking replaces the existing real folder with a symlink to the pages.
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
    // The book sits in project, which already holds paginas, so the call reports alreadyInPlace
    // and the source stays intact.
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
    // Created after the case table is built but before the calls. The destination takes the source
    // folder's name beside the book, so copying img/img next to pages()/book.exe would replace
    // pages()/img, which contains the source.
    fs::create_directories(pages() / "img" / "img");
    for (const auto& c : cases) {
        // Every refusal must throw before the source's files are touched.
        EXPECT_THROW(installPages(c.pages, c.book, false), InOutError) << c.name;
        EXPECT_EQ(readAll(pages() / "index.htm"), "<p>index</p>") << c.name;
        EXPECT_EQ(readAll(pages() / "img" / "a.png"), "png") << c.name;
    }
}
