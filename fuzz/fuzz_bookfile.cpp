// A book file of arbitrary bytes: its trailer, the settings block it points
// at, and the settings lines of that block.

#include "core/errors.h"
#include "core/bookfile.h"
#include "core/settings.h"
#include "support.h"

#include <cstring>
#include <fstream>
#include <vector>

using namespace palomith;
using namespace palomith::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Static, so the folder is made once per process; each input then rewrites the same file from
    // the start.
    static const ScratchFolder scratch("bookfile");
    static const std::filesystem::path file = scratch.path() / "book.exe";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        require(out.good(), "the book file is written");
    }

    const BookFile book(file);
    try {
        const std::int32_t length = book.settingsSize();
        require(book.hasSettings() == (length > 0), "hasSettings() is settingsSize() > 0");
        // A file shorter than the trailer cannot hold one to read a length from.
        if (size < kTrailerSize)
            require(length == 0, "a file shorter than a trailer has no settings");

        const std::string block = book.readSettingsBlock();
        // A zero or negative stored length gives an empty block.
        require(block.size() == (length > 0 ? static_cast<std::size_t>(length) : 0), "the block has the stored length");
        require(block.size() <= size, "the block lies inside the file");

        if (length > 0) {
            std::vector<char> buffer(block.size());
            // The second reader fills a caller-sized buffer and must match the string reader byte
            // for byte.
            book.readSettings(buffer);
            require(std::memcmp(buffer.data(), block.data(), block.size()) == 0, "both readers give the same block");
        }

        const SettingsText settings(block);
        for (int n = 0; n < settings.count(); ++n)
            require(settings.line(n).find_first_of("\r\n") == std::string::npos, "a line holds no line break");
        // Each line may gain at most a two-byte line end in the menu file, hence the allowance of
        // two bytes per line.
        require(settings.toBytes().size() <= block.size() + 2 * static_cast<std::size_t>(settings.count()),
                "the menu file is no larger than the block with its line ends");
    } catch (const InOutError&) {
        // A corrupt trailer or block: the viewer shows the message.
    }
    return 0;
}
