#pragma once
// The page folder of a book, put beside the book's executable.
//
// A folder that `make` puts beside a book carries a marker file; a later make
// replaces a folder of that name only when it carries the marker (or is a
// link to the same pages), so a folder the author keeps there is never lost.

#include <filesystem>
#include <string_view>

namespace palomith {

// The marker file's name inside a page folder that make created.
inline constexpr std::string_view kPagesMarker = ".palomith-book-pages";

// A page folder copied (or linked) under a temporary name beside its
// destination, then swapped in. Nothing at the destination changes before
// commit(); the destructor removes whatever was staged and not kept.
class StagedPages {
public:
    // Checks and stages. Throws InOutError when the folder is missing, when
    // source and destination lie one inside the other, or when the
    // destination holds something that make did not create.
    StagedPages(const std::filesystem::path& source, const std::filesystem::path& destination, bool link);
    ~StagedPages();

    StagedPages(const StagedPages&) = delete;
    StagedPages& operator=(const StagedPages&) = delete;

    // The pages already lie at the destination: nothing to do.
    bool alreadyInPlace() const { return m_inPlace; }
    const std::filesystem::path& destination() const { return m_destination; }

    // Moves an earlier copy aside and the new one into place.
    void commit();
    // After commit(): puts the earlier copy back (the new one is dropped).
    void rollBack() noexcept;
    // After commit(): removes the earlier copy for good.
    void finish() noexcept;

private:
    std::filesystem::path m_destination;
    std::filesystem::path m_staged;
    std::filesystem::path m_aside;
    bool m_inPlace = false;
    bool m_replaces = false;
    bool m_committed = false;
};

// Copies a page folder to a new folder `destination` (which must not exist),
// without a marker: for taking a book apart.
void copyPagesTo(const std::filesystem::path& source, const std::filesystem::path& destination);

} // namespace palomith
