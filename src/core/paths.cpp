#include "core/paths.h"

#include "core/errors.h"
#include "core/text.h"

#include <system_error>
#include <vector>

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

std::string utf8Name(const std::filesystem::path& p)
{
    const std::u8string u8 = p.filename().u8string();
    return std::string(u8.begin(), u8.end());
}

} // namespace

std::filesystem::path resolveBookPath(const std::filesystem::path& folder, std::string_view relativePath)
{
    namespace fs = std::filesystem;
    fs::path result = folder;
    for (std::string piece : splitOn(replaceAll(relativePath, "/", "\\"), "\\")) {
        if (piece.empty() || piece == ".")
            continue;
        fs::path exact = result / pathFromUtf8(piece);
        std::error_code ec;
        if (piece == ".." || fs::exists(fs::symlink_status(exact, ec))) {
            result = std::move(exact);
            continue;
        }
        fs::path found;
        const std::string wanted = upperAscii(piece);
        for (fs::directory_iterator it(result, ec), end; !ec && it != end; it.increment(ec)) {
            if (upperAscii(utf8Name(it->path())) == wanted) {
                found = it->path();
                break;
            }
        }
        result = found.empty() ? std::move(exact) : std::move(found);
    }
    return result;
}

bool pathExists(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace palomith
