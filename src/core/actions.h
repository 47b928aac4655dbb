#pragma once
// The action language: the texts that pages ("ACTION:" links), menu items and
// the start-up actions hand to the viewer.
//
// An action text is a list of commands separated by "-@-". Each command is
// trimmed, selected by its command word (upper-cased a to z, parentheses
// included, so "webhome()" is "WEBHOME()") and given arguments: the fields
// between "==", each taken between its first and last double quote. There is
// no escape: "-@-" and "==" inside an argument cut it there.
//
// Texts are 8-bit book texts (Windows-1252) throughout; the target converts
// them where it hands them to Qt.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palomith {

// What the commands act on. The main window implements it; every operation
// runs on the GUI thread, and whatever it throws ends the run of the action
// text (the commands after it are not run) and reaches the caller of
// executeActions unchanged.
class ActionTarget {
public:
    virtual ~ActionTarget() = default;

    // MESSAGE: a modal box owned by the main window, with the title, the text,
    // the warning icon and an OK button. Returns when the box is closed.
    virtual void showMessage(const std::string& title, const std::string& text) = 0;

    // APPLICATIONTITLE: the window title and the gradient caption's text, then
    // a repaint of the caption.
    virtual void setApplicationTitle(const std::string& title) = 0;

    // APPLICATIONEXIT(): close the main window as its close box does (the
    // close handler runs, the application is told to quit). The interpreter
    // throws SilentStop right after this returns.
    virtual void closeMainWindow() = 0;

    // APPLICATIONMAXIMIZE(): window state maximized.
    virtual void maximizeWindow() = 0;

    // APPLICATIONMINIMIZE(): minimize the application to the task bar.
    virtual void minimizeApplication() = 0;

    // LOADHTML: navigate the browser to the executable's folder followed by
    // this path. The path is in the book's Windows form (backslashes,
    // possibly empty); the target turns it into a local file address.
    virtual void navigate(const std::string& bookRelativePath) = 0;

    // The index page path of the settings (field index_path).
    virtual std::string indexPath() const = 0;

    // DESABILITARMENU: disable the menu item whose object name is `name`
    // (the "MENUx…" names of the menu bar); nothing when no item has it.
    virtual void disableMenuByName(const std::string& name) = 0;

    // The tool buttons b_home, b_volta, b_proximo, b_refresh, b_stop,
    // bot_selectall, botao_copiar, bt_imprimir, bt_sair, b_about.
    enum class Button { Home, Back, Forward, Refresh, Stop, SelectAll, Copy, Print, Exit, About };

    // Run the button's click handler exactly as a click would, whether or not
    // the button is enabled or visible.
    virtual void clickButton(Button button) = 0;
    virtual bool isButtonEnabled(Button button) const = 0;
    virtual void setButtonEnabled(Button button, bool enabled) = 0;

    // toolbar and barra_estado.
    enum class Bar { ToolBar, StatusBar };
    virtual bool isBarVisible(Bar bar) const = 0;
    virtual void setBarVisible(Bar bar, bool visible) = 0;

    // WEBSTOP: stop the current loading (not through b_stop).
    virtual void webStop() = 0;
    // WEBPRINTPREVIEW(), WEBPAGESETUP(): throw when the browser refuses.
    virtual void webPrintPreview() = 0;
    virtual void webPageSetup() = 0;

    // Menu items of the menu bar by 0-based positions, resolved when called:
    // {menu, item} or {menu, item, sub-item}. A position outside the items
    // throws IndexError: listIndexError(position), or "Menu index out of
    // range" where the menu bar, menu or item looked in has never held items;
    // deleteMenuItem throws "Menu index out of range" for any position
    // outside the items it removes from. A deleted item is gone until the
    // viewer ends and the items after it move up one position.
    virtual void setMenuItemEnabled(const std::vector<int>& position, bool enabled) = 0;
    virtual void renameMenuItem(const std::vector<int>& position, const std::string& caption) = 0;
    virtual void deleteMenuItem(const std::vector<int>& position) = 0;

    // WEBLINK: open the address (the argument, with "http://" before it when
    // it names no scheme) in the reader's web browser. SENDEMAIL: open the
    // address (with "mailto:" before it when it names no scheme) in the mail
    // program. Both hand the text over as one address, never to a command
    // interpreter; a failure to open is not reported.
    virtual void openWebLink(const std::string& address) = 0;
    virtual void sendEmail(const std::string& address) = 0;

    // EXECUTEOROPENFILE: start the file when it is a program, otherwise open
    // it with the program its type is opened with; `parameters` are the
    // program's command-line parameters. The placeholders are already
    // replaced. The file and the parameters must reach the program as the
    // program and its arguments (no shell or command interpreter between), so
    // that no text in them can start a different command. A failure to start
    // or open is not reported.
    virtual void executeOrOpenFile(const std::string& file, const std::string& parameters) = 0;

    // Folders for the placeholders "[Dir]", "[WindowsDir]" and "[SystemDir]":
    // the executable's folder, the system's Windows folder and system folder.
    // Empty when the platform has no such folder. A trailing path separator
    // is optional; the interpreter adds one when missing.
    virtual std::string executableFolder() const = 0;
    virtual std::string windowsFolder() const = 0;
    virtual std::string systemFolder() const = 0;
};

// Runs every command of the action text in order, on the target. A command
// word not in the table, and an empty command, do nothing. The first failing
// command ends the run with its exception. "APPLICATIONEXIT()" ends it with
// SilentStop (core/errors.h) after closing the window: callers end their own
// handling silently on it and show nothing.
void executeActions(std::string_view actionText, ActionTarget& target);

// The text from its first byte within 33..126, cut to 255 bytes, then without
// the bytes outside 33..126 at its end. A view into `text`.
std::string_view trimNonPrintable(std::string_view text);

// The command before its first space (all of it when it has none), with the
// letters a to z upper-cased.
std::string commandWord(std::string_view command);

// The text strictly between the first and the last occurrence of `c`; the
// whole text when `c` does not occur; empty when it occurs once. A view into
// `text`.
std::string_view betweenChars(std::string_view text, char c);

// Argument n (from 1): betweenChars with '"' of field n of the command cut
// at "==" (SplitField). A field that does not exist reads as empty.
std::string commandArgument(int n, std::string_view command);

// The page path of a LOADHTML command relative to the executable's folder:
// `pagePath` without its first (length of F - length of N) characters, where
// F is `indexPath` up to its last backslash and N the name of the folder that
// holds the index page; empty when nothing is left. Throws
// listIndexError(-1) when `indexPath` has no backslash or only a final one.
std::string pageRelativePath(std::string_view indexPath, std::string_view pagePath);

// Replaces "[Dir]", "[WindowsDir]" and "[SystemDir]", in that order, every
// occurrence, letter case ignored, by the folders given, each ending in a
// path separator (one is added when missing; an empty folder stays empty).
std::string replaceFolderPlaceholders(std::string_view file, std::string_view executableFolder,
                                      std::string_view windowsFolder, std::string_view systemFolder);

// Whether the address begins with a scheme and its colon ("https:",
// "mailto:", "ftp:"): a letter, then letters, digits, "+", "-" or ".", two
// characters at least (so a drive letter is none), and no digit right after
// the colon (so "localhost:8080/a" names a host and port, not a scheme).
bool hasAddressScheme(std::string_view address);

// The address as it is when it has a scheme, else `prefix` before it: the
// WEBLINK ("http://") and SENDEMAIL ("mailto:") addresses.
std::string withDefaultScheme(std::string_view address, std::string_view prefix);

// The positions of a menu-item address such as "MENUx1_2" or "MENUx1_2_0":
// the first five characters are dropped whatever they are; the rest must hold
// one "_" (two positions) or two (three positions), otherwise there is no
// address (nullopt). Each part is read by strToInt, which throws
// "'%s' is not a valid integer value" for a part that is not a number.
std::optional<std::vector<int>> menuItemPosition(std::string_view address);

// The command words of the table, upper case, in table order.
std::vector<std::string_view> commandWords();

// The button names that ENABLEBUTTONNAVIGATION and DISABLEBUTTONNAVIGATION
// take, compared exactly.
std::vector<std::string_view> buttonNames();

} // namespace palomith
