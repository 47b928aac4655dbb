#pragma once
// Page paths. Books store Windows paths as they were on the author's
// machine; only the page's folder name and file name are kept, and those are
// looked for beside the viewer's executable. The rules work on the text with
// backslashes; turning the result into a native path happens last.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace palomith {

// Appends "\" unless the text already ends with it; "" gives "\".
std::string addTrailingBackslash(std::string_view text);

// The last folder name and the file name of a configured page path, joined by
// a backslash: "C:\a\b\index.htm" gives "b\index.htm". Throws
// "List index out of bounds (-1)" for a path with no backslash.
std::string indexRelativePath(std::string_view path);

// The longest book-relative path resolveBookPath takes, in characters.
// Books are made on Windows, where a whole path - drive, folders and file
// name - holds at most 259 characters (MAX_PATH, 260 with its ending NUL),
// so a page of a working book is never reached by a longer relative path.
// The limit leaves four times that for redundant separators and "." pieces,
// and keeps a hostile path from making the lookup work through megabytes.
inline constexpr std::size_t kMaxBookPathLength = 1024;

// A UTF-8 name with every capital of the Latin (ASCII, Latin-1 Supplement,
// Latin Extended-A), Greek and Cyrillic alphabets made its small letter, one
// character for one, as Windows compares file names: "INSTALAÇÃO.HTM" gives
// "instalação.htm". Accents stay; malformed bytes are kept as they are.
std::string smallLetters(std::string_view name);

// Turns a book-relative Windows path ("data\index.htm") into a native path
// below `folder`. Each piece is matched exactly first; when that entry is
// missing, an entry whose name differs only in letter case (smallLetters) is
// taken, as Windows would find it; of several such entries, the first in
// byte order. Empty pieces and "." are skipped; ".." is kept as
// it is. Pieces that match nothing are kept as written, so the result names
// the path even when it does not exist. The relative path is UTF-8; one that
// is longer than kMaxBookPathLength characters throws Error. The work grows
// linearly with the path's length.
std::filesystem::path resolveBookPath(const std::filesystem::path& folder, std::string_view relativePath);

// The existing file that a link inside the book names, found as
// resolveBookPath finds it: `relativePath` is UTF-8, with '/' or '\'
// separators. Nothing when the path leaves the folder (".." above it, or a
// symbolic link to somewhere outside), is too long, or names no regular file.
std::optional<std::filesystem::path> findBookFile(const std::filesystem::path& folder, std::string_view relativePath);

// True when the path names an existing entry, file or folder alike.
bool pathExists(const std::filesystem::path& path);

// A UTF-8 text as a filesystem path, on every platform.
std::filesystem::path pathFromUtf8(std::string_view text);

} // namespace palomith
