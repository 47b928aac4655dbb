#pragma once
// Making a book as one step: the book file and its page folder are written
// under temporary names and renamed into place at the end, so a make that
// fails leaves nothing new behind and changes nothing that was there.

#include <filesystem>
#include <string>

namespace palomith {

struct BookRequest {
    std::filesystem::path viewer;   // a viewer, possibly holding settings of its own
    std::string settingsBlock;      // Windows-1252, CR LF lines
    std::filesystem::path pages;    // the page folder
    std::string pagesName;          // its name beside the book; empty: the folder's own name
    std::filesystem::path out;      // the book file
    bool link = false;              // link the pages instead of copying them
    bool checkViewer = true;        // refuse anything but a viewer
};

struct BookResult {
    std::filesystem::path pagesDestination;
    bool pagesInPlace = false;
    bool viewerHadSettings = false; // an earlier settings block of the viewer was dropped
};

// Throws InOutError, with nothing changed, when the viewer is no viewer,
// when `out` is something other than a book, or when the page folder's place
// holds something an earlier make did not create.
BookResult makeBook(const BookRequest& request);

// Replaces the settings block of a built book in place (temporary file and
// rename: never a half-written book). Throws InOutError when `book` holds no
// settings block.
void replaceSettings(const std::filesystem::path& book, const std::string& settingsBlock);

} // namespace palomith
