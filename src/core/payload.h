#pragma once
// The book format: a viewer executable with a settings block and a 24-byte
// trailer appended to it.
//
//   [ viewer executable ][ settings block ][ trailer: marker(16) offset(4) length(4) ]
//
// Offset and length are signed 32-bit little-endian numbers. The reader relies
// on those two numbers only; it never assumes the block sits before the trailer.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace palomith {

inline constexpr std::size_t kTrailerSize = 24;

// The GUID {9FABA105-EDA8-45C3-89F4-369315A947EB} in its binary form.
inline constexpr std::array<unsigned char, 16> kPayloadMarker = {
    0x05, 0xA1, 0xAB, 0x9F, 0xA8, 0xED, 0xC3, 0x45,
    0x89, 0xF4, 0x36, 0x93, 0x15, 0xA9, 0x47, 0xEB,
};

// The trailer's 24 bytes for a block at `offset` of `length` bytes.
std::array<unsigned char, kTrailerSize> makeTrailer(std::int32_t offset, std::int32_t length);

// Reads the settings block of a book file. Every operation opens the file
// (read only, existing files only, shared with writers so the running
// executable can be read) and closes it again; the object holds no open file.
// Every failed file step throws InOutError with a readable message.
class BookFile {
public:
    explicit BookFile(std::filesystem::path fileName);

    // settingsSize() > 0.
    bool hasSettings() const;

    // The stored block length when the trailer's marker matches (it may be 0
    // or negative), else 0.
    std::int32_t settingsSize() const;

    // Fills `buffer` with the block; writes nothing when there is no block.
    // Offset and length are checked against the file's size before anything
    // is read: a block that does not lie inside the file throws InOutError,
    // as does a buffer smaller than the block.
    void readSettings(std::span<char> buffer) const;

    // The block as a text, or empty when there is none. The length is checked
    // against the file's size before the text is made, so a corrupt trailer
    // never makes this allocate more than the file holds.
    std::string readSettingsBlock() const;

    const std::filesystem::path& fileName() const { return m_fileName; }

private:
    std::filesystem::path m_fileName;
};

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

// An author's settings file as a settings block. The bytes are Windows-1252
// text; with `fromUtf8`, a file that is valid UTF-8 is converted to
// Windows-1252 first (a leading byte-order mark is dropped). Lone LF line ends
// become CR LF and a last line without a line end gets one. Anything an author
// should know (characters that became "?", a file that looks like UTF-8 but
// is taken as Windows-1252) is added to `notes`.
std::string settingsBlockFromFile(std::string_view bytes, bool fromUtf8,
                                  std::vector<std::string>* notes = nullptr);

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
