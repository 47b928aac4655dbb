#pragma once
// File helpers of the authors' tool: messages that name files, whole-file
// reads, and new files written under a temporary name and renamed into place.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace palomith {

// The path in double quotes, as UTF-8.
std::string quoted(const std::filesystem::path& path);

// The path as UTF-8 text.
std::string utf8Path(const std::filesystem::path& path);

// ": reason" for a C library error number, or nothing for 0.
std::string reasonSuffix(int err);

// The whole content of a regular file; throws InOutError naming it.
std::string readFileBytes(const std::filesystem::path& path);

// A name beside `target` that nothing holds yet: ".<name>.<random>.tmp".
std::filesystem::path unusedNameBeside(const std::filesystem::path& target);

// A new file beside `target`, removed again unless commit() renamed it into
// place. Nothing at `target` changes before commit(). commit(perms, false)
// leaves the finished file under its temporary name, for the caller to rename
// with renameIntoPlace() once everything else has been made.
class TempFile {
public:
    explicit TempFile(const std::filesystem::path& target);
    ~TempFile();

    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void write(const void* data, std::size_t size);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }

    // Flushes, closes and gives the file `perms`; then renames it over the
    // target unless `rename` is false.
    void commit(std::filesystem::perms perms, bool rename = true);

    // Renames a file committed without renaming over the target.
    void renameIntoPlace();

    const std::filesystem::path& path() const { return m_path; }
    const std::filesystem::path& target() const { return m_target; }

private:
    std::filesystem::path m_target;
    std::filesystem::path m_path;
    std::FILE* m_file = nullptr;
};

} // namespace palomith
