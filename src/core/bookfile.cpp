#include "core/bookfile.h"

#include "core/errors.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <type_traits>

namespace fs = std::filesystem;

namespace palomith {
namespace {

// Kept in every program that reads books, so that the authors' tool can tell
// a viewer from any other executable.
#if defined(__GNUC__)
[[gnu::used]]
#endif
constexpr char kEmbeddedSignature[] = "Palomith book reader {9FABA105-EDA8-45C3-89F4-369315A947EB}";
static_assert(std::string_view(kEmbeddedSignature) == kReaderSignature);

std::string quoted(const fs::path& path)
{
    const std::u8string utf8 = path.u8string();
    return "\"" + std::string(utf8.begin(), utf8.end()) + "\"";
}

// The reason of the last failed C library call, or nothing when it left none.
std::string reasonSuffix(int err)
{
    if (err == 0)
        return {};
    return ": " + std::generic_category().message(err);
}

// One open, read-only handle on a book file. The destructor closes it on
// every path; close() closes it with its result checked.
class ReadFile {
public:
    explicit ReadFile(const fs::path& path)
        : m_path(path)
    {
        errno = 0;
        // std::ifstream opens existing files only, for reading, and on the
        // platforms we build for it shares the file with writers, so the
        // running executable can be read.
        m_stream.open(path, std::ios::in | std::ios::binary);
        if (!m_stream.is_open())
            throw InOutError("Cannot open file " + quoted(path) + reasonSuffix(errno));
    }

    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    std::int64_t size()
    {
        m_stream.seekg(0, std::ios::end);
        const std::streamoff end = m_stream.fail() ? -1 : static_cast<std::streamoff>(m_stream.tellg());
        if (end < 0) {
            m_stream.clear();
            throw InOutError("Cannot take the size of file " + quoted(m_path));
        }
        return end;
    }

    void seek(std::int64_t position)
    {
        if (position < 0) {
            throw InOutError("Cannot seek to position " + std::to_string(position) + " in file "
                             + quoted(m_path) + ": negative position");
        }
        m_stream.seekg(static_cast<std::streamoff>(position), std::ios::beg);
        if (m_stream.fail()) {
            m_stream.clear();
            throw InOutError("Cannot seek to position " + std::to_string(position) + " in file "
                             + quoted(m_path));
        }
    }

    void read(char* buffer, std::int64_t count)
    {
        m_stream.read(buffer, static_cast<std::streamsize>(count));
        const std::int64_t got = m_stream.gcount();
        if (got != count) {
            m_stream.clear();
            throw InOutError("Cannot read " + std::to_string(count) + " bytes from file " + quoted(m_path)
                             + ": read beyond end of file (got " + std::to_string(got) + ")");
        }
    }

    void close()
    {
        m_stream.close();
        if (m_stream.fail())
            throw InOutError("Cannot close file " + quoted(m_path));
    }

    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
    std::ifstream m_stream;
};

struct Trailer {
    bool marked = false;
    std::int32_t offset = 0;
    std::int32_t length = 0;
};

std::int32_t int32At(const unsigned char* bytes)
{
    const std::uint32_t value = std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8)
        | (std::uint32_t(bytes[2]) << 16) | (std::uint32_t(bytes[3]) << 24);
    return static_cast<std::int32_t>(value);
}

// A file of 24 bytes or less has a zeroed trailer, which never matches.
Trailer ReadTrailer(ReadFile& file, std::int64_t fileSize)
{
    std::array<unsigned char, kTrailerSize> bytes{};
    if (fileSize > static_cast<std::int64_t>(kTrailerSize)) {
        file.seek(fileSize - static_cast<std::int64_t>(kTrailerSize));
        file.read(reinterpret_cast<char*>(bytes.data()), kTrailerSize);
    }
    Trailer trailer;
    trailer.marked = std::equal(kTrailerMarker.begin(), kTrailerMarker.end(), bytes.begin());
    trailer.offset = int32At(bytes.data() + 16);
    trailer.length = int32At(bytes.data() + 20);
    return trailer;
}

// Positions the file at the block, after checking that the whole block lies
// inside the file, so nothing is allocated or read for a corrupt trailer.
void seekToBlock(ReadFile& file, const Trailer& trailer, std::int64_t fileSize)
{
    file.seek(trailer.offset);
    const std::int64_t end = std::int64_t(trailer.offset) + std::int64_t(trailer.length);
    if (end > fileSize) {
        throw InOutError("Cannot read " + std::to_string(trailer.length) + " bytes at position "
                         + std::to_string(trailer.offset) + " from file " + quoted(file.path())
                         + ": read beyond end of file (the file holds " + std::to_string(fileSize)
                         + " bytes)");
    }
}

// Runs `work` on the opened file and closes it on every path; a failure to
// close is reported only when the work itself succeeded.
template <typename Work>
auto withOpenFile(const fs::path& path, Work work)
{
    ReadFile file(path);
    if constexpr (std::is_void_v<decltype(work(file))>) {
        work(file);
        file.close();
    } else {
        auto result = work(file);
        file.close();
        return result;
    }
}

void putInt32(unsigned char* out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFF);
}

} // namespace

std::array<unsigned char, kTrailerSize> makeTrailer(std::int32_t offset, std::int32_t length)
{
    std::array<unsigned char, kTrailerSize> trailer{};
    std::copy(kTrailerMarker.begin(), kTrailerMarker.end(), trailer.begin());
    putInt32(trailer.data() + 16, offset);
    putInt32(trailer.data() + 20, length);
    return trailer;
}

BookFile::BookFile(fs::path fileName)
    : m_fileName(std::move(fileName))
{
}

bool BookFile::hasSettings() const
{
    return settingsSize() > 0;
}

std::int32_t BookFile::settingsSize() const
{
    return withOpenFile(m_fileName, [](ReadFile& file) {
        const Trailer trailer = ReadTrailer(file, file.size());
        return trailer.marked ? trailer.length : std::int32_t(0);
    });
}

void BookFile::readSettings(std::span<char> buffer) const
{
    withOpenFile(m_fileName, [&](ReadFile& file) {
        const std::int64_t size = file.size();
        const Trailer trailer = ReadTrailer(file, size);
        if (!trailer.marked || trailer.length <= 0)
            return;
        seekToBlock(file, trailer, size);
        if (buffer.size() < static_cast<std::size_t>(trailer.length)) {
            throw InOutError("A buffer of " + std::to_string(buffer.size()) + " bytes cannot hold the "
                             + std::to_string(trailer.length) + "-byte settings block of file "
                             + quoted(m_fileName));
        }
        file.read(buffer.data(), trailer.length);
    });
}

std::string BookFile::readSettingsBlock() const
{
    return withOpenFile(m_fileName, [](ReadFile& file) {
        const std::int64_t size = file.size();
        const Trailer trailer = ReadTrailer(file, size);
        std::string block;
        if (!trailer.marked || trailer.length <= 0)
            return block;
        seekToBlock(file, trailer, size);
        block.resize(static_cast<std::size_t>(trailer.length));
        file.read(block.data(), trailer.length);
        return block;
    });
}

SettingsTrailer BookFile::trailer() const
{
    return withOpenFile(m_fileName, [](ReadFile& file) {
        const std::int64_t size = file.size();
        const Trailer t = ReadTrailer(file, size);
        return SettingsTrailer{t.marked, t.offset, t.length, size};
    });
}

} // namespace palomith
