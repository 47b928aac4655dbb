/*
 * Reads whole files and writes new ones without touching the target until the end: TempFile
 * creates a file beside its target under a random hidden name, the caller writes to it, and commit
 * flushes, syncs, sets permissions and renames it over the target. A TempFile destroyed before
 * that rename removes its file. unusedNameBeside picks such names for callers that make folders
 * instead of files.
 */
#include "tools/fileio.h"

#include "core/errors.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace palomith {
namespace {

// The "x" mode makes the open fail when the name already exists, so two writers never share one
// temporary file.
std::FILE* openExclusive(const fs::path& path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wbx");
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

std::string randomSuffix()
{
    static std::random_device random;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
    return suffix;
}

} // namespace

std::string utf8Path(const fs::path& path)
{
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

std::string quoted(const fs::path& path)
{
    return "\"" + utf8Path(path) + "\"";
}

std::string reasonSuffix(int err)
{
    if (err == 0)
        return {};
    return ": " + std::generic_category().message(err);
}

std::string readFileBytes(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw InOutError("Cannot open file " + quoted(path) + ": not an existing file");
    // errno is cleared so that the reason printed belongs to this open and not to an earlier call.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw InOutError("Cannot open file " + quoted(path) + reasonSuffix(errno));
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad())
        throw InOutError("Cannot read file " + quoted(path));
    return bytes;
}

fs::path unusedNameBeside(const fs::path& target)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = folder / fs::path("." + utf8Path(target.filename()) + randomSuffix());
        std::error_code ec;
        // symlink_status makes a dangling link count as a taken name.
        if (!fs::exists(fs::symlink_status(candidate, ec)))
            return candidate;
    }
    throw InOutError("Cannot find a free temporary name beside " + quoted(target));
}

TempFile::TempFile(const fs::path& target)
    : m_target(target)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100 && !m_file; ++attempt) {
        fs::path candidate = folder / fs::path("." + utf8Path(target.filename()) + randomSuffix());
        errno = 0;
        // Only EEXIST leads to another name; any other failure, such as a folder that cannot be
        // written, ends at once with its reason.
        m_file = openExclusive(candidate);
        if (m_file)
            m_path = candidate;
        else if (errno != EEXIST)
            throw InOutError("Cannot write file " + quoted(target) + reasonSuffix(errno));
    }
    if (!m_file)
        throw InOutError("Cannot create a temporary file beside " + quoted(target));
}

TempFile::~TempFile()
{
    // Closes a file that commit never reached, and removes the temporary file unless
    // renameIntoPlace cleared m_path; after commit without rename the finished file is removed too
    // if renameIntoPlace is never called.
    if (m_file)
        std::fclose(m_file);
    if (!m_path.empty()) {
        std::error_code ignored;
        fs::remove(m_path, ignored);
    }
}

void TempFile::write(const void* data, std::size_t size)
{
    errno = 0;
    if (size > 0 && std::fwrite(data, 1, size, m_file) != size)
        throw InOutError("Cannot write file " + quoted(m_path) + reasonSuffix(errno));
}

void TempFile::commit(fs::perms perms, bool rename)
{
    errno = 0;
    bool ok = std::fflush(m_file) == 0;
#ifndef _WIN32
    // fsync puts the bytes on disk before the rename, not only in buffers.
    ok = ok && ::fsync(::fileno(m_file)) == 0;
#endif
    // The errno of a failed flush or sync is kept, since fclose may overwrite it; when only the
    // close fails, its own errno is reported.
    const int err = errno;
    const bool closed = std::fclose(m_file) == 0;
    // Cleared before anything can throw, so the destructor does not close the file a second time.
    m_file = nullptr;
    if (!ok || !closed)
        throw InOutError("Cannot write file " + quoted(m_path) + reasonSuffix(ok ? errno : err));

    std::error_code ec;
    // replace sets exactly perms, whatever the process umask left on the new file.
    fs::permissions(m_path, perms, fs::perm_options::replace, ec);
    if (ec)
        throw InOutError("Cannot set the permissions of file " + quoted(m_path) + ": " + ec.message());
    if (rename)
        renameIntoPlace();
}

void TempFile::renameIntoPlace()
{
    std::error_code ec;
    fs::rename(m_path, m_target, ec);
    if (ec)
        throw InOutError("Cannot replace file " + quoted(m_target) + ": " + ec.message());
    m_path.clear();
}

} // namespace palomith
