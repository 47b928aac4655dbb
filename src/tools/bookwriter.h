#pragma once
// Writing books: a viewer executable with a settings block and its trailer
// appended (see core/bookfile.h for the format).

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace palomith {

// The part of an executable that is the program: all of it, or, when it ends
// with a settings trailer, what lies before the block. Throws InOutError when
// the trailer does not point at a block that ends right before it, since the
// program part cannot then be told.
struct ProgramPart {
    std::filesystem::path file;
    std::int64_t size = 0;
    bool hadSettings = false; // a settings trailer followed the program
};
ProgramPart programPart(const std::filesystem::path& file);

// Refuses (InOutError, saying what the file is) anything but a viewer: an
// executable (ELF, PE or Mach-O) that carries the book reader's signature and
// links the web engine the viewer shows pages with.
void requireViewer(const std::filesystem::path& file);

// Appends `block` and a trailer pointing at it to an existing file (a link is
// followed). The block's offset is the file's size before appending; a block
// or offset that does not fit a signed 32-bit number throws InOutError.
// The new content is written to a temporary file beside the file and renamed
// into place, so a failure leaves the file as it was.
void appendPayload(const std::filesystem::path& file, std::string_view block);

// Makes a book at `out` (replacing it): the program part of `viewer` (an
// earlier settings block is dropped, never stacked), then the settings block
// and its trailer; executable like the viewer. Written through a temporary
// file beside `out`, so a failed write never leaves a half book.
void writeBook(const std::filesystem::path& viewer, std::string_view settingsBlock,
               const std::filesystem::path& out);

class TempFile;

// The same into an open temporary file, for callers that rename it later.
void writeBookInto(const ProgramPart& program, std::string_view settingsBlock, TempFile& out);

} // namespace palomith
