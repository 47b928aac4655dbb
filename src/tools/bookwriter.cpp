#include "tools/bookwriter.h"

#include "core/bookfile.h"
#include "core/errors.h"
#include "tools/fileio.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace palomith {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Writes the first `size` bytes of `source`, then the block and its trailer,
// to `out`.
void writeWithPayload(const fs::path& source, std::int64_t size, std::string_view block, TempFile& out)
{
    if (block.size() > static_cast<std::size_t>(kInt32Max)) {
        throw InOutError("The settings block of " + std::to_string(block.size())
                         + " bytes is too large for a book");
    }
    if (size > kInt32Max) {
        throw InOutError("File " + quoted(source) + " of " + std::to_string(size)
                         + " bytes is too large for a book");
    }
    std::ifstream in(source, std::ios::binary);
    if (!in)
        throw InOutError("Cannot open file " + quoted(source));
    std::vector<char> chunk(1 << 16);
    for (std::int64_t left = size; left > 0;) {
        const std::int64_t n = std::min<std::int64_t>(left, std::int64_t(chunk.size()));
        in.read(chunk.data(), static_cast<std::streamsize>(n));
        if (in.gcount() != n)
            throw InOutError("Cannot read file " + quoted(source));
        out.write(chunk.data(), static_cast<std::size_t>(n));
        left -= n;
    }
    out.write(block.data(), block.size());
    const auto trailer = makeTrailer(static_cast<std::int32_t>(size), static_cast<std::int32_t>(block.size()));
    out.write(trailer.data(), trailer.size());
}

std::int64_t sizeOfRegularFile(const fs::path& path)
{
    std::error_code ec;
    if (!fs::exists(path, ec))
        throw InOutError("Cannot open file " + quoted(path) + ": No such file or directory");
    if (!fs::is_regular_file(path, ec))
        throw InOutError("Cannot copy " + quoted(path) + ": not a regular file");
    const auto size = fs::file_size(path, ec);
    if (ec)
        throw InOutError("Cannot take the size of file " + quoted(path) + ": " + ec.message());
    return static_cast<std::int64_t>(size);
}

fs::perms permissionsOf(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec)
        throw InOutError("Cannot read the permissions of file " + quoted(path) + ": " + ec.message());
    return status.permissions() & fs::perms::mask;
}

} // namespace

void appendPayload(const fs::path& file, std::string_view block)
{
    // Work on the real file when given a link to it, so the link stays.
    std::error_code ec;
    const fs::path target = fs::canonical(file, ec);
    if (ec)
        throw InOutError("Cannot open file " + quoted(file) + ": " + ec.message());
    const std::int64_t size = sizeOfRegularFile(target);
    const fs::perms perms = permissionsOf(target);
    if (size > kInt32Max)
        throw InOutError("File " + quoted(target) + " of " + std::to_string(size) + " bytes is too large for a book");
    TempFile out(target);
    writeWithPayload(target, size, block, out);
    out.commit(perms);
}

void writeBook(const fs::path& viewer, std::string_view settingsBlock, const fs::path& out)
{
    const std::int64_t size = sizeOfRegularFile(viewer);
    const fs::perms perms = permissionsOf(viewer) | fs::perms::owner_exec;
    if (size > kInt32Max)
        throw InOutError("File " + quoted(viewer) + " of " + std::to_string(size) + " bytes is too large for a book");
    TempFile file(out);
    writeWithPayload(viewer, size, settingsBlock, file);
    file.commit(perms);
}

} // namespace palomith
