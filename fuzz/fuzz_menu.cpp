// The menu definition of a book: the profile reader, the menu model built
// from it, and the lookups and removals the menu-item commands make.

#include "core/errors.h"
#include "core/menu.h"
#include "core/profile.h"
#include "support.h"

#include <vector>

using namespace palomith;
using namespace palomith::fuzz;

namespace {

// Walks the tree depth first; position is pushed before and popped after each child, so on entry
// it always holds the node's own path from the root.
void checkLookups(MenuBar& bar, const Profile& profile, MenuNode& node, std::vector<int>& position)
{
    // Compared by address, so at() must return the stored node itself.
    require(&bar.at(position) == &node, "every node is found at its position");
    // Nameless nodes have no action to look up.
    if (!node.name.empty())
        require(node.hasAction == !menuAction(profile, node.name).empty(), "hasAction says whether an action exists");
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        position.push_back(static_cast<int>(i));
        checkLookups(bar, profile, node.children[i], position);
        position.pop_back();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Profile profile(asText(data, size));
    for (const char* section : {"GERAL", "MENU", "SUBMENUS", "ACOES"}) {
        std::size_t total = 0;
        for (const std::string& key : profile.keys(section)) {
            // Each key is counted with one extra byte, and the sum must stay strictly below
            // kKeyListBuffer.
            total += key.size() + 1;
            require(!key.empty(), "no empty key name is listed");
            require(profile.value(section, key).size() <= Profile::kValueCapacity, "values are cut to the buffer");
        }
        require(total < Profile::kKeyListBuffer, "the key list fits its buffer");
    }

    MenuBar bar = buildMenuModel(profile);
    std::vector<int> position;
    // The root is found at the empty position.
    checkLookups(bar, profile, bar.root(), position);

    // One past the end of each menu fails, and removing its last item works.
    for (int menu = 0; menu < static_cast<int>(bar.menus().size()); ++menu) {
        const int count = static_cast<int>(bar.menus()[static_cast<std::size_t>(menu)].children.size());
        try {
            // With count items the valid indices run from 0 to count-1, so {menu, count} is one
            // past the end and must throw IndexError.
            bar.at({menu, count});
            require(false, "a position past the last item fails");
        } catch (const IndexError&) {
        }
        if (count > 0) {
            // Removing the last item shifts no later item; an empty menu is skipped.
            bar.remove({menu, count - 1});
            require(static_cast<int>(bar.menus()[static_cast<std::size_t>(menu)].children.size()) == count - 1,
                    "removing an item takes one away");
        }
    }
    return 0;
}
