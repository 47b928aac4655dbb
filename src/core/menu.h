#pragma once
// The book's menu bar as a plain tree, built from the menu definition in the
// menu file: section "GERAL" lists the menus, "MENU" the items of each menu,
// "SUBMENUS" the sub-items of an item and "ACOES" the action text of each
// item. The viewer mirrors this model into its menu bar; the menu-item
// commands address nodes by position vector {menu, item} or {menu, item, sub}.

#include "core/profile.h"

#include <string>
#include <string_view>
#include <vector>

namespace palomith {

inline constexpr std::string_view kCaptionSeparator = "-@-";

// The captions of a "MENU" or "SUBMENUS" value: cut at every "-@-" (exact,
// left to right); every piece before a separator counts, empty ones too, and
// the piece after the last separator only when it is not empty. Pieces are
// not trimmed. An empty value gives none.
std::vector<std::string> captionList(std::string_view value);

// Key names the definition uses ("MENU_0", "ITENS_0", "ITENS-|0.1|") and the
// item names the menu-item commands address ("MENUx0_1", "MENUx0_1_2").
std::string menuCaptionKey(int menu);
std::string menuItemsKey(int menu);
std::string subItemsKey(int menu, int item);
std::string itemName(int menu, int item);
std::string subItemName(int menu, int item, int sub);

struct MenuNode {
    std::string caption;
    std::string name;       // empty for the menus of the bar
    bool enabled = true;
    bool hasAction = false; // chosen items run their "ACOES" text
    // Set once the node is first given a child and never cleared: a lookup in
    // a node that never held children fails differently from one that ran past
    // the end of its children.
    bool everHadChildren = false;
    std::vector<MenuNode> children;

    MenuNode& append(MenuNode child);
};

class MenuBar {
public:
    const std::vector<MenuNode>& menus() const { return m_root.children; }
    MenuNode& root() { return m_root; }
    const MenuNode& root() const { return m_root; }

    // The node at `position`, looked up level by level from the bar. A position
    // outside the children of the node it is looked up in throws
    // "List index out of bounds (<position>)", or "Menu index out of range" when
    // that node has never held children. An empty vector gives the bar itself.
    MenuNode& at(const std::vector<int>& position);
    const MenuNode& at(const std::vector<int>& position) const;

    // Removes the node at `position`; later siblings move up one place (their
    // names stay). The parent is looked up as `at` does; a last position outside
    // the parent's children throws "Menu index out of range". An empty vector
    // throws std::invalid_argument.
    void remove(const std::vector<int>& position);

private:
    MenuNode m_root;
};

// The menu bar the definition describes: G menus, G being the number of keys
// in "GERAL" whatever their names; menu i captioned by MENU_{i}; its items from
// ITENS_{i} in "MENU", their sub-items from ITENS-|{i}.{j}| in "SUBMENUS"; an
// item has an action when its name has a non-empty value in "ACOES".
MenuBar buildMenuModel(const Profile& profile);

// The action text of the item named `itemName` (empty when it has none).
std::string menuAction(const Profile& profile, const std::string& itemName);

} // namespace palomith
