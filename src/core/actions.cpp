/*
 * Interprets action text: executeActions cuts it at "-@-", trims each command with
 * trimNonPrintable, finds its first word case-insensitively in kCommands, and runCommand calls the
 * matching ActionTarget methods. Arguments are fields of the command cut at "==" and read between
 * the field's first and last double quote. A command whose word is not in the table is skipped
 * without notice, while APPLICATIONEXIT() throws SilentStop and any error from reading an argument
 * leaves executeActions, so later commands of the text do not run. The path, scheme, placeholder
 * and menu-position helpers lie outside the anonymous namespace for callers beyond this file.
 */
#include "core/actions.h"

#include "core/convert.h"
#include "core/errors.h"
#include "core/text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace palomith {
namespace {

constexpr std::string_view kCommandSeparator = "-@-";
constexpr std::string_view kFieldSeparator = "==";
// Applied after leading non-printable bytes are dropped, so the 255 characters count from the
// first printable one.
constexpr std::size_t kMaxCommandLength = 255;

// Space and bytes above 7E count as not printable, so they are trimmed from both ends of a
// command.
bool isPrintable(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 33 && u <= 126;
}

enum class Command {
    Message,
    ApplicationTitle,
    ApplicationExit,
    ApplicationMaximize,
    ApplicationMinimize,
    LoadHtml,
    DisableMenuByName,
    WebHome,
    WebBack,
    WebNext,
    WebRefresh,
    WebStop,
    WebSelectAll,
    WebSelectionCopy,
    WebPrintPage,
    ShowFormAbout,
    HideStatusBar,
    ShowStatusBar,
    ShowToolBar,
    HideToolBar,
    EnableButton,
    DisableButton,
    ToggleToolBar,
    ToggleStatusBar,
    DisableMenuItem,
    DeleteMenuItem,
    EnableMenuItem,
    RenameMenuItem,
    WebLink,
    SendEmail,
    WebPrintPreview,
    WebPageSetup,
    ExecuteOrOpenFile,
};

// Words are matched whole up to the first space, so the parentheses are part of the word:
// "WEBHOME()" runs but "WEBHOME" does not, and "WEBSTOP" has none, so "WEBSTOP()" matches nothing.
// The array size must equal the entry count.
constexpr std::array<std::pair<std::string_view, Command>, 33> kCommands{{
    {"MESSAGE", Command::Message},
    {"APPLICATIONTITLE", Command::ApplicationTitle},
    {"APPLICATIONEXIT()", Command::ApplicationExit},
    {"APPLICATIONMAXIMIZE()", Command::ApplicationMaximize},
    {"APPLICATIONMINIMIZE()", Command::ApplicationMinimize},
    {"LOADHTML", Command::LoadHtml},
    {"DESABILITARMENU", Command::DisableMenuByName},
    {"WEBHOME()", Command::WebHome},
    {"WEBBACK()", Command::WebBack},
    {"WEBNEXT()", Command::WebNext},
    {"WEBREFRESH()", Command::WebRefresh},
    {"WEBSTOP", Command::WebStop},
    {"WEBSELECTALL()", Command::WebSelectAll},
    {"WEBSELECTIONCOPY()", Command::WebSelectionCopy},
    {"WEBPRINTPAGE()", Command::WebPrintPage},
    {"SHOWFORMABOUT()", Command::ShowFormAbout},
    {"HIDESTATUSBAR()", Command::HideStatusBar},
    {"SHOWSTATUSBAR()", Command::ShowStatusBar},
    {"SHOWBUTTONSNAVIGATIONS()", Command::ShowToolBar},
    {"HIDEBUTTONSNAVIGATIONS()", Command::HideToolBar},
    {"ENABLEBUTTONNAVIGATION", Command::EnableButton},
    {"DISABLEBUTTONNAVIGATION", Command::DisableButton},
    {"SHOWORHIDEBUTTONSNAVIGATIONS()", Command::ToggleToolBar},
    {"SHOWORHIDESTATUSBAR()", Command::ToggleStatusBar},
    {"DISABLEMENUITEM", Command::DisableMenuItem},
    {"DELETEMENUITEM", Command::DeleteMenuItem},
    {"ENABLEMENUITEM", Command::EnableMenuItem},
    {"RENAMEMENUITEM", Command::RenameMenuItem},
    {"WEBLINK", Command::WebLink},
    {"SENDEMAIL", Command::SendEmail},
    {"WEBPRINTPREVIEW()", Command::WebPrintPreview},
    {"WEBPAGESETUP()", Command::WebPageSetup},
    {"EXECUTEOROPENFILE", Command::ExecuteOrOpenFile},
}};

// Sizes the lookup buffer; a longer word cannot name any command.
constexpr std::size_t kLongestWord = [] {
    std::size_t n = 0;
    for (const auto& [word, command] : kCommands)
        n = std::max(n, word.size());
    return n;
}();

using Button = ActionTarget::Button;
using Bar = ActionTarget::Bar;

// Names of ENABLEBUTTONNAVIGATION and DISABLEBUTTONNAVIGATION, compared
// exactly. Back and Forward follow the browser's history and have no name.
constexpr std::array<std::pair<std::string_view, Button>, 8> kButtonNames{{
    {"BUTTON_HOME", Button::Home},
    {"BUTTON_COPY", Button::Copy},
    {"BUTTON_SELECTALL", Button::SelectAll},
    {"BUTTON_PRINT", Button::Print},
    {"BUTTON_ABOUT", Button::About},
    {"BUTTON_STOP", Button::Stop},
    {"BUTTON_REFRESH", Button::Refresh},
    {"BUTTON_EXIT", Button::Exit},
}};

std::string_view commandWordView(std::string_view command)
{
    const auto space = command.find(' ');
    return space == std::string_view::npos ? command : command.substr(0, space);
}

// The table entry for the command's word, without building the upper-cased
// word as a string: this runs for every command of every action text.
std::optional<Command> lookUpCommand(std::string_view command)
{
    const std::string_view word = commandWordView(command);
    // This check also keeps transform inside the fixed buffer.
    if (word.empty() || word.size() > kLongestWord)
        return std::nullopt;
    std::array<char, kLongestWord> buffer{};
    std::transform(word.begin(), word.end(), buffer.begin(), upperChar);
    const std::string_view upper(buffer.data(), word.size());
    for (const auto& [name, id] : kCommands) {
        if (name == upper)
            return id;
    }
    return std::nullopt;
}

std::optional<Button> buttonNamed(std::string_view name)
{
    for (const auto& [text, button] : kButtonNames) {
        // Exact, case-sensitive comparison, unlike command words.
        if (text == name)
            return button;
    }
    return std::nullopt;
}

void pressIfEnabled(ActionTarget& target, Button button)
{
    // Only Back and Forward go through here; the other buttons are clicked without asking whether
    // they are enabled.
    if (target.isButtonEnabled(button))
        target.clickButton(button);
}

void toggleBar(ActionTarget& target, Bar bar)
{
    target.setBarVisible(bar, !target.isBarVisible(bar));
}

void setNamedButtonEnabled(ActionTarget& target, std::string_view command, bool enabled)
{
    // An unknown name leaves every button as it was.
    if (const auto button = buttonNamed(commandArgument(1, command)))
        target.setButtonEnabled(*button, enabled);
}

std::string withTrailingSeparator(std::string_view folder)
{
    std::string out(folder);
    // An empty folder stays empty, so its placeholder is replaced by nothing; C:\WINDOWS gains a
    // backslash and /usr/lib a slash.
    if (out.empty() || out.back() == '\\' || out.back() == '/')
        return out;
    // Keep to the separator the folder is written with; book paths are in
    // Windows form, so a folder with none gets a backslash.
    const auto last = out.find_last_of("\\/");
    out += last == std::string::npos ? '\\' : out[last];
    return out;
}

void runCommand(Command id, std::string_view command, ActionTarget& target)
{
    switch (id) {
    case Command::Message:
        target.showMessage(commandArgument(1, command), commandArgument(2, command));
        return;
    case Command::ApplicationTitle:
        target.setApplicationTitle(commandArgument(1, command));
        return;
    case Command::ApplicationExit:
        target.closeMainWindow();
        // The target closes first; the throw ends the run so no later command executes.
        throw SilentStop();
    case Command::ApplicationMaximize:
        target.maximizeWindow();
        return;
    case Command::ApplicationMinimize:
        target.minimizeApplication();
        return;
    case Command::LoadHtml:
        // The LOADHTML argument is cut relative to the index page's parent folder, and
        // pageRelativePath may throw.
        target.navigate(pageRelativePath(target.indexPath(), commandArgument(1, command)));
        return;
    case Command::DisableMenuByName:
        target.disableMenuByName(commandArgument(1, command));
        return;
    case Command::WebHome:
        target.clickButton(Button::Home);
        return;
    case Command::WebBack:
        pressIfEnabled(target, Button::Back);
        return;
    case Command::WebNext:
        pressIfEnabled(target, Button::Forward);
        return;
    case Command::WebRefresh:
        target.clickButton(Button::Refresh);
        return;
    case Command::WebStop:
        target.webStop();
        return;
    case Command::WebSelectAll:
        target.clickButton(Button::SelectAll);
        return;
    case Command::WebSelectionCopy:
        target.clickButton(Button::Copy);
        return;
    case Command::WebPrintPage:
        target.clickButton(Button::Print);
        return;
    case Command::ShowFormAbout:
        target.clickButton(Button::About);
        return;
    case Command::HideStatusBar:
        target.setBarVisible(Bar::StatusBar, false);
        return;
    case Command::ShowStatusBar:
        target.setBarVisible(Bar::StatusBar, true);
        return;
    case Command::ShowToolBar:
        target.setBarVisible(Bar::ToolBar, true);
        return;
    case Command::HideToolBar:
        target.setBarVisible(Bar::ToolBar, false);
        return;
    case Command::EnableButton:
        setNamedButtonEnabled(target, command, true);
        return;
    case Command::DisableButton:
        setNamedButtonEnabled(target, command, false);
        return;
    case Command::ToggleToolBar:
        toggleBar(target, Bar::ToolBar);
        return;
    case Command::ToggleStatusBar:
        toggleBar(target, Bar::StatusBar);
        return;
    case Command::DisableMenuItem:
    case Command::EnableMenuItem:
        // menuItemPosition yields nothing for a wrong count of underscores, and the command is
        // then ignored.
        if (const auto position = menuItemPosition(commandArgument(1, command)))
            target.setMenuItemEnabled(*position, id == Command::EnableMenuItem);
        return;
    case Command::DeleteMenuItem:
        if (const auto position = menuItemPosition(commandArgument(1, command)))
            target.deleteMenuItem(*position);
        return;
    case Command::RenameMenuItem:
        if (const auto position = menuItemPosition(commandArgument(1, command)))
            target.renameMenuItem(*position, commandArgument(2, command));
        return;
    case Command::WebLink:
        target.openWebLink(withDefaultScheme(commandArgument(1, command), "http://"));
        return;
    case Command::SendEmail:
        target.sendEmail(withDefaultScheme(commandArgument(1, command), "mailto:"));
        return;
    case Command::WebPrintPreview:
        target.webPrintPreview();
        return;
    case Command::WebPageSetup:
        target.webPageSetup();
        return;
    case Command::ExecuteOrOpenFile: {
        // The three folders are asked of the target on every run of the command.
        const std::string file = replaceFolderPlaceholders(commandArgument(1, command), target.executableFolder(),
                                                           target.windowsFolder(), target.systemFolder());
        target.executeOrOpenFile(file, commandArgument(2, command));
        return;
    }
    }
}

} // namespace

void executeActions(std::string_view actionText, ActionTarget& target)
{
    // "A-@-B" gives "A" and then, after the last separator, "B"; a text without a separator is one
    // command, and an empty piece matches nothing.
    std::size_t start = 0;
    for (;;) {
        const auto hit = actionText.find(kCommandSeparator, start);
        const auto end = hit == std::string_view::npos ? actionText.size() : hit;
        // Trimming first lets a command follow a line break or spaces after the separator.
        const std::string_view command = trimNonPrintable(actionText.substr(start, end - start));
        if (const auto id = lookUpCommand(command))
            runCommand(*id, command, target);
        if (hit == std::string_view::npos)
            return;
        start = hit + kCommandSeparator.size();
    }
}

std::string_view trimNonPrintable(std::string_view text)
{
    // Leading bytes are dropped before the 255 cut and trailing ones after it, so a cut that ends
    // in a space is trimmed too.
    const auto first = std::find_if(text.begin(), text.end(), isPrintable);
    text.remove_prefix(static_cast<std::size_t>(first - text.begin()));
    text = text.substr(0, kMaxCommandLength);
    while (!text.empty() && !isPrintable(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string commandWord(std::string_view command)
{
    return upperAscii(commandWordView(command));
}

// No c gives the whole text, a single c gives empty, otherwise the part between the first and last
// c: from x"a"b"y it gives a"b.
std::string_view betweenChars(std::string_view text, char c)
{
    const auto first = text.find(c);
    if (first == std::string_view::npos)
        return text;
    const auto last = text.rfind(c);
    if (last == first)
        return {};
    return text.substr(first + 1, last - first - 1);
}

std::string commandArgument(int n, std::string_view command)
{
    return std::string(betweenChars(splitField(n, kFieldSeparator, command), '"'));
}

// Keeps the page path from the index page's parent folder on, by dropping as many leading
// characters as come before that folder's name; those characters are not compared. Index
// C:\Books\Site\data\index.htm gives folder C:\Books\Site\data, name data and a drop of 14, so
// C:\Books\Site\data\Sub\Page.htm becomes data\Sub\Page.htm.
std::string pageRelativePath(std::string_view indexPath, std::string_view pagePath)
{
    const auto last = indexPath.rfind('\\');
    // Refused when the index path has no backslash or its first backslash is its last character.
    if (last == std::string_view::npos || indexPath.find('\\') == indexPath.size() - 1)
        throw listIndexError(-1);
    // F: the folder part of the index path; N: the name of its last folder.
    const std::string_view folder = indexPath.substr(0, last);
    const auto previous = folder.rfind('\\');
    // With no backslash before the folder, the whole folder is its name and nothing is dropped.
    const std::string_view name = previous == std::string_view::npos ? folder : folder.substr(previous + 1);
    const std::size_t drop = folder.size() - name.size();
    // A page path no longer than the dropped part yields an empty path.
    if (pagePath.size() <= drop)
        return {};
    return std::string(pagePath.substr(drop));
}

std::string replaceFolderPlaceholders(std::string_view file, std::string_view executableFolder,
                                      std::string_view windowsFolder, std::string_view systemFolder)
{
    // Replaced case-insensitively, in the order [Dir], [WindowsDir], [SystemDir].
    std::string out = replaceAllNoCase(file, "[Dir]", withTrailingSeparator(executableFolder));
    out = replaceAllNoCase(out, "[WindowsDir]", withTrailingSeparator(windowsFolder));
    return replaceAllNoCase(out, "[SystemDir]", withTrailingSeparator(systemFolder));
}

bool hasAddressScheme(std::string_view address)
{
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (address.empty() || !isLetter(address.front()))
        return false;
    std::size_t i = 1;
    while (i < address.size()
           && (isLetter(address[i]) || isDigit(address[i]) || address[i] == '+' || address[i] == '-' || address[i] == '.'))
        ++i;
    // A single letter is a drive ("C:"), and digits after the colon make a
    // host and its port ("localhost:8080").
    return i >= 2 && i < address.size() && address[i] == ':' && !(i + 1 < address.size() && isDigit(address[i + 1]));
}

std::string withDefaultScheme(std::string_view address, std::string_view prefix)
{
    if (hasAddressScheme(address))
        return std::string(address);
    std::string out(prefix);
    out += address;
    return out;
}

std::optional<std::vector<int>> menuItemPosition(std::string_view address)
{
    // The first five characters are dropped whatever they are, so "MENUx0_1" gives {0, 1}.
    const std::string_view rest = address.size() > 5 ? address.substr(5) : std::string_view{};
    const auto count = std::count(rest.begin(), rest.end(), '_');
    // Only two or three numbers form a position; any other count yields nothing.
    if (count != 1 && count != 2)
        return std::nullopt;
    std::vector<int> position;
    position.reserve(static_cast<std::size_t>(count) + 1);
    for (const std::string& part : splitOn(rest, "_"))
        position.push_back(strToInt(part));
    return position;
}

std::vector<std::string_view> commandWords()
{
    std::vector<std::string_view> words;
    // In table order.
    for (const auto& [word, command] : kCommands)
        words.push_back(word);
    return words;
}

std::vector<std::string_view> buttonNames()
{
    std::vector<std::string_view> names;
    for (const auto& [name, button] : kButtonNames)
        names.push_back(name);
    return names;
}

} // namespace palomith
