#pragma once
// Writing books: a viewer executable with a settings block and its trailer
// appended (see core/bookfile.h for the format).

#include <filesystem>
#include <string_view>

namespace palomith {

// Appends `block` and a trailer pointing at it to an existing file (a link is
// followed). The block's offset is the file's size before appending; a block
// or offset that does not fit a signed 32-bit number throws InOutError.
// The new content is written to a temporary file beside the file and renamed
// into place, so a failure leaves the file as it was.
void appendPayload(const std::filesystem::path& file, std::string_view block);

// Makes a book: copies the viewer executable to `out` (replacing it), keeps
// it executable, and appends the settings block and trailer. Written through a
// temporary file beside `out` as appendPayload is, so a failed write never
// leaves a half book.
void writeBook(const std::filesystem::path& viewer, std::string_view settingsBlock,
               const std::filesystem::path& out);

} // namespace palomith
