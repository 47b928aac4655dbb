#include "core/paths.h"

#include "core/errors.h"
#include "core/text.h"
#include "core/textfold.h"

#include <algorithm>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace palomith {

std::string addTrailingBackslash(std::string_view text)
{
    std::string out(text);
    if (out.empty() || out.back() != '\\')
        out += '\\';
    return out;
}

std::string indexRelativePath(std::string_view path)
{
    std::vector<std::string> pieces = splitOn(path, "\\");
    if (!pieces.empty() && pieces.back().empty())
        pieces.pop_back(); // the text after the last backslash counts only when not empty
    const long long second = static_cast<long long>(pieces.size()) - 2;
    if (second < 0)
        throw listIndexError(second);

    const auto nameStart = path.find_last_of("\\:");
    const std::string_view name = nameStart == std::string_view::npos ? path : path.substr(nameStart + 1);
    return addTrailingBackslash(pieces[static_cast<std::size_t>(second)]) + std::string(name);
}

std::filesystem::path pathFromUtf8(std::string_view text)
{
    std::u8string u8(text.begin(), text.end());
    return std::filesystem::path(u8);
}

namespace {

// The small letter of a capital in the alphabets books are written in:
// Latin (ASCII, Latin-1 Supplement, Latin Extended-A), Greek and Cyrillic.
// Anything else is its own small letter.
char32_t smallLetter(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    if (c < 0xC0)
        return c;
    if (c <= 0xDE)
        return c == 0xD7 ? c : c + 0x20; // U+00D7 is the multiplication sign
    if (c >= 0x100 && c <= 0x137)
        return c == 0x130 ? U'i' : c | 1; // capitals on even code points; U+0130 is "İ"
    if (c >= 0x139 && c <= 0x148)
        return (c & 1) ? c + 1 : c; // capitals on odd code points
    if (c >= 0x14A && c <= 0x177)
        return c | 1;
    if (c == 0x178)
        return 0xFF; // "Ÿ"
    if (c >= 0x179 && c <= 0x17E)
        return (c & 1) ? c + 1 : c;
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return c + 0x25;
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return c + 0x3F;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    return c;
}

} // namespace

std::string smallLetters(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        const std::size_t start = pos;
        const char32_t c = nextCodePoint(name, pos);
        if (c == 0xFFFD && !(pos - start == 3 && name.compare(start, 3, "\xEF\xBF\xBD") == 0))
            out.append(name.substr(start, pos - start)); // malformed bytes are kept as they are
        else
            appendUtf8(out, smallLetter(c));
    }
    return out;
}

namespace {

namespace fs = std::filesystem;

// Characters of a UTF-8 text: every byte but the continuation bytes.
std::size_t utf8Length(std::string_view text)
{
    std::size_t n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

Error pathTooLongError(std::string_view relativePath)
{
    // Show the start of the path, cut at a character boundary.
    std::size_t cut = std::min<std::size_t>(relativePath.size(), 80);
    while (cut > 0 && cut < relativePath.size() && (static_cast<unsigned char>(relativePath[cut]) & 0xC0) == 0x80)
        --cut;
    return Error("The page path \"" + std::string(relativePath.substr(0, cut)) + "...\" is too long: it has "
                 + std::to_string(utf8Length(relativePath)) + " characters, and a book's page paths have at most "
                 + std::to_string(kMaxBookPathLength) + ".");
}

#ifndef _WIN32

// The walk holds one open handle on the folder reached so far and looks up
// each piece relative to it, so every step costs the same whatever the depth;
// looking each piece up by its whole path would make the system walk the
// path again at every step.
#if defined(O_PATH)
constexpr int kWalkFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH)
constexpr int kWalkFlags = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kWalkFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

class FolderHandle {
public:
    explicit FolderHandle(int fd) : m_fd(fd) {}
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle() { reset(-1); }

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

bool entryExists(int folder, const std::string& name)
{
    if (name.find('\0') != std::string::npos)
        return false; // no entry has a NUL in its name
    struct stat info;
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Of the entries of the folder whose name in small letters is `wanted`, the
// first in byte order, so that the same one is taken every time whatever
// order the folder lists them in; empty when there is none.
std::string entryNamedNoCase(int folder, const std::string& wanted)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return {};
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return {};
    }
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && (found.empty() || name < found) && smallLetters(name) == wanted)
            found = name;
    }
    ::closedir(dir);
    return found;
}

fs::path resolveBelow(const fs::path& folder, const std::vector<std::string>& pieces)
{
    std::string result = folder.native();
    FolderHandle current(::open(result.empty() ? "." : result.c_str(), kWalkFlags));
    for (const std::string& piece : pieces) {
        if (piece.empty() || piece == ".")
            continue;
        std::string name = piece;
        // Below a piece that is missing or is no folder nothing exists: the
        // rest is kept as written.
        if (current.isOpen()) {
            bool exists = piece == ".." || entryExists(current.fd(), piece);
            if (!exists) {
                std::string found = entryNamedNoCase(current.fd(), smallLetters(piece));
                exists = !found.empty();
                if (exists)
                    name = std::move(found);
            }
            current.reset(exists ? ::openat(current.fd(), name.c_str(), kWalkFlags) : -1);
        }
        if (!result.empty() && result.back() != '/')
            result += '/';
        result += name;
    }
    return fs::path(std::move(result));
}

#else

std::string utf8Name(const fs::path& p)
{
    const std::u8string u8 = p.filename().u8string();
    return std::string(u8.begin(), u8.end());
}

fs::path resolveBelow(const fs::path& folder, const std::vector<std::string>& pieces)
{
    fs::path result = folder;
    bool reachable = true; // below a missing piece or a file nothing exists
    for (const std::string& piece : pieces) {
        if (piece.empty() || piece == ".")
            continue;
        fs::path exact = result / pathFromUtf8(piece);
        std::error_code ec;
        if (!reachable || piece == ".." || fs::exists(fs::symlink_status(exact, ec))) {
            reachable = reachable && fs::is_directory(exact, ec);
            result = std::move(exact);
            continue;
        }
        fs::path found;
        std::string foundName;
        const std::string wanted = smallLetters(piece);
        for (fs::directory_iterator it(result, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = utf8Name(it->path());
            if ((found.empty() || name < foundName) && smallLetters(name) == wanted) {
                found = it->path();
                foundName = name;
            }
        }
        reachable = !found.empty() && fs::is_directory(found, ec);
        result = found.empty() ? std::move(exact) : std::move(found);
    }
    return result;
}

#endif

} // namespace

std::filesystem::path resolveBookPath(const std::filesystem::path& folder, std::string_view relativePath)
{
    if (utf8Length(relativePath) > kMaxBookPathLength)
        throw pathTooLongError(relativePath);
    return resolveBelow(folder, splitOn(replaceAll(relativePath, "/", "\\"), "\\"));
}

std::optional<std::filesystem::path> findBookFile(const std::filesystem::path& folder, std::string_view relativePath)
{
    if (utf8Length(relativePath) > kMaxBookPathLength)
        return std::nullopt;
    // ".." is settled on the text, so that it cannot climb above the folder.
    std::vector<std::string> kept;
    for (std::string& piece : splitOn(replaceAll(relativePath, "/", "\\"), "\\")) {
        if (piece.empty() || piece == ".")
            continue;
        if (piece == "..") {
            if (kept.empty())
                return std::nullopt;
            kept.pop_back();
            continue;
        }
        kept.push_back(std::move(piece));
    }
    if (kept.empty())
        return std::nullopt;
    const fs::path found = resolveBelow(folder, kept);
    std::error_code ec;
    if (!fs::is_regular_file(found, ec))
        return std::nullopt;
    // A symbolic link on the way may lead out of the folder.
    const fs::path realFolder = fs::canonical(folder, ec);
    if (ec)
        return std::nullopt;
    const fs::path realFile = fs::canonical(found, ec);
    if (ec)
        return std::nullopt;
    if (std::mismatch(realFolder.begin(), realFolder.end(), realFile.begin(), realFile.end()).first != realFolder.end())
        return std::nullopt;
    return found;
}

bool pathExists(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace palomith
