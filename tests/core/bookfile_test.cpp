/*
 * Tests BookFile, which finds a settings block through a 24-byte trailer at the very end of a
 * file: the 16 bytes of kTrailerMarker, then a little-endian 32-bit offset and length. A table of
 * file layouts checks when the reported size is zero, when the block is returned and when reading
 * throws InOutError naming the file. The global operator new is replaced so that, while an
 * AllocationWatch lives, it records the largest request, which shows a corrupt length is never
 * allocated. TempDir gives each test its own folder, and PayloadFile writes the test files into
 * it.
 */
#include "core/errors.h"
#include "core/bookfile.h"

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

using namespace palomith;
namespace fs = std::filesystem;

// The largest single allocation while tracking is on, so a test can show that
// a corrupt trailer never makes the reader allocate what the file lacks.
namespace {
// Read by operator new on every allocation, and true only while an AllocationWatch exists.
std::atomic<bool> g_trackAllocations{false};
std::atomic<std::size_t> g_largestAllocation{0};

class AllocationWatch {
public:
    // Resets the maximum before tracking starts, so largest() covers only allocations made during
    // this watch's lifetime.
    AllocationWatch()
    {
        g_largestAllocation = 0;
        g_trackAllocations = true;
    }
    ~AllocationWatch() { g_trackAllocations = false; }
    std::size_t largest() const { return g_largestAllocation; }
};
} // namespace

void* operator new(std::size_t size)
{
    if (g_trackAllocations) {
        std::size_t seen = g_largestAllocation;
        // compare_exchange_weak reloads seen when it fails. The loop ends once this size is stored
        // or a value at least as large is already there, so the maximum only grows.
        while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
        }
    }
    // malloc(0) may return null, so asking for at least one byte means a null result always
    // signals failure.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

// The sized form must also free, since memory here comes from malloc in the replaced operator new.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// Turns makeTrailer's bytes into a string so a trailer can be appended to file content.
std::string trailer(std::int32_t offset, std::int32_t length)
{
    const auto t = makeTrailer(offset, length);
    return std::string(t.begin(), t.end());
}

// Truncates, so a reused name starts empty. The ASSERT returns only from this helper, not from the
// calling test.
void writeAll(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::random_device random;
        m_path = fs::temp_directory_path() / ("palomith-bookfile-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(m_path);
    }
    ~TempDir()
    {
        // The error_code overload keeps the destructor from throwing when removal fails.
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
    // After the 16 marker bytes, 0x01020304 is stored as 04 03 02 01 and -2 as FE FF FF FF, least
    // significant byte first.
    const std::string expected = std::string("\x05\xA1\xAB\x9F\xA8\xED\xC3\x45\x89\xF4\x36\x93\x15\xA9\x47\xEB", 16)
        + std::string("\x04\x03\x02\x01", 4) + std::string("\xFE\xFF\xFF\xFF", 4);
    EXPECT_EQ(trailer(0x01020304, -2), expected);
}

// ---- reading: one table of file layouts ----

namespace {

// dataSize is what settingsSize must report, even in cases where reading the block then throws.
struct ReadCase {
    const char* name;
    std::string content;
    std::int32_t dataSize;
    // When an error is expected, its message must contain messagePart, and an empty part matches
    // any message.
    std::optional<std::string> block; // nullopt: reading the block throws
    const char* messagePart = "";     // part of the error message
};

// Produces repeating lowercase letters, so 25 bytes of it carry no marker.
std::string filler(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

// Some block positions are accepted: a block anywhere before, over or exactly on the trailer,
// provided it ends within the file. A block ending even one byte past the end throws, and a
// negative offset fails at the seek. A length of zero or below gives no settings, and a file of
// only 24 bytes reports zero even when those bytes are a trailer.
std::vector<ReadCase> readCases()
{
    const std::string body = "HEADblockTAILjunk";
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

    EXPECT_EQ(payload.settingsSize(), c.dataSize);
    EXPECT_EQ(payload.hasSettings(), c.dataSize > 0);

    // A buffer sized for the block (never for a corrupt huge length), with
    // room behind it that must stay untouched.
    const std::size_t blockSize = c.block ? c.block->size() : 0;
    // Four '#' bytes behind the block size show whether a read writes beyond the block or writes
    // anything at all before failing.
    std::vector<char> buffer(blockSize + 4, '#');
    // Created after the buffer, so only allocations made by the reads count.
    AllocationWatch watch;
    if (c.block) {
        EXPECT_EQ(payload.readSettingsBlock(), *c.block);
        payload.readSettings(buffer);
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + blockSize), *c.block);
        EXPECT_EQ(std::string(buffer.begin() + blockSize, buffer.end()), "####");
    } else {
        try {
            payload.readSettingsBlock();
            ADD_FAILURE() << "readSettingsBlock did not throw";
        } catch (const InOutError& e) {
            EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(payload.fileName().filename().string()), std::string::npos)
                << e.what();
        }
        // readSettings must fail before touching the buffer, as the "####" check below confirms.
        EXPECT_THROW(payload.readSettings(buffer), InOutError);
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "####");
    }
    // File buffers and messages aside, nothing near a corrupt length.
    EXPECT_LT(watch.largest(), c.content.size() + 65536);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PayloadRead, ::testing::ValuesIn(readCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Flips the lowest bit of one marker byte at a time, at offset 3 + i, just past "abc". Each single
// change must make the trailer unrecognised.
TEST_F(PayloadFile, AnyChangedMarkerByteMeansNoBlock)
{
    const std::string good = "abc" + trailer(0, 3);
    for (std::size_t i = 0; i < kTrailerMarker.size(); ++i) {
        std::string bad = good;
        bad[3 + i] = static_cast<char>(bad[3 + i] ^ 0x01);
        const BookFile payload(make(bad));
        EXPECT_EQ(payload.settingsSize(), 0) << "byte " << i;
        EXPECT_EQ(payload.readSettingsBlock(), "") << "byte " << i;
    }
}

TEST_F(PayloadFile, BufferSmallerThanTheBlockIsRefused)
{
    // The block needs 5 bytes but the buffer has 4, so the read must throw and leave the buffer as
    // it was.
    const BookFile payload(make("hello" + trailer(0, 5)));
    std::vector<char> buffer(4, '#');
    EXPECT_THROW(payload.readSettings(buffer), InOutError);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "####");
}

TEST_F(PayloadFile, FileThatCannotBeOpenedThrowsNamingIt)
{
    // Opening happens in each method, so every call below throws with the full path and the
    // system's reason.
    const BookFile missing(dir / "missing.exe"); // the constructor touches nothing
    std::vector<char> buffer(4);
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
    // The block is "settings" at offset 6 with length 8, right after the 6-byte "viewer".
    const fs::path path = make("viewer" + std::string("settings") + trailer(6, 8));
    std::ofstream writer(path, std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer.is_open());
    EXPECT_EQ(BookFile(path).readSettingsBlock(), "settings");

    // The reader sees the file as it is now: the trailer is no longer last.
    writer << "more";
    writer.flush();
    // After the append, the last 24 bytes are no longer a trailer, so a new reader sees no
    // settings.
    EXPECT_EQ(BookFile(path).settingsSize(), 0);
}

#ifdef __linux__
TEST(Payload, ReadsTheRunningExecutable)
{
    // The running test binary has no trailer appended, so its size reads as zero.
    EXPECT_EQ(BookFile("/proc/self/exe").settingsSize(), 0);
}
#endif
