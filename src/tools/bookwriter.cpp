/*
 * Reads and writes the book layout: a program part, then a settings block, then a trailer built by
 * makeTrailer. programPart measures a file, and when BookFile reports a marked trailer it checks
 * that the block ends exactly where the trailer starts; the program part then ends at the block's
 * offset. writeBookInto copies that many program bytes in 64 KiB chunks into a TempFile and
 * appends the block and trailer. appendPayload and writeBook wrap it with size checks, permissions
 * and the commit. requireViewer inspects only the program part's bytes.
 */
#include "tools/bookwriter.h"

#include "core/bookfile.h"
#include "core/errors.h"
#include "tools/fileio.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace palomith {
namespace {

// The trailer holds the offset and length as signed 32-bit numbers, so both sizes are held to this
// bound before the narrowing casts when the trailer is made.
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

std::int64_t sizeOfRegularFile(const fs::path& path)
{
    std::error_code ec;
    // The existence test comes first, so a missing file gets its own message instead of the
    // generic not-regular one.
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
    // The file type bits are masked off, leaving permissions that can be combined and passed on.
    return status.permissions() & fs::perms::mask;
}

enum class ExecutableKind { None, Elf, Pe, MachO };

ExecutableKind executableKind(std::string_view head)
{
    // A head shorter than a magic gives a shorter substr, which cannot compare equal, so short
    // files come out as None.
    auto starts = [&](std::string_view magic) { return head.substr(0, magic.size()) == magic; };
    if (starts("\x7F" "ELF"))
        return ExecutableKind::Elf;
    if (starts("MZ"))
        return ExecutableKind::Pe;
    // The Mach-O magic forms that are accepted, each given an explicit length of 4 so every view
    // holds exactly four bytes.
    static constexpr std::array<std::string_view, 5> kMachO = {
        std::string_view("\xFE\xED\xFA\xCE", 4), std::string_view("\xCE\xFA\xED\xFE", 4),
        std::string_view("\xFE\xED\xFA\xCF", 4), std::string_view("\xCF\xFA\xED\xFE", 4),
        std::string_view("\xCA\xFE\xBA\xBE", 4)};
    for (std::string_view magic : kMachO) {
        if (starts(magic))
            return ExecutableKind::MachO;
    }
    return ExecutableKind::None;
}

} // namespace

ProgramPart programPart(const fs::path& file)
{
    // Without a trailer the whole file is the program and hadSettings stays false.
    ProgramPart part{file, sizeOfRegularFile(file), false};
    const SettingsTrailer trailer = BookFile(file).trailer();
    if (!trailer.marked)
        return part;
    // With file size F, the trailer starts at F minus kTrailerSize. A block at offset 800 with
    // length 100 passes only when that start is 900.
    const std::int64_t trailerStart = trailer.fileSize - static_cast<std::int64_t>(kTrailerSize);
    // A negative recorded length counts as 0, so such a trailer passes only when its offset itself
    // equals the trailer's start.
    const std::int64_t length = std::max<std::int32_t>(trailer.length, 0);
    if (trailer.offset < 0 || std::int64_t(trailer.offset) + length != trailerStart) {
        throw InOutError("File " + quoted(file) + " ends with a settings trailer whose block (at "
                         + std::to_string(trailer.offset) + ", " + std::to_string(trailer.length)
                         + " bytes) does not end right before it; its program part cannot be told");
    }
    // The program ends where the block starts; the block and trailer after it are what a new book
    // drops.
    part.size = trailer.offset;
    part.hadSettings = true;
    return part;
}

void requireViewer(const fs::path& file)
{
    const ProgramPart part = programPart(file);
    // Only the program part is searched, so text inside an appended settings block never counts
    // toward the checks below.
    const std::string bytes = readFileBytes(file).substr(0, static_cast<std::size_t>(part.size));
    const ExecutableKind kind = executableKind(bytes);
    if (kind == ExecutableKind::None) {
        throw InOutError("The viewer " + quoted(file)
                         + " is not an executable program (ELF, PE or Mach-O); give the Palomith viewer (palomith_runtime)");
    }
    // Both the reader signature and the bytes "WebEngine" must appear somewhere in the program
    // part; either one missing refuses the file.
    if (bytes.find(kReaderSignature) == std::string::npos || bytes.find("WebEngine") == std::string::npos) {
        throw InOutError("The viewer " + quoted(file)
                         + " is an executable, but not the Palomith viewer: it holds no book reader with a web view; give palomith_runtime");
    }
}

void writeBookInto(const ProgramPart& program, std::string_view block, TempFile& out)
{
    // Both limits are checked before any byte reaches `out`, so the int32 casts for the trailer
    // below keep their values.
    if (block.size() > static_cast<std::size_t>(kInt32Max)) {
        throw InOutError("The settings block of " + std::to_string(block.size())
                         + " bytes is too large for a book");
    }
    if (program.size > kInt32Max) {
        throw InOutError("File " + quoted(program.file) + " of " + std::to_string(program.size)
                         + " bytes is too large for a book");
    }
    std::ifstream in(program.file, std::ios::binary);
    if (!in)
        throw InOutError("Cannot open file " + quoted(program.file));
    std::vector<char> chunk(1 << 16);
    // Exactly program.size bytes are copied. A short read, from a file shorter than measured,
    // throws instead of writing a partial program.
    for (std::int64_t left = program.size; left > 0;) {
        const std::int64_t n = std::min<std::int64_t>(left, std::int64_t(chunk.size()));
        in.read(chunk.data(), static_cast<std::streamsize>(n));
        if (in.gcount() != n)
            throw InOutError("Cannot read file " + quoted(program.file));
        out.write(chunk.data(), static_cast<std::size_t>(n));
        left -= n;
    }
    out.write(block.data(), block.size());
    // The block's offset equals the program size, because the block is written right after the
    // program.
    const auto trailer = makeTrailer(static_cast<std::int32_t>(program.size), static_cast<std::int32_t>(block.size()));
    out.write(trailer.data(), trailer.size());
}

void appendPayload(const fs::path& file, std::string_view block)
{
    // Work on the real file when given a link to it, so the link stays.
    std::error_code ec;
    // The canonical path resolves links, so the temporary file sits beside the real file and the
    // rename replaces that file, not the link.
    const fs::path target = fs::canonical(file, ec);
    if (ec)
        throw InOutError("Cannot open file " + quoted(file) + ": " + ec.message());
    // The whole file counts as the program here, trailer or not, so any block already in it stays
    // in front of the new one.
    const ProgramPart whole{target, sizeOfRegularFile(target), false};
    const fs::perms perms = permissionsOf(target);
    if (whole.size > kInt32Max)
        throw InOutError("File " + quoted(target) + " of " + std::to_string(whole.size) + " bytes is too large for a book");
    TempFile out(target);
    writeBookInto(whole, block, out);
    // The file's own permissions are passed on, so the rewritten file keeps the mode the original
    // had.
    out.commit(perms);
}

void writeBook(const fs::path& viewer, std::string_view settingsBlock, const fs::path& out)
{
    const ProgramPart program = programPart(viewer);
    // Owner execute is added so the book can be run even when the viewer's mode lacks that bit.
    const fs::perms perms = permissionsOf(viewer) | fs::perms::owner_exec;
    if (program.size > kInt32Max)
        throw InOutError("File " + quoted(viewer) + " of " + std::to_string(program.size) + " bytes is too large for a book");
    TempFile file(out);
    writeBookInto(program, settingsBlock, file);
    file.commit(perms);
}

} // namespace palomith
