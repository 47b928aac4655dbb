#include "tools/pages.h"

#include "core/errors.h"
#include "tools/fileio.h"

#include <cstdio>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace palomith {

InstalledPages installPages(const fs::path& pages, const fs::path& book, bool link)
{
    std::error_code ec;
    if (!fs::is_directory(pages, ec))
        throw InOutError("Page folder " + quoted(pages) + " does not exist or is not a folder");
    const fs::path source = fs::canonical(pages, ec);
    if (ec)
        throw InOutError("Cannot open folder " + quoted(pages) + ": " + ec.message());
    if (source.filename().empty())
        throw InOutError("Page folder " + quoted(pages) + " has no name to copy it under");

    fs::path folder = fs::absolute(book, ec).parent_path();
    folder = fs::weakly_canonical(folder, ec);
    if (ec)
        throw InOutError("Cannot find the folder of " + quoted(book) + ": " + ec.message());
    const fs::path destination = folder / source.filename();

    InstalledPages result{destination, false};
    const fs::file_status existing = fs::symlink_status(destination, ec);
    const bool exists = fs::exists(existing);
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
