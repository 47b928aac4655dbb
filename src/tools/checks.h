#pragma once
// What `palomith-book check` (and every `make`, `update` and `convert`)
// finds wrong in a book's settings and pages, before a reader meets it.
//
// Settings: the number of lines, every line the viewer converts (booleans,
// integers, colours, the caption font, the two choices), the index and
// alternate Home paths, the menu definition, and every action text (the
// start-up actions and the menu's actions). Pages: the index page, the pages
// that LOADHTML opens, and in every HTML page the href and src addresses:
// command links ("ACTION:") are checked as action texts, other links must
// name a file that exists with that exact letter case.

#include "tools/diagnostics.h"
#include "tools/settingsformat.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace palomith {

struct PageFolder {
    // Where the pages are now.
    std::filesystem::path folder;
    // The name they bear beside the book (the folder's own name for make).
    std::string name;
};

// Checks the settings; with `pages`, also that the pages the settings name
// exist there, and the pages themselves.
Diagnostics checkBook(const SettingsSource& settings, const std::optional<PageFolder>& pages);

// The page folder that a built book's viewer finds beside it: the folder
// named by index_path's last folder, letter case ignored; nullopt when
// index_path names none or no such folder exists.
std::optional<PageFolder> pagesBesideBook(const std::filesystem::path& book, const SettingsSource& settings);

// For tests: the argument rules this checker knows for a command word.
bool knowsCommandWord(std::string_view upperWord);

} // namespace palomith
