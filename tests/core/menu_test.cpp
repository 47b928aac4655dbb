/*
 * Checks buildMenuModel, which reads a menu definition out of a Profile parsed from a settings
 * text, and the MenuBar tree it returns. menuFile wraps a definition in a full settings text, and
 * exampleBar builds the two-menu bar that most tests start from. The tests cover node captions,
 * names and actions, item splitting by captionList, lookup by an index path with its two error
 * messages, removal, and editing nodes in place.
 */
#include "core/errors.h"
#include "core/menu.h"
#include "core/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace palomith;

namespace {

using Captions = std::vector<std::string>;

// A settings text as the builder writes it: 99 numbered lines (some of which
// look like profile entries) followed by the menu definition.
std::string menuFile(const std::vector<std::string>& definition)
{
    // The numbered lines come before the definition, and two of them hold '=' signs, so profile
    // parsing meets lines that look like entries ahead of the first section.
    std::vector<std::string> lines(line::kNumberedLines, "0");
    lines[line::title] = "Title=with an equals sign";
    lines[line::startup_actions] = "MESSAGE \"a\"==\"b=c\"";
    lines.insert(lines.end(), definition.begin(), definition.end());
    return SettingsText(std::move(lines)).toBytes();
}

// GERAL names the top menus, and MENU lists each menu's captions joined by -@-. A SUBMENUS key
// such as ITENS-|0.1| gives the children of item 1 of menu 0, and ACOES maps node names to action
// text. The run ---@- yields the caption -, which is the third item of menu 0.
const std::vector<std::string> kExampleDefinition = {
    "[GERAL]",
    "MENU_0=&Book",
    "MENU_1=&Help",
    "[MENU]",
    "ITENS_0=Start page-@-Go to-@---@-Print-@-Close",
    "ITENS_1=About",
    "[SUBMENUS]",
    "ITENS-|0.1|=Previous page-@-Next page",
    "[ACOES]",
    "MENUx0_0=WEBHOME()",
    "MENUx0_1_0=WEBBACK()",
    "MENUx0_1_1=WEBNEXT()",
    "MENUx0_3=WEBPRINTPAGE()",
    "MENUx0_4=APPLICATIONEXIT()",
    "MENUx1_0=SHOWSTATUSBAR()-@-SHOWFORMABOUT()",
};

// Builds a fresh bar on each call, so tests that remove or edit nodes do not affect one another.
MenuBar exampleBar()
{
    return buildMenuModel(Profile(menuFile(kExampleDefinition)));
}

struct Expected {
    std::vector<int> position;
    const char* caption;
    const char* name;
    bool hasAction;
    std::size_t children;
};

// Top menus have an empty name and no action, and item names are MENUx followed by the index path
// joined with underscores. Go to has no ACOES key, so it has no action even though its children
// do.
TEST(MenuModel, BuildsTheExampleBar)
{
    const MenuBar bar = exampleBar();
    ASSERT_EQ(bar.menus().size(), 2u);
    const std::vector<Expected> expected = {
        {{0}, "&Book", "", false, 5},
        {{0, 0}, "Start page", "MENUx0_0", true, 0},
        {{0, 1}, "Go to", "MENUx0_1", false, 2},
        {{0, 1, 0}, "Previous page", "MENUx0_1_0", true, 0},
        {{0, 1, 1}, "Next page", "MENUx0_1_1", true, 0},
        {{0, 2}, "-", "MENUx0_2", false, 0},
        {{0, 3}, "Print", "MENUx0_3", true, 0},
        {{0, 4}, "Close", "MENUx0_4", true, 0},
        {{1}, "&Help", "", false, 1},
        {{1, 0}, "About", "MENUx1_0", true, 0},
    };
    for (const Expected& e : expected) {
        const MenuNode& node = bar.at(e.position);
        SCOPED_TRACE(e.name);
        EXPECT_EQ(node.caption, e.caption);
        EXPECT_EQ(node.name, e.name);
        EXPECT_EQ(node.hasAction, e.hasAction);
        EXPECT_EQ(node.children.size(), e.children);
        EXPECT_TRUE(node.enabled);
    }
    const Profile profile(menuFile(kExampleDefinition));
    EXPECT_EQ(menuAction(profile, "MENUx1_0"), "SHOWSTATUSBAR()-@-SHOWFORMABOUT()");
    // menuAction gives the raw value unsplit, and the empty text when the key is absent.
    EXPECT_EQ(menuAction(profile, "MENUx0_2"), "");
}

struct CaptionCase {
    const char* value;
    Captions expected;
};

class CaptionListing : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionListing, CutsAtTheSeparator)
{
    EXPECT_EQ(captionList(GetParam().value), GetParam().expected);
}

// A separator at the end adds no caption, yet -@- alone gives one empty caption and -@--@- gives
// two, so only a final empty piece is dropped. Blanks are kept, and -@@- is not a separator.
INSTANTIATE_TEST_SUITE_P(Values, CaptionListing, ::testing::Values(
    CaptionCase{"A-@--@-B", {"A", "", "B"}},
    CaptionCase{"A-@-B-@-", {"A", "B"}},
    CaptionCase{"-@-A", {"", "A"}},
    CaptionCase{"-@-", {""}},
    CaptionCase{"-@--@-", {"", ""}},
    CaptionCase{"", {}},
    CaptionCase{" A -@- B ", {" A ", " B "}},
    CaptionCase{"A-@@-B-@-C", {"A-@@-B", "C"}},
    CaptionCase{"---@-x", {"--", "x"}}));

// Every key in GERAL adds a menu, not only MENU_n keys. A MENU_n key puts its caption at index n
// whatever the key order, and a menu without one keeps an empty caption.
TEST(MenuModel, EveryKeyOfGeralAddsAMenu)
{
    auto build = [](std::vector<std::string> geral) {
        std::vector<std::string> def = {"[GERAL]"};
        def.insert(def.end(), geral.begin(), geral.end());
        def.insert(def.end(), {"[MENU]", "ITENS_2=Third-@-Items"});
        return buildMenuModel(Profile(menuFile(def)));
    };
    const MenuBar bar = build({"MENU_0=One", "MENU_1=Two", "Anything=else"});
    ASSERT_EQ(bar.menus().size(), 3u);
    EXPECT_EQ(bar.menus()[2].caption, "");
    ASSERT_EQ(bar.menus()[2].children.size(), 2u);
    EXPECT_EQ(bar.menus()[2].children[1].name, "MENUx2_1");
    EXPECT_FALSE(bar.menus()[0].everHadChildren);

    const MenuBar named = build({"other=x", "MENU_2=Named", "MENU_0=One"});
    ASSERT_EQ(named.menus().size(), 3u);
    EXPECT_EQ(named.menus()[0].caption, "One");
    EXPECT_EQ(named.menus()[1].caption, "");
    EXPECT_EQ(named.menus()[2].caption, "Named");
}

// Section and key names match in any letter case. An action of only blanks or an empty quoted pair
// counts as none, while a quoted blank counts as an action.
TEST(MenuModel, SmallLetterNamesAndBlankActions)
{
    const MenuBar bar = buildMenuModel(Profile(menuFile({
        "[geral]",
        "menu_0=File",
        "[menu]",
        "itens_0=A-@-B-@-C-@-D-@-E",
        "[submenus]",
        "itens-|0.4|=Sub",
        "[acoes]",
        "menux0_0=webhome()",
        "MENUx0_1=   ",
        "MENUx0_2=\"\"",
        "MENUx0_3=\" \"",
        "menux0_4_0=WEBBACK()",
    })));
    ASSERT_EQ(bar.menus().size(), 1u);
    EXPECT_EQ(bar.menus()[0].caption, "File");
    const std::vector<std::pair<std::vector<int>, bool>> actions = {
        {{0, 0}, true},
        {{0, 1}, false}, // blanks only
        {{0, 2}, false}, // an empty quoted pair
        {{0, 3}, true},  // a quoted blank is a value
        {{0, 4}, false}, // no key
        {{0, 4, 0}, true},
    };
    for (const auto& [position, hasAction] : actions)
        EXPECT_EQ(bar.at(position).hasAction, hasAction) << bar.at(position).name;
}

TEST(MenuModel, ValueCutAt2047CharactersDropsLaterCaptions)
{
    // 511 captions "abc" joined by "-@-" take 511 * 3 + 510 * 3 = 3063
    // characters; the first 2047 hold 341 captions, each with its separator,
    // and then "a".
    std::string items;
    for (int i = 0; i < 511; ++i)
        items += (i ? "-@-" : "") + std::string("abc");
    const MenuBar bar = buildMenuModel(Profile(menuFile({"[GERAL]", "MENU_0=M", "[MENU]", "ITENS_0=" + items})));
    const auto& children = bar.menus()[0].children;
    // The cut counts characters, not captions, so the last caption is the partial a.
    ASSERT_EQ(children.size(), 342u);
    EXPECT_EQ(children[340].caption, "abc");
    EXPECT_EQ(children[341].caption, "a");
}

TEST(MenuModel, MissingDefinitionGivesAnEmptyBar)
{
    const MenuBar bar = buildMenuModel(Profile(menuFile({})));
    EXPECT_TRUE(bar.menus().empty());
    EXPECT_FALSE(bar.root().everHadChildren);
}

// The message of the IndexError that `step` throws, or "no error".
template <typename Step>
std::string indexErrorOf(Step step)
{
    // Only IndexError is caught, so any other exception leaves the helper and fails the test.
    try {
        step();
    } catch (const IndexError& e) {
        return e.what();
    }
    return "no error";
}

struct LookupCase {
    std::vector<int> position;
    const char* message;
};

class MenuLookupFailure : public ::testing::TestWithParam<LookupCase> {};

TEST_P(MenuLookupFailure, ThrowsTheExactMessage)
{
    const MenuBar bar = exampleBar();
    EXPECT_EQ(indexErrorOf([&] { bar.at(GetParam().position); }), GetParam().message);
}

// An index past the end of a node's children gives the list message with the first bad index in
// the path, so {1, 9, 0} reports 9. An index into a node that never held children gives the menu
// message.
INSTANTIATE_TEST_SUITE_P(ExampleBar, MenuLookupFailure, ::testing::Values(
    LookupCase{{0, 9}, "List index out of bounds (9)"},
    LookupCase{{0, 5}, "List index out of bounds (5)"},
    LookupCase{{2, 0}, "List index out of bounds (2)"},
    LookupCase{{0, -1}, "List index out of bounds (-1)"},
    LookupCase{{0, 1, 2}, "List index out of bounds (2)"},
    LookupCase{{1, 9, 0}, "List index out of bounds (9)"},
    // looked up in a node that never held children
    LookupCase{{0, 0, 0}, "Menu index out of range"},
    LookupCase{{1, 0, 5}, "Menu index out of range"}));

TEST(MenuModel, LookupInAnEmptyBar)
{
    const MenuBar empty;
    // A default-constructed bar's root has never held children, so even a top-level index gives
    // the menu message.
    EXPECT_EQ(indexErrorOf([&] { empty.at({0}); }), "Menu index out of range");
    EXPECT_EQ(indexErrorOf([&] { empty.at({0, 0}); }), "Menu index out of range");
}

std::string removeError(MenuBar& bar, const std::vector<int>& position)
{
    return indexErrorOf([&] { bar.remove(position); });
}

TEST(MenuModel, RemoveFailures)
{
    MenuBar bar = exampleBar();
    // For the last index in the path, remove gives the menu message where at gives the list
    // message, as at({0, 5}) does in the lookup table.
    EXPECT_EQ(removeError(bar, {0, 5}), "Menu index out of range");
    EXPECT_EQ(removeError(bar, {0, -1}), "Menu index out of range");
    EXPECT_EQ(removeError(bar, {0, 1, 2}), "Menu index out of range");
    EXPECT_EQ(removeError(bar, {0, 0, 0}), "Menu index out of range");
    // the parent is looked up first, with the lookup's own messages
    EXPECT_EQ(removeError(bar, {3, 0}), "List index out of bounds (3)");
    EXPECT_EQ(removeError(bar, {0, 7, 0}), "List index out of bounds (7)");
    EXPECT_EQ(bar.at({0}).children.size(), 5u) << "failed removals change nothing";

    MenuBar empty;
    EXPECT_EQ(removeError(empty, {0, 0}), "Menu index out of range");
}

TEST(MenuModel, RemovingShiftsLaterPositionsButKeepsNames)
{
    MenuBar bar = exampleBar();
    // Removing Go to takes its two children with it, and the items after it move up one place but
    // keep the names they were built with.
    bar.remove({0, 1});
    EXPECT_EQ(bar.at({0, 1}).name, "MENUx0_2");
    EXPECT_EQ(bar.at({0, 3}).name, "MENUx0_4");
    EXPECT_EQ(removeError(bar, {0, 4}), "Menu index out of range");
    EXPECT_EQ(indexErrorOf([&] { bar.at({0, 4}); }), "List index out of bounds (4)");

    bar.remove({1, 0});
    // The Help menu is empty now but has held items: past its end is a list error.
    EXPECT_TRUE(bar.at({1}).children.empty());
    EXPECT_EQ(indexErrorOf([&] { bar.at({1, 0}); }), "List index out of bounds (0)");
}

// at on a non-const bar returns the node itself, so edits show through menus(), and changing a
// caption leaves the name alone.
TEST(MenuModel, NodesAreChangedInPlace)
{
    MenuBar bar = exampleBar();
    bar.at({0, 1, 1}).enabled = false;
    bar.at({0, 1, 1}).caption = "&Forward";
    EXPECT_FALSE(bar.menus()[0].children[1].children[1].enabled);
    EXPECT_EQ(bar.menus()[0].children[1].children[1].caption, "&Forward");
    EXPECT_EQ(bar.menus()[0].children[1].children[1].name, "MENUx0_1_1");
}

} // namespace
