/*
 * Puts a book's page folder beside it in two steps: the StagedPages constructor checks source and
 * destination and copies or links the pages under a hidden temporary name, then commit moves any
 * earlier folder aside and renames the new one into place. After commit the caller calls either
 * rollBack, which restores the earlier folder, or finish, which deletes it; the destructor removes
 * a staged folder commit never used. copyPagesTo is a plain copy for extraction, without a marker.
 */
#include "tools/pages.h"

#include "core/errors.h"
#include "tools/fileio.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace palomith {
namespace {

// True when every component of outer matches the start of inner, so equal paths count too:
// /b/pages contains /b/pages and /b/pages/img, but not /b/pages2.
bool contains(const fs::path& outer, const fs::path& inner)
{
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *o != *i)
            return false;
    }
    return true;
}

// A linked page folder is removed as a link, leaving the pages it points to; a real folder goes
// with all it holds. Errors are swallowed so this can run in the destructor and the noexcept
// methods.
void removeEntry(const fs::path& path) noexcept
{
    std::error_code ignored;
    if (fs::is_symlink(fs::symlink_status(path, ignored)))
        fs::remove(path, ignored);
    else
        fs::remove_all(path, ignored);
}

} // namespace

StagedPages::StagedPages(const fs::path& source, const fs::path& destination, bool link)
{
    std::error_code ec;
    if (!fs::is_directory(source, ec))
        throw InOutError("Page folder " + quoted(source) + " does not exist or is not a folder");
    const fs::path from = fs::canonical(source, ec);
    if (ec)
        throw InOutError("Cannot open folder " + quoted(source) + ": " + ec.message());
    // Only the destination's parent is resolved; its last name is kept, so a link standing at the
    // destination is judged as a link and not as the folder it points to.
    const fs::path folder = fs::weakly_canonical(fs::absolute(destination, ec).parent_path(), ec);
    if (ec || !fs::is_directory(folder, ec))
        throw InOutError("The folder of " + quoted(destination) + " does not exist");
    m_destination = folder / destination.filename();

    const fs::file_status existing = fs::symlink_status(m_destination, ec);
    const bool exists = fs::exists(existing);
    // A real folder that is the source itself: nothing is staged and commit does nothing.
    if (exists && !fs::is_symlink(existing) && fs::equivalent(from, m_destination, ec)) {
        m_inPlace = true;
        return;
    }
    // Replacing a folder that holds the pages, or copying the pages into
    // themselves, would lose them.
    if (contains(from, m_destination) || contains(m_destination, from)) {
        throw InOutError("Cannot put page folder " + quoted(from) + " at " + quoted(m_destination)
                         + ": one lies inside the other");
    }
    // An existing entry is replaced only when it is a link to these same pages or a folder holding
    // the marker that copy mode writes.
    if (exists) {
        const bool linkToSource = fs::is_symlink(existing) && fs::equivalent(from, m_destination, ec);
        const bool madeByMake = fs::is_directory(existing) && fs::is_regular_file(m_destination / kPagesMarker, ec);
        if (!linkToSource && !madeByMake) {
            throw InOutError("Refusing to replace " + quoted(m_destination)
                             + ": an earlier make did not create it. Move it away or make the book in another folder");
        }
        m_replaces = true;
    }

    m_staged = unusedNameBeside(m_destination);
    if (link) {
        fs::create_directory_symlink(from, m_staged, ec);
        if (ec) {
            const fs::path staged = m_staged;
            m_staged.clear();
            throw InOutError("Cannot create link " + quoted(staged) + ": " + ec.message());
        }
        // A link carries no marker; a later make recognises it by pointing at the same pages.
        return;
    }
    if (!fs::create_directory(m_staged, ec)) {
        m_staged.clear();
        throw InOutError("Cannot create a folder beside " + quoted(m_destination) + (ec ? ": " + ec.message() : ""));
    }
    fs::copy(from, m_staged, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw InOutError("Cannot copy page folder " + quoted(from) + ": " + ec.message());
    // The marker goes into the copy, never the source, and lets the next make replace this folder.
    std::ofstream marker(m_staged / kPagesMarker, std::ios::binary | std::ios::trunc);
    marker << "This page folder was put here by palomith-book make; the next make of the book replaces it.\n";
    if (!marker.flush())
        throw InOutError("Cannot write " + quoted(m_staged / kPagesMarker));
}

StagedPages::~StagedPages()
{
    if (!m_staged.empty())
        removeEntry(m_staged);
}

void StagedPages::commit()
{
    if (m_inPlace)
        return;
    std::error_code ec;
    if (m_replaces) {
        // The existing entry is moved aside first, since a folder cannot be renamed over a
        // non-empty folder or a link; if the second rename fails, the earlier entry is renamed
        // back.
        m_aside = unusedNameBeside(m_destination);
        fs::rename(m_destination, m_aside, ec);
        if (ec) {
            m_aside.clear();
            throw InOutError("Cannot move " + quoted(m_destination) + " aside: " + ec.message());
        }
    }
    fs::rename(m_staged, m_destination, ec);
    if (ec) {
        if (!m_aside.empty()) {
            std::error_code ignored;
            fs::rename(m_aside, m_destination, ignored);
            m_aside.clear();
        }
        throw InOutError("Cannot rename " + quoted(m_staged) + " to " + quoted(m_destination) + ": " + ec.message());
    }
    m_staged.clear();
    m_committed = true;
}

void StagedPages::rollBack() noexcept
{
    // Before commit nothing at the destination has changed, so there is nothing to undo.
    if (!m_committed)
        return;
    removeEntry(m_destination);
    if (!m_aside.empty()) {
        std::error_code ignored;
        fs::rename(m_aside, m_destination, ignored);
        m_aside.clear();
    }
    m_committed = false;
}

void StagedPages::finish() noexcept
{
    if (!m_aside.empty())
        removeEntry(m_aside);
    m_aside.clear();
}

void copyPagesTo(const fs::path& source, const fs::path& destination)
{
    std::error_code ec;
    if (fs::exists(fs::symlink_status(destination, ec)))
        throw InOutError("Refusing to write over " + quoted(destination) + ", which exists");
    const fs::path staged = unusedNameBeside(destination);
    fs::copy(source, staged, fs::copy_options::recursive, ec);
    // A marker copied from a make-created folder is deleted, so the extracted folder is not one a
    // later make would replace; fs::remove reports no error when there is no marker.
    if (!ec)
        fs::remove(staged / kPagesMarker, ec);
    if (!ec)
        fs::rename(staged, destination, ec);
    if (ec) {
        removeEntry(staged);
        throw InOutError("Cannot copy page folder " + quoted(source) + " to " + quoted(destination) + ": " + ec.message());
    }
}

} // namespace palomith
