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

namespace palomith {

inline constexpr std::size_t kTrailerSize = 24;

// The GUID {9FABA105-EDA8-45C3-89F4-369315A947EB} in its binary form.
inline constexpr std::array<unsigned char, 16> kTrailerMarker = {
    0x05, 0xA1, 0xAB, 0x9F, 0xA8, 0xED, 0xC3, 0x45,
    0x89, 0xF4, 0x36, 0x93, 0x15, 0xA9, 0x47, 0xEB,
};

// A text that every program holding the book reader carries in its bytes.
inline constexpr std::string_view kReaderSignature = "Palomith book reader {9FABA105-EDA8-45C3-89F4-369315A947EB}";

// The trailer's 24 bytes for a block at `offset` of `length` bytes.
std::array<unsigned char, kTrailerSize> makeTrailer(std::int32_t offset, std::int32_t length);

// What the last 24 bytes of a file say: whether they begin with the marker,
// and the block's offset and length as stored (either may be anything).
struct SettingsTrailer {
    bool marked = false;
    std::int32_t offset = 0;
    std::int32_t length = 0;
    std::int64_t fileSize = 0;
};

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

    // The trailer as stored; a file of 24 bytes or less has an unmarked one.
    SettingsTrailer trailer() const;

    const std::filesystem::path& fileName() const { return m_fileName; }

private:
    std::filesystem::path m_fileName;
};

} // namespace palomith
