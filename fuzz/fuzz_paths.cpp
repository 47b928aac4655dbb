// Page paths: the index page path of the settings cut to its folder and file
// name, then looked up below a small book folder with folders, files and
// links, as the viewer does for the home page and for LOADHTML.

#include "core/cp1252.h"
#include "core/errors.h"
#include "core/paths.h"
#include "support.h"

#include <fstream>

using namespace palomith;
using namespace palomith::fuzz;

namespace {

const std::filesystem::path& bookFolder()
{
    namespace fs = std::filesystem;
    static const ScratchFolder scratch("paths");
    static const bool made = [] {
        const fs::path& root = scratch.path();
        fs::create_directories(root / "Data" / "Sub");
        std::ofstream(root / "Data" / "Index.HTM") << "x";
        std::ofstream(root / "Data" / "Sub" / "p\xc3\xa1gina.htm") << "x";
        fs::create_directory_symlink(".", root / "Self");
        fs::create_symlink("missing", root / "Gone");
        return true;
    }();
    static_cast<void>(made);
    return scratch.path();
}

void resolve(std::string_view relative)
{
    const std::filesystem::path& folder = bookFolder();
    try {
        const std::filesystem::path resolved = resolveBookPath(folder, relative);
        require(resolved.native().starts_with(folder.native()), "the result starts with the book folder");
    } catch (const Error&) {
        require(relative.size() > kMaxBookPathLength, "only a path beyond the limit is refused");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = asText(data, size);
    try {
        const std::string relative = indexRelativePath(text);
        require(relative.find('\\') != std::string::npos, "the folder and the file name are joined by a backslash");
        resolve(cp1252ToUtf8(relative));
    } catch (const IndexError&) {
        // The settings' index page path has no folder.
    }
    resolve(text);
    return 0;
}
