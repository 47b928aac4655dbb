/*
 * Builds the menu bar tree from a Profile and lets callers reach or remove nodes by position
 * vector. buildMenuModel first appends one empty menu per key of "GERAL", then fills each menu
 * with items from "MENU" and each item with sub-items from "SUBMENUS", marking any item whose name
 * has text in "ACOES". Lookups walk the position through childAt one level at a time. The failure
 * depends on the node: one never given a child fails with the menu error, and one that ran past
 * its children fails with the list error. The key helpers produce the strings the profile is
 * queried with.
 */
#include "core/menu.h"

#include "core/errors.h"
#include "core/text.h"

#include <stdexcept>

namespace palomith {
namespace {

constexpr std::string_view kGeneralSection = "GERAL";
constexpr std::string_view kMenuSection = "MENU";
constexpr std::string_view kSubMenuSection = "SUBMENUS";
constexpr std::string_view kActionSection = "ACOES";

IndexError menuIndexError()
{
    return IndexError("Menu index out of range");
}

// One step of a lookup: the child at `index` of `node`.
template <typename Node>
Node& childAt(Node& node, int index)
{
    // Checked before the range, so even index 0 in a childless node gives the menu error. A node
    // emptied by remove keeps everHadChildren and so gives the list error instead.
    if (!node.everHadChildren)
        throw menuIndexError();
    if (index < 0 || static_cast<std::size_t>(index) >= node.children.size())
        throw listIndexError(index);
    return node.children[static_cast<std::size_t>(index)];
}

template <typename Node>
Node& lookUp(Node& root, const std::vector<int>& position)
{
    Node* node = &root;
    // An empty position never enters the loop and returns the root itself.
    for (int index : position)
        node = &childAt(*node, index);
    return *node;
}

MenuNode makeItem(const Profile& profile, std::string caption, std::string name)
{
    MenuNode node;
    node.caption = std::move(caption);
    // The action lookup uses `name` before the next line moves it away; swapping the two lines
    // would query with an empty name.
    node.hasAction = !profile.value(kActionSection, name).empty();
    node.name = std::move(name);
    return node;
}

} // namespace

std::vector<std::string> captionList(std::string_view value)
{
    std::vector<std::string> pieces = splitOn(value, kCaptionSeparator);
    // "A-@-B-@-" splits into "A", "B", "" and loses the trailing empty piece, while "A-@--@-B"
    // keeps its middle empty piece.
    if (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

std::string menuCaptionKey(int menu)
{
    return "MENU_" + std::to_string(menu);
}

std::string menuItemsKey(int menu)
{
    return "ITENS_" + std::to_string(menu);
}

std::string subItemsKey(int menu, int item)
{
    // Menu 0, item 1 gives "ITENS-|0.1|".
    return "ITENS-|" + std::to_string(menu) + "." + std::to_string(item) + "|";
}

std::string itemName(int menu, int item)
{
    return "MENUx" + std::to_string(menu) + "_" + std::to_string(item);
}

std::string subItemName(int menu, int item, int sub)
{
    return itemName(menu, item) + "_" + std::to_string(sub);
}

MenuNode& MenuNode::append(MenuNode child)
{
    everHadChildren = true;
    children.push_back(std::move(child));
    return children.back();
}

MenuNode& MenuBar::at(const std::vector<int>& position)
{
    return lookUp(m_root, position);
}

const MenuNode& MenuBar::at(const std::vector<int>& position) const
{
    return lookUp(m_root, position);
}

void MenuBar::remove(const std::vector<int>& position)
{
    if (position.empty())
        throw std::invalid_argument("MenuBar::remove needs a position");
    // The parent is reached through `at`, so a bad earlier index throws exactly as a lookup would;
    // a one-element position takes the bar itself as parent.
    MenuNode& parent = at(std::vector<int>(position.begin(), position.end() - 1));
    const int index = position.back();
    // This check throws the menu error even for a parent that has had children, unlike childAt.
    if (index < 0 || static_cast<std::size_t>(index) >= parent.children.size())
        throw menuIndexError();
    parent.children.erase(parent.children.begin() + index);
}

MenuBar buildMenuModel(const Profile& profile)
{
    MenuBar bar;
    // Only the number of keys counts; their names are never read.
    const int menuCount = static_cast<int>(profile.keys(kGeneralSection).size());

    // Every menu exists before any item is made.
    for (int i = 0; i < menuCount; ++i) {
        MenuNode menu;
        menu.caption = profile.value(kGeneralSection, menuCaptionKey(i));
        bar.root().append(std::move(menu));
    }

    for (int i = 0; i < menuCount; ++i) {
        // Taken only now, after all menus are appended, because appending to root().children may
        // reallocate it and leave a reference taken earlier dangling.
        MenuNode& menu = bar.root().children[static_cast<std::size_t>(i)];
        const auto items = captionList(profile.value(kMenuSection, menuItemsKey(i)));
        for (int j = 0; j < static_cast<int>(items.size()); ++j) {
            // `item` is bound again on each pass; its sub-items go into its own children, so the
            // reference stays valid until the next item is appended to `menu`.
            MenuNode& item = menu.append(makeItem(profile, items[static_cast<std::size_t>(j)], itemName(i, j)));
            const auto subs = captionList(profile.value(kSubMenuSection, subItemsKey(i, j)));
            for (int k = 0; k < static_cast<int>(subs.size()); ++k)
                item.append(makeItem(profile, subs[static_cast<std::size_t>(k)], subItemName(i, j, k)));
        }
    }
    return bar;
}

std::string menuAction(const Profile& profile, const std::string& itemName)
{
    return profile.value(kActionSection, itemName);
}

} // namespace palomith
