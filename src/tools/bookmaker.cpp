/*
 * Makes a book in one step and rewrites the settings block of an existing book. makeBook checks
 * the viewer and the output place, stages the page folder, and writes the book into a temporary
 * file beside `out`. It then commits the pages before renaming the book into place, and rolls the
 * pages back when that rename fails. replaceSettings keeps a book's own program part and rewrites
 * it through a temporary file. The byte layout comes from writeBookInto; the temporary names come
 * from TempFile and StagedPages.
 */
#include "tools/bookmaker.h"

#include "core/bookfile.h"
#include "core/errors.h"
#include "tools/bookwriter.h"
#include "tools/fileio.h"
#include "tools/pages.h"

#include <system_error>

namespace fs = std::filesystem;

namespace palomith {
namespace {

fs::perms permissionsOf(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec)
        throw InOutError("Cannot read the permissions of file " + quoted(path) + ": " + ec.message());
    // Only the permission bits are kept, so callers can add bits such as owner_exec and hand the
    // result to commit.
    return status.permissions() & fs::perms::mask;
}

// `out` may be replaced only when it is a book (an earlier make's).
void requireReplaceableBook(const fs::path& out, const fs::path& viewer)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(out, ec);
    // symlink_status looks at a link itself rather than its target. A link at `out` therefore
    // fails the regular-file test and is refused. A missing `out` leaves nothing to replace.
    if (!fs::exists(status))
        return;
    if (!fs::is_regular_file(status))
        throw InOutError("Refusing to replace " + quoted(out) + ": it is not a book file");
    if (fs::equivalent(out, viewer, ec))
        throw InOutError("The book " + quoted(out) + " would replace the viewer it is made from; choose another --out");
    // A settings size of 0 or less marks a file that holds no settings block, so no earlier make
    // wrote it.
    if (BookFile(out).settingsSize() <= 0) {
        throw InOutError("Refusing to replace " + quoted(out)
                         + ": it is not a book (it holds no settings block), so an earlier make did not write it");
    }
}

} // namespace

BookResult makeBook(const BookRequest& request)
{
    if (request.checkViewer)
        requireViewer(request.viewer);
    // programPart runs before any check of `out`, so a viewer whose trailer does not line up
    // throws before anything is looked at or written.
    const ProgramPart program = programPart(request.viewer);
    requireReplaceableBook(request.out, request.viewer);

    std::error_code ec;
    if (!fs::is_directory(request.pages, ec))
        throw InOutError("Page folder " + quoted(request.pages) + " does not exist or is not a folder");
    // Taking the parent of the absolute path gives the current folder even when `out` is a bare
    // file name.
    const fs::path bookFolder = fs::absolute(request.out, ec).parent_path();
    // An empty pagesName takes the last part of the canonical page folder, so "pages/." still
    // yields the folder's real name. A given name is taken as UTF-8 bytes.
    const fs::path pagesName = request.pagesName.empty() ? fs::canonical(request.pages, ec).filename()
                                                         : fs::path(std::u8string(request.pagesName.begin(), request.pagesName.end()));
    StagedPages pages(request.pages, bookFolder / pagesName, request.link);

    TempFile book(request.out);
    writeBookInto(program, request.settingsBlock, book);
    // The book gets the viewer's permission bits plus owner execute.
    book.commit(permissionsOf(request.viewer) | fs::perms::owner_exec, false);

    // The pages are committed first, so a failed book rename can still undo them with rollBack.
    // finish runs only once both are in place.
    pages.commit();
    try {
        book.renameIntoPlace();
    } catch (...) {
        pages.rollBack();
        throw;
    }
    pages.finish();
    return BookResult{pages.destination(), pages.alreadyInPlace(), program.hadSettings};
}

void replaceSettings(const fs::path& book, const std::string& settingsBlock)
{
    const ProgramPart program = programPart(book);
    if (!program.hadSettings || BookFile(book).settingsSize() <= 0)
        throw InOutError("File " + quoted(book) + " is not a book: it holds no settings block");
    std::error_code ec;
    const fs::path target = fs::canonical(book, ec);
    if (ec)
        throw InOutError("Cannot open file " + quoted(book) + ": " + ec.message());
    TempFile out(target);
    // The canonical target with its measured program size drops the old block, so the new settings
    // replace it rather than stacking on it.
    writeBookInto(ProgramPart{target, program.size, true}, settingsBlock, out);
    out.commit(permissionsOf(target));
}

} // namespace palomith
