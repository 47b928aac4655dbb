// The action language run on a stand-in target. The first line of the input
// is the index page path the settings would give; the rest is the action
// text, as a page, a menu item or the start-up actions hand it over.

#include "core/actions.h"
#include "core/errors.h"
#include "core/menu.h"
#include "core/profile.h"
#include "standin_target.h"
#include "support.h"

#include <fstream>

using namespace palomith;
using namespace palomith::fuzz;

namespace {

const std::filesystem::path& bookFolder()
{
    static const ScratchFolder scratch("actions");
    static const bool made = [] {
        std::filesystem::create_directories(scratch.path() / "data" / "Sub");
        std::ofstream(scratch.path() / "data" / "index.htm") << "x";
        std::ofstream(scratch.path() / "data" / "Sub" / "Page.htm") << "x";
        return true;
    }();
    static_cast<void>(made);
    return scratch.path();
}

const MenuBar& menus()
{
    static const MenuBar bar = buildMenuModel(Profile(
        "[GERAL]\r\nMENU_0=File\r\nMENU_1=Help\r\n"
        "[MENU]\r\nITENS_0=Open-@-Close-@-\r\nITENS_1=About\r\n"
        "[SUBMENUS]\r\nITENS-|0.0|=One-@-Two\r\n"
        "[ACOES]\r\nMENUx0_1=APPLICATIONEXIT()\r\n"));
    return bar;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = asText(data, size);
    const auto cut = input.find('\n');
    const std::string_view index = cut == std::string_view::npos ? std::string_view() : input.substr(0, cut);
    const std::string_view actions = cut == std::string_view::npos ? input : input.substr(cut + 1);

    StandInTarget target(bookFolder(), std::string(index), menus());
    try {
        executeActions(actions, target);
    } catch (const Error&) {
        // The viewer shows the message and the run of the text ends.
    } catch (const SilentStop&) {
        // APPLICATIONEXIT(): the run ends without a message.
    }
    return 0;
}
