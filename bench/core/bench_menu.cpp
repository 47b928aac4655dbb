// The menu bar of a large book: parsing the menu file and building the model
// at start-up, and what one click on a menu item costs (the file is read
// afresh at every click).

#include "core/menu.h"
#include "core/profile.h"
#include "core/settings.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace palomith;

namespace {

// 10 menus of 100 items each, every tenth item with 5 sub-items, and an
// action for every item and sub-item, after the 99 numbered settings lines.
std::string largeMenuFile()
{
    constexpr int kMenus = 10;
    constexpr int kItems = 100;
    std::vector<std::string> lines(line::kNumberedLines, "0");
    std::vector<std::string> geral{"[GERAL]"}, menu{"[MENU]"}, subs{"[SUBMENUS]"}, actions{"[ACOES]"};
    for (int i = 0; i < kMenus; ++i) {
        geral.push_back(menuCaptionKey(i) + "=&Menu " + std::to_string(i));
        std::string items;
        for (int j = 0; j < kItems; ++j) {
            items += (j ? "-@-" : "") + std::string("Item ") + std::to_string(j);
            actions.push_back(itemName(i, j) + "=LOADHTML \"C:\\Livro\\data\\p" + std::to_string(j) + ".htm\"");
            if (j % 10 == 0) {
                subs.push_back(subItemsKey(i, j) + "=One-@-Two-@-Three-@-Four-@-Five");
                for (int k = 0; k < 5; ++k)
                    actions.push_back(subItemName(i, j, k) + "=MESSAGE \"Sub\"==\"" + std::to_string(k) + "\"");
            }
        }
        menu.push_back(menuItemsKey(i) + "=" + items);
    }
    for (auto* section : {&geral, &menu, &subs, &actions})
        lines.insert(lines.end(), section->begin(), section->end());
    return SettingsText(std::move(lines)).toBytes();
}

void BM_BuildMenuModel1000Items(benchmark::State& state)
{
    const std::string bytes = largeMenuFile();
    for (auto _ : state) {
        MenuBar bar = buildMenuModel(Profile(bytes));
        benchmark::DoNotOptimize(bar);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BuildMenuModel1000Items)->Unit(benchmark::kMillisecond);

void BM_MenuItemClick(benchmark::State& state)
{
    const auto file = std::filesystem::temp_directory_path() / "PALOMB.dmt";
    {
        std::ofstream out(file, std::ios::binary);
        out << largeMenuFile();
    }
    for (auto _ : state) {
        std::string action = menuAction(Profile::load(file), "MENUx9_99");
        benchmark::DoNotOptimize(action);
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_MenuItemClick)->Unit(benchmark::kMillisecond);

} // namespace
