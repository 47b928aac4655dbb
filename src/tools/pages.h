#pragma once
// The page folder of a book, put beside the book's executable.

#include <filesystem>

namespace palomith {

struct InstalledPages {
    std::filesystem::path destination;
    bool alreadyInPlace = false; // the folder already lies beside the book
};

// Puts the page folder beside the book executable under the folder's own
// name, replacing an earlier copy of that name: a recursive copy, or with
// `link` a symbolic link to the folder. The copy is made under a temporary
// name first. Throws InOutError when the folder is missing, or when the
// destination lies inside the folder or holds it (replacing it would lose
// the pages).
InstalledPages installPages(const std::filesystem::path& pages, const std::filesystem::path& book,
                            bool link);

} // namespace palomith
