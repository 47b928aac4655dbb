/*
 * Tests for StagedPages, which copies a page folder to a destination, or links it there. The
 * constructor checks the paths and prepares the change, but the destination changes only on
 * commit. After commit, finish keeps the new pages and rollBack restores the earlier ones. A
 * marker file, kPagesMarker, in a copy shows the folder may be replaced. An unmarked folder, or a
 * link to some other folder, is refused and left unchanged.
 */
#include "core/errors.h"
#include "tools/pages.h"

#include "testfiles.h"

#include <gtest/gtest.h>

using namespace palomith;
using namespace palomith::testfiles;

namespace {

class Pages : public ::testing::Test {
protected:
    // Every test starts with index.htm and img/a.png in the pages, and an empty dist folder whose
    // "paginas" entry is the destination.
    void SetUp() override
    {
        writeAll(dir / "project" / "paginas" / "index.htm", "<p>index</p>");
        writeAll(dir / "project" / "paginas" / "img" / "a.png", "png");
        fs::create_directories(dir / "dist");
    }
    fs::path pages() const { return dir / "project" / "paginas"; }
    fs::path destination() const { return dir / "dist" / "paginas"; }
    TempDir dir;
};

} // namespace

TEST_F(Pages, CopyCarriesTheMarkerAndReplacesOnlyAMarkedCopy)
{
    {
        // A trailing slash on the source still yields "paginas" inside dist and nothing else.
        StagedPages staged(pages().string() + "/", destination(), false);
        EXPECT_FALSE(fs::exists(destination())); // nothing before commit
        staged.commit();
        staged.finish();
    }
    EXPECT_EQ(readAll(destination() / "img" / "a.png"), "png");
    EXPECT_TRUE(fs::is_regular_file(destination() / kPagesMarker));
    // No staging or backup entry is left in dist after finish.
    EXPECT_EQ(entriesOf(dir / "dist"), std::set<std::string>{"paginas"});

    writeAll(destination() / "stale.htm", "old");
    {
        StagedPages staged(pages(), destination(), false);
        staged.commit();
        staged.finish();
    }
    // A marked copy is replaced whole, so a file only the old copy held is gone.
    EXPECT_FALSE(fs::exists(destination() / "stale.htm"));
    EXPECT_EQ(entriesOf(dir / "dist"), std::set<std::string>{"paginas"});

    // Without the marker the folder is the author's: refused, kept whole.
    fs::remove(destination() / kPagesMarker);
    writeAll(destination() / "thesis.txt", "keep");
    // The snapshot covers the whole temporary folder, so it shows that the refusal changes nothing
    // anywhere.
    const auto before = treeOf(dir.path());
    EXPECT_THROW(StagedPages(pages(), destination(), false), InOutError);
    EXPECT_EQ(treeOf(dir.path()), before);
}

TEST_F(Pages, RollBackPutsTheEarlierCopyBack)
{
    {
        StagedPages first(pages(), destination(), false);
        first.commit();
        first.finish();
    }
    writeAll(destination() / "earlier.htm", "earlier");
    writeAll(pages() / "later.htm", "later");
    const auto before = treeOf(dir / "dist");
    {
        StagedPages second(pages(), destination(), false);
        second.commit();
        EXPECT_TRUE(fs::exists(destination() / "later.htm"));
        // rollBack after commit brings back the earlier copy with earlier.htm and drops later.htm.
        second.rollBack();
    }
    EXPECT_EQ(treeOf(dir / "dist"), before);
}

TEST_F(Pages, LinkIsReplacedWithoutTouchingWhatItPointsTo)
{
    {
        // true asks for a link to the source instead of a copy.
        StagedPages link(pages(), destination(), true);
        link.commit();
        link.finish();
    }
    EXPECT_TRUE(fs::is_symlink(destination()));
    {
        StagedPages copy(pages(), destination(), false);
        copy.commit();
        copy.finish();
    }
    EXPECT_FALSE(fs::is_symlink(destination()));
    // Replacing the link must neither change nor mark the source folder it pointed to.
    EXPECT_EQ(readAll(pages() / "index.htm"), "<p>index</p>");
    EXPECT_FALSE(fs::exists(pages() / kPagesMarker));

    // A link to some other folder is not ours to replace.
    fs::remove_all(destination());
    // This link points at project, not at the pages, so the tool must not replace it.
    fs::create_directory_symlink(dir / "project", destination());
    EXPECT_THROW(StagedPages(pages(), destination(), false), InOutError);
    EXPECT_TRUE(fs::is_symlink(destination()));
}

TEST_F(Pages, FolderAlreadyInPlaceOrNestedIsLeftAlone)
{
    // Source and destination are the same folder; commit then leaves the pages as they are.
    StagedPages inPlace(pages(), dir / "project" / "paginas", false);
    EXPECT_TRUE(inPlace.alreadyInPlace());
    inPlace.commit();
    EXPECT_EQ(readAll(pages() / "img" / "a.png"), "png");

    fs::create_directories(pages() / "img" / "img");
    const struct {
        const char* name;
        fs::path source;
        fs::path destination;
    } cases[] = {
        {"missing folder", dir / "project" / "none", destination()},
        {"destination inside the pages", pages(), pages() / "img" / "paginas"},
        {"destination holds the pages", pages() / "img" / "img", pages() / "img"},
        {"destination in a missing folder", pages(), dir / "nowhere" / "paginas"},
    };
    // Each case fails in the constructor, and the unchanged tree shows that nothing was staged.
    const auto before = treeOf(dir.path());
    for (const auto& c : cases) {
        EXPECT_THROW(StagedPages(c.source, c.destination, false), InOutError) << c.name;
        EXPECT_EQ(treeOf(dir.path()), before) << c.name;
    }
}
