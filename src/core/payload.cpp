/*
 * Puts a settings block at the end of a copy of an executable and reads it back. The file becomes
 * the source bytes, then the block, then a trailer whose start is kPayloadMarker, with the block's
 * offset and length as little-endian 32-bit integers at bytes 16 and 20. The offset is the
 * source's size. Readers open the file through ReadFile inside withOpenFile, read only the trailer
 * at the very end, and check its offset and length against the file size before reading the block.
 * Writers build the whole result in a TempFile in the target's folder and rename it over the
 * target only when every byte has been written. The file also turns a settings text into a
 * Windows-1252 block with CR LF lines, and copies or links a page folder beside a book through a
 * temporary folder that is swapped in.
 */
#include "core/payload.h"

#include "core/cp1252.h"
#include "core/errors.h"
#include "core/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <system_error>
#include <type_traits>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace palomith {
namespace {

// The trailer stores offset and length as int32, so both the copied file and the block must fit
// below this.
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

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
        // Cleared so that reasonSuffix reports only what this open left; when the stream sets no
        // errno, the message carries no reason.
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
        // A failed seek or a negative tellg both become -1; clear() lifts the fail state before
        // the exception leaves.
        const std::streamoff end = m_stream.fail() ? -1 : static_cast<std::streamoff>(m_stream.tellg());
        if (end < 0) {
            m_stream.clear();
            throw InOutError("Cannot take the size of file " + quoted(m_path));
        }
        return end;
    }

    void seek(std::int64_t position)
    {
        // Rejects a negative offset from a corrupt trailer before it reaches seekg.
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
        // A short read means the file ended early: asking for 100 bytes 10 bytes before the end
        // gives got 10 and throws.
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

// Raw trailer values: offset and length come straight from the file and may be negative or too
// large until seekToBlock checks them.
struct Trailer {
    bool marked = false;
    std::int32_t offset = 0;
    std::int32_t length = 0;
};

std::int32_t int32At(const unsigned char* bytes)
{
    // Little-endian: bytes 01 00 00 00 give 1; values with the top bit set come out negative after
    // the cast.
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
    // A file without the marker in its trailer's first bytes has no settings, whatever the other
    // fields hold.
    trailer.marked = std::equal(kPayloadMarker.begin(), kPayloadMarker.end(), bytes.begin());
    trailer.offset = int32At(bytes.data() + 16);
    trailer.length = int32At(bytes.data() + 20);
    return trailer;
}

// Positions the file at the block, after checking that the whole block lies
// inside the file, so nothing is allocated or read for a corrupt trailer.
void seekToBlock(ReadFile& file, const Trailer& trailer, std::int64_t fileSize)
{
    // seek() rejects a negative offset first; the end is summed in 64 bits, so an offset of
    // 2,000,000,000 plus a length of 500,000,000 gives 2,500,000,000 instead of wrapping, and is
    // caught below.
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
    // If `work` throws, the exception leaves before close(), and the ReadFile destructor closes
    // the stream without a check.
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

// ---- writing ----

void putInt32(unsigned char* out, std::int32_t value)
{
    // The mirror of int32At: 1 becomes 01 00 00 00.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFF);
}

std::FILE* openExclusive(const fs::path& path)
{
#ifdef _WIN32
    // The "x" flag makes the open fail when the name already exists, so a file left by someone
    // else is never reused.
    return _wfopen(path.c_str(), L"wbx");
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

// A new file beside `target`, removed again unless commit() renamed it into
// place. Nothing at `target` changes before commit().
class TempFile {
public:
    explicit TempFile(const fs::path& target)
        : m_target(target)
    {
        std::random_device random;
        // A target with no folder part gets its temporary file in the current folder; staying in
        // the target's folder keeps the final rename within one file system.
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        for (int attempt = 0; attempt < 100 && !m_file; ++attempt) {
            char suffix[32];
            // Names look like ".book.exe.1a2b3c4d.tmp"; a name already taken (EEXIST) is retried
            // up to 100 times, and any other error throws at once.
            std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
            fs::path candidate = folder / fs::path("." + target.filename().string() + suffix);
            errno = 0;
            m_file = openExclusive(candidate);
            if (m_file)
                m_path = candidate;
            else if (errno != EEXIST)
                throw InOutError("Cannot write file " + quoted(target) + reasonSuffix(errno));
        }
        if (!m_file)
            throw InOutError("Cannot create a temporary file beside " + quoted(target));
    }

    // When commit() did not finish, this closes and deletes the partial file; after a successful
    // commit m_file is null and m_path empty, so nothing happens.
    ~TempFile()
    {
        if (m_file)
            std::fclose(m_file);
        if (!m_path.empty()) {
            std::error_code ignored;
            fs::remove(m_path, ignored);
        }
    }

    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void write(const void* data, std::size_t size)
    {
        errno = 0;
        // Writing zero bytes is skipped rather than passed to fwrite.
        if (size > 0 && std::fwrite(data, 1, size, m_file) != size)
            throw InOutError("Cannot write file " + quoted(m_path) + reasonSuffix(errno));
    }

    // Flushes, closes, gives the file `perms` and renames it over the target.
    void commit(fs::perms perms)
    {
        errno = 0;
        // Flush and, outside Windows, fsync before renaming, so the renamed file already holds its
        // bytes on disk.
        bool ok = std::fflush(m_file) == 0;
#ifndef _WIN32
        ok = ok && ::fsync(::fileno(m_file)) == 0;
#endif
        // errno is saved before fclose can overwrite it; the message uses this saved value when
        // the flush or sync failed, and fclose's own errno otherwise.
        const int err = errno;
        const bool closed = std::fclose(m_file) == 0;
        m_file = nullptr;
        if (!ok || !closed)
            throw InOutError("Cannot write file " + quoted(m_path) + reasonSuffix(ok ? errno : err));

        std::error_code ec;
        // Permissions are set on the temporary file, so the target never appears with the wrong
        // ones.
        fs::permissions(m_path, perms, fs::perm_options::replace, ec);
        if (ec)
            throw InOutError("Cannot set the permissions of file " + quoted(m_path) + ": " + ec.message());
        fs::rename(m_path, m_target, ec);
        if (ec)
            throw InOutError("Cannot replace file " + quoted(m_target) + ": " + ec.message());
        // Forgetting the path keeps the destructor from deleting the file that now sits at the
        // target.
        m_path.clear();
    }

private:
    fs::path m_target;
    fs::path m_path;
    std::FILE* m_file = nullptr;
};

// Writes `source`'s bytes, then the block and its trailer, to `target`
// through a temporary file.
void writeWithPayload(const fs::path& source, std::string_view block, const fs::path& target,
                      fs::perms perms)
{
    if (block.size() > static_cast<std::size_t>(kInt32Max)) {
        throw InOutError("The settings block of " + std::to_string(block.size())
                         + " bytes is too large for a book");
    }

    std::error_code ec;
    // A missing source passes this check and fails later in ReadFile with its open error.
    if (fs::exists(source, ec) && !fs::is_regular_file(source, ec))
        throw InOutError("Cannot copy " + quoted(source) + ": not a regular file");

    // Created before the source is read, so any later failure leaves the target untouched and the
    // temporary file deleted.
    TempFile out(target);
    // The block's offset is the source's size: it starts right after the copied bytes.
    std::int64_t offset = withOpenFile(source, [&](ReadFile& in) {
        const std::int64_t size = in.size();
        if (size > kInt32Max) {
            throw InOutError("File " + quoted(source) + " of " + std::to_string(size)
                             + " bytes is too large for a book");
        }
        in.seek(0);
        // 64 KiB at a time, so memory does not grow with the file.
        std::vector<char> chunk(1 << 16);
        for (std::int64_t left = size; left > 0;) {
            const std::int64_t n = std::min<std::int64_t>(left, std::int64_t(chunk.size()));
            in.read(chunk.data(), n);
            out.write(chunk.data(), static_cast<std::size_t>(n));
            left -= n;
        }
        return size;
    });

    out.write(block.data(), block.size());
    // Both values were checked against kInt32Max above, so they fit the trailer's int32 fields.
    const auto trailer = makeTrailer(static_cast<std::int32_t>(offset), static_cast<std::int32_t>(block.size()));
    out.write(trailer.data(), trailer.size());
    out.commit(perms);
}

fs::perms permissionsOf(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec)
        throw InOutError("Cannot read the permissions of file " + quoted(path) + ": " + ec.message());
    // Only the bits within perms::mask are kept.
    return status.permissions() & fs::perms::mask;
}

// ---- settings files ----

bool isValidUtf8(std::string_view text, bool& hasNonAscii)
{
    hasNonAscii = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        hasNonAscii = true;
        std::size_t n;
        char32_t cp;
        // The lead byte gives the number of continuation bytes, 1 to 3, and its payload bits; a
        // continuation byte or 0xF8 and above as lead fails.
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The n continuation bytes sit at i+1..i+n, so i+n must be inside the text: a lone 0xC3 as
        // the last byte fails here.
        if (i + n >= text.size())
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the 0x80 minimum for two bytes, and is rejected as overlong;
        // lead bytes F5 to F7 decode past U+10FFFF.
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

} // namespace

std::array<unsigned char, kTrailerSize> makeTrailer(std::int32_t offset, std::int32_t length)
{
    // Zero-filled first, so any bytes between the marker and byte 16 are zero.
    std::array<unsigned char, kTrailerSize> trailer{};
    std::copy(kPayloadMarker.begin(), kPayloadMarker.end(), trailer.begin());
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
        // An unmarked file reports 0; a marked one reports its stored length as it is, even a
        // negative one.
        return trailer.marked ? trailer.length : std::int32_t(0);
    });
}

void BookFile::readSettings(std::span<char> buffer) const
{
    withOpenFile(m_fileName, [&](ReadFile& file) {
        const std::int64_t size = file.size();
        const Trailer trailer = ReadTrailer(file, size);
        // No block, or an empty one, leaves the buffer untouched and is no error.
        if (!trailer.marked || trailer.length <= 0)
            return;
        seekToBlock(file, trailer, size);
        // The block's bounds are checked before the buffer size; a larger buffer keeps its bytes
        // past the block.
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
        // Allocated only after seekToBlock proved the block lies inside the file, so a corrupt
        // length cannot ask for more than the file holds.
        block.resize(static_cast<std::size_t>(trailer.length));
        file.read(block.data(), trailer.length);
        return block;
    });
}

void appendPayload(const fs::path& file, std::string_view block)
{
    // Work on the real file when given a link to it, so the link stays.
    std::error_code ec;
    // canonical fails for a missing file; the resolved path puts the temporary file beside the
    // real file, and the rename replaces it instead of the link.
    const fs::path target = fs::canonical(file, ec);
    if (ec)
        throw InOutError("Cannot open file " + quoted(file) + ": " + ec.message());
    // Source and target are the same file: it is read in full into the temporary file before
    // commit renames over it. A file that already carries a block keeps it, and the new block and
    // trailer follow; readers see only the last trailer.
    writeWithPayload(target, block, target, permissionsOf(target));
}

void writeBook(const fs::path& viewer, std::string_view settingsBlock, const fs::path& out)
{
    // The book gets the viewer's permissions plus owner execute, so it can be run.
    writeWithPayload(viewer, settingsBlock, out, permissionsOf(viewer) | fs::perms::owner_exec);
}

std::string settingsBlockFromFile(std::string_view bytes, bool fromUtf8, std::vector<std::string>* notes)
{
    // Notes are collected only when the caller passed a list.
    auto note = [&](std::string text) {
        if (notes)
            notes->push_back(std::move(text));
    };

    std::string text(bytes);
    bool hasNonAscii = false;
    const bool utf8 = isValidUtf8(text, hasNonAscii);
    if (fromUtf8) {
        if (text.rfind("\xEF\xBB\xBF", 0) == 0)
            text.erase(0, 3);
        if (!utf8) {
            note("the settings file is not valid UTF-8; its bytes are taken as Windows-1252");
        } else if (hasNonAscii) {
            // The round trip finds characters utf8ToCp1252 could not map: converting back no
            // longer gives the original text.
            const std::string converted = utf8ToCp1252(text);
            if (cp1252ToUtf8(converted) != text)
                note("some characters have no Windows-1252 form and became \"?\"");
            text = converted;
        }
    } else if (utf8 && hasNonAscii) {
        note("the settings file looks like UTF-8; give --utf8 to convert it to Windows-1252");
    }

    // Every line, the last one included, ends with CR LF.
    std::string block;
    block.reserve(text.size() + text.size() / 16 + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A LF without a CR before it gets one: "a\nb" becomes "a\r\nb\r\n". A lone CR is kept as
        // it is, and an empty text gives an empty block.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            block += '\r';
        block += text[i];
    }
    if (!block.empty() && block.back() != '\n' && block.back() != '\r')
        block += "\r\n";
    return block;
}

InstalledPages installPages(const fs::path& pages, const fs::path& book, bool link)
{
    std::error_code ec;
    if (!fs::is_directory(pages, ec))
        throw InOutError("Page folder " + quoted(pages) + " does not exist or is not a folder");
    const fs::path source = fs::canonical(pages, ec);
    if (ec)
        throw InOutError("Cannot open folder " + quoted(pages) + ": " + ec.message());
    // A folder such as the root has no last name to put the copy under.
    if (source.filename().empty())
        throw InOutError("Page folder " + quoted(pages) + " has no name to copy it under");

    fs::path folder = fs::absolute(book, ec).parent_path();
    // weakly_canonical accepts a book file that does not exist yet, resolving only the part that
    // does.
    folder = fs::weakly_canonical(folder, ec);
    if (ec)
        throw InOutError("Cannot find the folder of " + quoted(book) + ": " + ec.message());
    const fs::path destination = folder / source.filename();

    InstalledPages result{destination, false};
    const fs::file_status existing = fs::symlink_status(destination, ec);
    const bool exists = fs::exists(existing);
    // The pages already sit where they would go, reached directly rather than through a link, so
    // nothing is copied.
    if (exists && !fs::is_symlink(existing) && fs::equivalent(source, destination, ec)) {
        result.alreadyInPlace = true;
        return result;
    }
    // Replacing a folder that holds the pages, or copying the pages into
    // themselves, would lose them.
    auto contains = [](const fs::path& outer, const fs::path& inner) {
        auto o = outer.begin();
        auto i = inner.begin();
        for (; o != outer.end(); ++o, ++i) {
            if (i == inner.end() || *o != *i)
                return false;
        }
        return true;
    };
    if (contains(source, destination) || contains(destination, source)) {
        throw InOutError("Cannot put page folder " + quoted(source) + " at " + quoted(destination)
                         + ": one lies inside the other");
    }

    // Build the new copy under a temporary name, then swap it in.
    std::random_device random;
    fs::path temp;
    for (int attempt = 0; attempt < 100 && temp.empty(); ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        const fs::path candidate = folder / fs::path("." + source.filename().string() + suffix);
        if (fs::exists(fs::symlink_status(candidate, ec)))
            continue;
        // With `link` the temporary entry is a link to the source, and nothing is copied into it.
        if (link) {
            fs::create_directory_symlink(source, candidate, ec);
        } else if (!fs::create_directory(candidate, ec) && !ec) {
            continue;
        }
        if (ec)
            throw InOutError("Cannot create " + quoted(candidate) + ": " + ec.message());
        temp = candidate;
    }
    if (temp.empty())
        throw InOutError("Cannot create a temporary folder in " + quoted(folder));

    // A link is removed by itself, never the pages it points to; a copied folder is removed with
    // its content.
    auto dropTemp = [&] {
        std::error_code ignored;
        if (fs::is_symlink(fs::symlink_status(temp, ignored)))
            fs::remove(temp, ignored);
        else
            fs::remove_all(temp, ignored);
    };
    if (!link) {
        fs::copy(source, temp, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) {
            dropTemp();
            throw InOutError("Cannot copy page folder " + quoted(source) + ": " + ec.message());
        }
    }
    // The old destination is removed only once the new copy is complete, so a failed copy leaves
    // it as it was.
    if (exists) {
        // A link is removed as a link; what it points to stays.
        if (fs::is_symlink(existing))
            fs::remove(destination, ec);
        else
            fs::remove_all(destination, ec);
        if (ec) {
            dropTemp();
            throw InOutError("Cannot replace " + quoted(destination) + ": " + ec.message());
        }
    }
    fs::rename(temp, destination, ec);
    if (ec) {
        dropTemp();
        throw InOutError("Cannot rename " + quoted(temp) + " to " + quoted(destination) + ": " + ec.message());
    }
    return result;
}

} // namespace palomith
