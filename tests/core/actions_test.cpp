/*
 * Tests executeActions, which splits an action text on "-@-", trims each piece, reads its
 * upper-cased command word and its "=="-separated quoted arguments, and calls the matching
 * operation on an ActionTarget. RecordingTarget implements that target. Each override appends one
 * text entry to its log, and the getters for button state, bar visibility and menu sizes read
 * fields that a test can preset. An expected log therefore shows which operations ran, with what
 * arguments and in what order. Errors thrown inside a command end the run, and earlier effects
 * stay. The later tests call the helper functions directly with tables of inputs and expected
 * results.
 */
#include "core/actions.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace palomith;

namespace {

using Log = std::vector<std::string>;
using Button = ActionTarget::Button;
using Bar = ActionTarget::Bar;

// Gives the label used in log entries such as "click:Home". The switch returns for every listed
// enumerator, so "?" comes back only for a value that none of the cases match.
const char* buttonName(Button b)
{
    switch (b) {
    case Button::Home: return "Home";
    case Button::Back: return "Back";
    case Button::Forward: return "Forward";
    case Button::Refresh: return "Refresh";
    case Button::Stop: return "Stop";
    case Button::SelectAll: return "SelectAll";
    case Button::Copy: return "Copy";
    case Button::Print: return "Print";
    case Button::Exit: return "Exit";
    case Button::About: return "About";
    }
    return "?";
}

// Joins the numbers with commas and puts no comma before the first. For example, {1, 2, 0} logs as
// "1,2,0", and an empty vector gives "".
std::string positionText(const std::vector<int>& position)
{
    std::string out;
    for (int p : position)
        out += (out.empty() ? "" : ",") + std::to_string(p);
    return out;
}

// Records every operation the commands call, in order, and keeps the state
// that the commands read back (button enabled, bar visible).
class RecordingTarget : public ActionTarget {
public:
    // Every operation appends one entry, in call order, and tests compare the whole vector against
    // the expected Log.
    Log log;
    // Returned by indexPath() and read by LOADHTML. With this value pageRelativePath drops
    // "C:\Books\Site\", which is 14 characters, so "C:\Books\Site\data\pages\p2.htm" navigates to
    // "data\pages\p2.htm".
    std::string index = "C:\\Books\\Site\\data\\index.htm";
    // Replaces [Dir] in EXECUTEOROPENFILE, so "[Dir]tools\run.exe" becomes
    // "C:\Books\Site\tools\run.exe".
    std::string exeFolder = "C:\\Books\\Site\\";
    std::string winFolder = "C:\\WINDOWS";
    std::string sysFolder = "C:\\WINDOWS\\system32\\";
    // A button is enabled exactly when it is absent from this set, so all buttons start enabled.
    std::set<Button> disabled;
    // Both bars start visible, so a toggle command on a fresh target hides. isBarVisible uses
    // at(), so a bar missing from the map would throw std::out_of_range.
    std::map<Bar, bool> visible{{Bar::ToolBar, true}, {Bar::StatusBar, true}};
    // Menu positions that exist: {menu, item count}; others throw as the menu bar does.
    std::map<int, int> menuItems{{0, 3}, {1, 3}};

    // Title and text are joined by "|". An empty argument therefore shows as nothing on its side,
    // as in "message:|Text".
    void showMessage(const std::string& title, const std::string& text) override
    {
        log.push_back("message:" + title + "|" + text);
    }
    void setApplicationTitle(const std::string& title) override { log.push_back("title:" + title); }
    void closeMainWindow() override { log.push_back("close"); }
    void maximizeWindow() override { log.push_back("maximize"); }
    void minimizeApplication() override { log.push_back("minimize"); }
    void navigate(const std::string& path) override { log.push_back("navigate:" + path); }
    std::string indexPath() const override { return index; }
    void disableMenuByName(const std::string& name) override { log.push_back("disableMenuByName:" + name); }
    void clickButton(Button b) override { log.push_back(std::string("click:") + buttonName(b)); }
    bool isButtonEnabled(Button b) const override { return !disabled.contains(b); }
    // Keeps disabled in step with the log, so later isButtonEnabled reads, such as the one WEBBACK
    // makes, see the change.
    void setButtonEnabled(Button b, bool enabled) override
    {
        log.push_back(std::string(enabled ? "enable:" : "disable:") + buttonName(b));
        if (enabled)
            disabled.erase(b);
        else
            disabled.insert(b);
    }
    bool isBarVisible(Bar bar) const override { return visible.at(bar); }
    // Stores the new state, so a later SHOWORHIDE toggle reads it and flips from there.
    void setBarVisible(Bar bar, bool on) override
    {
        log.push_back(std::string(on ? "show:" : "hide:") + (bar == Bar::ToolBar ? "ToolBar" : "StatusBar"));
        visible[bar] = on;
    }
    void webStop() override { log.push_back("webStop"); }
    void webPrintPreview() override { log.push_back("printPreview"); }
    void webPageSetup() override { log.push_back("pageSetup"); }
    // check runs before logging, so a position that does not exist throws and leaves no log entry.
    void setMenuItemEnabled(const std::vector<int>& position, bool enabled) override
    {
        check(position);
        log.push_back(std::string(enabled ? "menuEnable:" : "menuDisable:") + positionText(position));
    }
    void renameMenuItem(const std::vector<int>& position, const std::string& caption) override
    {
        check(position);
        log.push_back("menuRename:" + positionText(position) + "|" + caption);
    }
    void deleteMenuItem(const std::vector<int>& position) override
    {
        check(position);
        log.push_back("menuDelete:" + positionText(position));
    }
    void openWebLink(const std::string& address) override { log.push_back("webLink:" + address); }
    void sendEmail(const std::string& address) override { log.push_back("email:" + address); }
    // File and parameters are joined by "|". An empty parameter string leaves the entry ending in
    // "|".
    void executeOrOpenFile(const std::string& file, const std::string& parameters) override
    {
        log.push_back("execute:" + file + "|" + parameters);
    }
    std::string executableFolder() const override { return exeFolder; }
    std::string windowsFolder() const override { return winFolder; }
    std::string systemFolder() const override { return sysFolder; }

private:
    // Throws listIndexError when the menu index has no entry in menuItems, or when the item index
    // falls outside [0, count). Only the first two numbers are checked, so the third number of {1,
    // 2, 0} passes whatever its value. For example, {0, 9} finds menu 0 with 3 items, and since 9
    // >= 3 it throws with 9. A vector with fewer than two numbers makes at() throw
    // std::out_of_range.
    void check(const std::vector<int>& position) const
    {
        const auto menu = menuItems.find(position.at(0));
        if (menu == menuItems.end())
            throw listIndexError(position.at(0));
        if (position.at(1) < 0 || position.at(1) >= menu->second)
            throw listIndexError(position.at(1));
    }
};

// A fresh target per call keeps button, bar and log state from leaking between table rows.
Log run(const std::string& actionText)
{
    RecordingTarget target;
    executeActions(actionText, target);
    return target.log;
}

// One table row: an action text and the exact log it must produce, where an empty log means
// nothing was called.
struct RunCase {
    std::string text;
    Log expected;
};

// SCOPED_TRACE adds the action text to any failure message, because table rows carry no name of
// their own.
void expectRuns(const std::vector<RunCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE("action text: " + c.text);
        EXPECT_EQ(run(c.text), c.expected);
    }
}

} // namespace

// Every word of the command table reaches its operation with its arguments.
TEST(executeActions, EveryCommandWordDispatches)
{
    expectRuns({
        {R"(MESSAGE "Notice"=="Hello")", {"message:Notice|Hello"}},
        {R"(APPLICATIONTITLE "My Book")", {"title:My Book"}},
        {"APPLICATIONMAXIMIZE()", {"maximize"}},
        {"APPLICATIONMINIMIZE()", {"minimize"}},
        {R"(LOADHTML "C:\Books\Site\data\pages\p2.htm")", {"navigate:data\\pages\\p2.htm"}},
        {R"(DESABILITARMENU "MENUx0_1")", {"disableMenuByName:MENUx0_1"}},
        {"WEBHOME()", {"click:Home"}},
        {"WEBBACK()", {"click:Back"}},
        {"WEBNEXT()", {"click:Forward"}},
        {"WEBREFRESH()", {"click:Refresh"}},
        {"WEBSTOP", {"webStop"}},
        {"WEBSELECTALL()", {"click:SelectAll"}},
        {"WEBSELECTIONCOPY()", {"click:Copy"}},
        {"WEBPRINTPAGE()", {"click:Print"}},
        {"SHOWFORMABOUT()", {"click:About"}},
        {"HIDESTATUSBAR()", {"hide:StatusBar"}},
        {"SHOWSTATUSBAR()", {"show:StatusBar"}},
        {"SHOWBUTTONSNAVIGATIONS()", {"show:ToolBar"}},
        {"HIDEBUTTONSNAVIGATIONS()", {"hide:ToolBar"}},
        {R"(ENABLEBUTTONNAVIGATION "BUTTON_HOME")", {"enable:Home"}},
        {R"(DISABLEBUTTONNAVIGATION "BUTTON_HOME")", {"disable:Home"}},
        {"SHOWORHIDEBUTTONSNAVIGATIONS()", {"hide:ToolBar"}},
        {"SHOWORHIDESTATUSBAR()", {"hide:StatusBar"}},
        {R"(DISABLEMENUITEM "MENUx1_2")", {"menuDisable:1,2"}},
        {R"(DELETEMENUITEM "MENUx0_1")", {"menuDelete:0,1"}},
        {R"(ENABLEMENUITEM "MENUx1_2_0")", {"menuEnable:1,2,0"}},
        {R"(RENAMEMENUITEM "MENUx0_0"=="&Open")", {"menuRename:0,0|&Open"}},
        {R"(WEBLINK "www.example.org/a?b=c")", {"webLink:http://www.example.org/a?b=c"}},
        {R"(SENDEMAIL "me@example.org")", {"email:mailto:me@example.org"}},
        // An address with its own scheme is taken as it is.
        {R"(WEBLINK "https://example.org/a")", {"webLink:https://example.org/a"}},
        {R"(WEBLINK "localhost:8080/a")", {"webLink:http://localhost:8080/a"}},
        {R"(SENDEMAIL "MAILTO:me@example.org?subject=Oi")", {"email:MAILTO:me@example.org?subject=Oi"}},
        {"WEBPRINTPREVIEW()", {"printPreview"}},
        {"WEBPAGESETUP()", {"pageSetup"}},
        {R"(EXECUTEOROPENFILE "[Dir]tools\run.exe"=="-x 1")", {"execute:C:\\Books\\Site\\tools\\run.exe|-x 1"}},
    });
}

// The command word is everything up to the first space, so the parentheses belong to it. WEBSTOP
// is the only word written without them. "WEBHOME ()" yields the word "WEBHOME", which is not in
// the table, and "WEBSTOP()" is not in the table either.
TEST(executeActions, CommandWordsIgnoreLetterCaseButNotParentheses)
{
    expectRuns({
        {"webhome()", {"click:Home"}},
        {"WebHome()", {"click:Home"}},
        {"WEBHOME", {}},
        {"WEBHOME ()", {}},
        {"WEBSTOP", {"webStop"}},
        {"webStop", {"webStop"}},
        {"WEBSTOP()", {}},
        {"ShowOrHideStatusBar()", {"hide:StatusBar"}},
        {R"(message "a"=="b")", {"message:a|b"}},
        {"NOSUCHCOMMAND()", {}},
        // Only a to z change: an accented letter keeps the word out of the table.
        {"WEBHOM\xc9()", {}},
    });
}

// Each "=="-field is cut to the text between its first and last quote. Tracing 'MESSAGE x"  Ti tle
// "y=="Text"', field 1 is 'MESSAGE x"  Ti tle "y', and between its quotes lies '  Ti tle '. A
// field without quotes is returned whole, so "message" also becomes its own title.
TEST(executeActions, ArgumentsComeFromBetweenTheOuterQuotes)
{
    expectRuns({
        // Word glued to its quote: the word is the whole command, not in the table.
        {R"(MESSAGE"a"=="b")", {}},
        // Quotes inside the outer pair stay.
        {R"(APPLICATIONTITLE "The "Best" Book")", {"title:The \"Best\" Book"}},
        // Text outside the quotes is dropped; letter case and inner blanks stay.
        {R"(MESSAGE x"  Ti tle "y=="Text")", {"message:  Ti tle |Text"}},
        // No quotes: argument 1 is the whole field, command word as written.
        {"message", {"message:message|"}},
        {"WEBLINK example.org", {"webLink:http://WEBLINK example.org"}},
        // One quote: empty.
        {R"(MESSAGE Title"=="Text")", {"message:|Text"}},
        // Argument 2 missing or empty.
        {R"(RENAMEMENUITEM "MENUx0_0")", {"menuRename:0,0|"}},
        {R"(MESSAGE "T"=="")", {"message:T|"}},
        {R"(MESSAGE ""=="")", {"message:|"}},
    });
}

// Splitting 'MESSAGE "a==b"=="c"' on "==" gives 'MESSAGE "a', 'b"' and '"c"'. The first two fields
// hold one quote each, so both read empty. After a "-@-" split, 'WEBHOME() "=="c"' still has the
// word WEBHOME(), but without the space the word becomes 'WEBHOME()"=="C"', which is not a
// command. In "-@-@-", the text left after the first separator is "@-WEBSTOP", whose word is not
// in the table.
TEST(executeActions, SeparatorsHaveNoEscape)
{
    expectRuns({
        // "==" inside an argument ends its field: both fields then hold one quote.
        {R"(MESSAGE "a==b"=="c")", {"message:|"}},
        // "-@-" inside an argument ends the command; the rest is a command of its own.
        {R"(MESSAGE "a-@-b"=="c")", {"message:|"}},
        {R"(MESSAGE "a-@-WEBHOME() "=="c")", {"message:|", "click:Home"}},
        {R"x(MESSAGE "a-@-WEBHOME()"=="c")x", {"message:|"}},
        // Commands run in order; empty pieces are skipped.
        {"HIDESTATUSBAR()-@-SHOWBUTTONSNAVIGATIONS()", {"hide:StatusBar", "show:ToolBar"}},
        {"-@-WEBHOME()-@--@-WEBSTOP-@-", {"click:Home", "webStop"}},
        {"", {}},
        {"-@-", {}},
        {"-@--@--@-", {}},
        {" \t-@-\r\n-@- ", {}},
        // A separator that overlaps its neighbour: "-@-@-" holds one separator.
        {"WEBHOME()-@-@-WEBSTOP", {"click:Home"}},
    });
}

// Only characters from '!' to '~' survive at the ends of a command. Tabs, spaces, control bytes,
// 127 and every byte above it are stripped there, but kept once a printable character has started
// the command.
TEST(executeActions, BlanksAndControlCharactersAroundCommandsAreIgnored)
{
    expectRuns({
        {" \t\r\nWEBHOME() \r\n", {"click:Home"}},
        {"WEBHOME()\r\n-@-\r\n\tWEBSTOP\r\n", {"click:Home", "webStop"}},
        // Bytes of 127 and more count as blanks at the ends, accented letters too.
        {"\xa0\xe9\x7fWEBHOME()\xff", {"click:Home"}},
        {"\x01\x1f WEBSTOP\x7f", {"webStop"}},
        // Blanks inside the argument stay.
        {" APPLICATIONTITLE \" a \" \t", {"title: a "}},
    });
}

// The prefix 'MESSAGE "T"=="' is 14 characters long. fits adds 240 'x' characters and a closing
// quote, giving 255 characters. tooLong adds 241, giving 256, so the cut at 255 removes the
// closing quote and field 2 then holds a single quote.
TEST(executeActions, LongCommandIsCutAt255Characters)
{
    // The first printable character starts the count: leading blanks are free.
    const std::string prefix = R"(MESSAGE "T"==")";
    const std::string fits = prefix + std::string(255 - prefix.size() - 1, 'x') + "\"";
    ASSERT_EQ(fits.size(), 255u);
    EXPECT_EQ(run("   \t" + fits), (Log{"message:T|" + std::string(255 - prefix.size() - 1, 'x')}));

    // One character more and the closing quote is cut off: the text reads empty.
    const std::string tooLong = prefix + std::string(255 - prefix.size(), 'x') + "\"";
    // Field 2 here has an opening quote but no closing one, so it reads empty while field 1 is
    // still "T".
    EXPECT_EQ(run(tooLong), (Log{"message:T|"}));

    // Only the command is cut, not the action text: the next command still runs.
    EXPECT_EQ(run(tooLong + std::string(300, 'y') + "-@-WEBSTOP"), (Log{"message:T|", "webStop"}));
}

// The quoted argument must equal a listed name exactly, byte for byte. Lower case, a leading
// blank, BUTTON_BACK, BUTTON_FORWARD and an unquoted name (where the whole field is taken) all
// call nothing.
TEST(executeActions, ButtonNamesAreExactAndCaseSensitive)
{
    const std::vector<std::pair<std::string, std::string>> names{
        {"BUTTON_HOME", "Home"},   {"BUTTON_COPY", "Copy"},   {"BUTTON_SELECTALL", "SelectAll"},
        {"BUTTON_PRINT", "Print"}, {"BUTTON_ABOUT", "About"}, {"BUTTON_STOP", "Stop"},
        {"BUTTON_REFRESH", "Refresh"}, {"BUTTON_EXIT", "Exit"},
    };
    // Each name is checked through both commands, the second written in lower case, so the command
    // word's case is also covered.
    for (const auto& [name, button] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run("ENABLEBUTTONNAVIGATION \"" + name + "\""), (Log{"enable:" + button}));
        EXPECT_EQ(run("disablebuttonnavigation \"" + name + "\""), (Log{"disable:" + button}));
    }
    expectRuns({
        {R"(ENABLEBUTTONNAVIGATION "button_home")", {}},
        {R"(ENABLEBUTTONNAVIGATION "Button_Home")", {}},
        {R"(ENABLEBUTTONNAVIGATION " BUTTON_HOME")", {}},
        {R"(DISABLEBUTTONNAVIGATION "BUTTON_BACK")", {}},
        {R"(DISABLEBUTTONNAVIGATION "BUTTON_FORWARD")", {}},
        {"DISABLEBUTTONNAVIGATION BUTTON_HOME", {}},
    });
}

// WEBBACK and WEBNEXT read isButtonEnabled first and do nothing while their button is disabled.
// The second run shows the two checks are independent: Back is clicked while Forward is skipped.
TEST(executeActions, BackAndForwardFollowTheirButtonsEnabledState)
{
    RecordingTarget target;
    target.disabled = {Button::Back, Button::Forward};
    executeActions("WEBBACK()-@-WEBNEXT()", target);
    EXPECT_TRUE(target.log.empty());

    target.disabled = {Button::Forward};
    executeActions("WEBBACK()-@-WEBNEXT()", target);
    EXPECT_EQ(target.log, (Log{"click:Back"}));
}

// Unlike Back and Forward, these buttons are clicked even right after Home was disabled and the
// toolbar hidden.
TEST(executeActions, OtherButtonsArePressedWhetherEnabledOrShown)
{
    RecordingTarget target;
    executeActions("DISABLEBUTTONNAVIGATION \"BUTTON_HOME\"-@-HIDEBUTTONSNAVIGATIONS()-@-"
                   "WEBHOME()-@-WEBREFRESH()-@-WEBSELECTALL()-@-WEBSELECTIONCOPY()-@-WEBPRINTPAGE()-@-"
                   "SHOWFORMABOUT()",
                   target);
    EXPECT_EQ(target.log, (Log{"disable:Home", "hide:ToolBar", "click:Home", "click:Refresh", "click:SelectAll",
                               "click:Copy", "click:Print", "click:About"}));
}

// Each toggle reads the current visibility and sets the opposite. The toolbar starts hidden here,
// so its first toggle shows it, while the status bar, starting visible, hides first.
TEST(executeActions, ToggleCommandsFlipTheBarsEachTime)
{
    RecordingTarget target;
    target.visible[Bar::ToolBar] = false;
    executeActions("SHOWORHIDEBUTTONSNAVIGATIONS()-@-SHOWORHIDESTATUSBAR()-@-"
                   "SHOWORHIDEBUTTONSNAVIGATIONS()-@-SHOWORHIDESTATUSBAR()",
                   target);
    EXPECT_EQ(target.log, (Log{"show:ToolBar", "hide:StatusBar", "hide:ToolBar", "show:StatusBar"}));
}

// APPLICATIONEXIT() calls closeMainWindow and then throws SilentStop. Commands before it keep
// their effects and commands after it never run.
TEST(executeActions, ApplicationExitClosesAndEndsTheRunSilently)
{
    {
        RecordingTarget target;
        EXPECT_THROW(executeActions(R"(MESSAGE "Bye"=="See you"-@-APPLICATIONEXIT()-@-WEBHOME())", target),
                     SilentStop);
        EXPECT_EQ(target.log, (Log{"message:Bye|See you", "close"}));
    }
    {
        RecordingTarget target;
        EXPECT_THROW(executeActions(R"(applicationexit()-@-MESSAGE "Bye"=="See you")", target), SilentStop);
        EXPECT_EQ(target.log, (Log{"close"}));
    }
    {
        // Without parentheses it is no command at all.
        RecordingTarget target;
        EXPECT_NO_THROW(executeActions("APPLICATIONEXIT-@-WEBSTOP", target));
        EXPECT_EQ(target.log, (Log{"webStop"}));
    }
}

// menuItemPosition drops the first five characters and reads the rest as numbers split by "_".
// Only two or three numbers lead to a call, and other counts are ignored without error. Unquoted,
// "DISABLEMENUITEM" minus five characters is "LEMENUITEM", which has no "_".
TEST(executeActions, MenuItemAddressesNeedOneOrTwoUnderscores)
{
    expectRuns({
        {R"(DISABLEMENUITEM "MENUx1")", {}},
        {R"(DISABLEMENUITEM "MENUx1_2")", {"menuDisable:1,2"}},
        {R"(DISABLEMENUITEM "MENUx1_2_0")", {"menuDisable:1,2,0"}},
        {R"(DISABLEMENUITEM "MENUx1_2_0_0")", {}},
        {R"(DELETEMENUITEM "MENUx1_2_0_0")", {}},
        {R"(RENAMEMENUITEM "MENUx1"=="New")", {}},
        // The first five characters are dropped whatever they are.
        {R"(ENABLEMENUITEM "menu_0_1")", {"menuEnable:0,1"}},
        {R"(ENABLEMENUITEM "ABCDE1_2")", {"menuEnable:1,2"}},
        // Written without quotes, the address is the whole field: "LEMENUITEM", no "_".
        {"DISABLEMENUITEM", {}},
        {R"(DISABLEMENUITEM "")", {}},
    });
}

// A piece that is not an integer throws ConvertError quoting the piece. "MENUx_2" minus five
// characters leaves "_2", whose first piece is empty. The trailing blank in "2 " is not trimmed.
// WEBSTOP has already run, and WEBHOME never does.
TEST(executeActions, MenuItemAddressWithABadNumberFailsAndStopsTheRun)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(DISABLEMENUITEM "MENUx1_a")", "'a' is not a valid integer value"},
        {R"(DELETEMENUITEM "MENUx1_2_x")", "'x' is not a valid integer value"},
        {R"(ENABLEMENUITEM "MENUx_2")", "'' is not a valid integer value"},
        {R"(RENAMEMENUITEM "MENU1_2"=="New")", "'' is not a valid integer value"},
        {R"(RENAMEMENUITEM "MENUx1_2 "=="New")", "'2 ' is not a valid integer value"},
    };
    for (const auto& [command, message] : cases) {
        SCOPED_TRACE(command);
        RecordingTarget target;
        try {
            executeActions("WEBSTOP-@-" + command + "-@-WEBHOME()", target);
            ADD_FAILURE() << "no error";
        } catch (const ConvertError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_EQ(target.log, (Log{"webStop"}));
    }
}

// The IndexError from RecordingTarget::check passes through executeActions unchanged. The status
// bar stays hidden because that command ran first.
TEST(executeActions, TargetErrorsEndTheRunAndKeepEarlierEffects)
{
    RecordingTarget target;
    try {
        executeActions(R"(HIDESTATUSBAR()-@-DISABLEMENUITEM "MENUx0_9"-@-WEBHOME())", target);
        ADD_FAILURE() << "no error";
    } catch (const IndexError& e) {
        EXPECT_EQ(std::string(e.what()), "List index out of bounds (9)");
    }
    EXPECT_EQ(target.log, (Log{"hide:StatusBar"}));
    EXPECT_FALSE(target.visible[Bar::StatusBar]);
}

// With the relative index "data\index.htm" nothing is dropped, so both page paths, including the
// absolute D: path, navigate as written.
TEST(executeActions, LoadHtmlMapsThePageBesideTheExecutable)
{
    RecordingTarget target;
    target.index = R"(data\index.htm)";
    executeActions(R"(LOADHTML "data\p2.htm"-@-LOADHTML "D:\Other\x.htm")", target);
    EXPECT_EQ(target.log, (Log{"navigate:data\\p2.htm", "navigate:D:\\Other\\x.htm"}));

    // An index path without a folder makes the command fail before navigating.
    target.log.clear();
    // A bare file name gives pageRelativePath no folder, so the IndexError with -1 ends the run
    // after WEBSTOP.
    target.index = "index.htm";
    try {
        executeActions(R"(WEBSTOP-@-LOADHTML "data\p2.htm"-@-WEBHOME())", target);
        ADD_FAILURE() << "no error";
    } catch (const IndexError& e) {
        EXPECT_EQ(std::string(e.what()), "List index out of bounds (-1)");
    }
    EXPECT_EQ(target.log, (Log{"webStop"}));
}

// Placeholders match in any letter case and are replaced only in argument 1. The parameters pass
// through as written, and a name without placeholders passes through unchanged.
TEST(executeActions, ExecuteOrOpenFileReplacesPlaceholdersInTheFileOnly)
{
    RecordingTarget target;
    executeActions(R"(EXECUTEOROPENFILE "[dir]a.exe"=="[Dir]b.txt [SYSTEMDIR]")"
                   R"(-@-EXECUTEOROPENFILE "[WINDOWSDIR]notepad.exe [DIR]x [sYsTeMdIr]y")"
                   R"(-@-EXECUTEOROPENFILE "readme.txt")",
                   target);
    EXPECT_EQ(target.log, (Log{
                              "execute:C:\\Books\\Site\\a.exe|[Dir]b.txt [SYSTEMDIR]",
                              "execute:C:\\WINDOWS\\notepad.exe C:\\Books\\Site\\x C:\\WINDOWS\\system32\\y|",
                              "execute:readme.txt|",
                          }));
}

// Leading characters outside '!' to '~' are skipped, the rest is cut to 255 characters, and then
// the same characters are stripped from the new end. In the 254-character case the cut keeps
// "a...a " and drops "b", and the trailing blank then goes.
TEST(trimNonPrintable, SkipsCutsAndStrips)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},
        {" \t\r\n", ""},
        {"\x80\xff", ""},
        {"  WEBHOME()  ", "WEBHOME()"},
        {"!~", "!~"},
        {"\x20\x21\x7e\x7f", "\x21\x7e"},
        {"A B\tC", "A B\tC"},
        {"\xe9t\xe9", "t"},
        // Cut to 255 first, then the blanks at the new end go.
        {"  " + std::string(254, 'a') + " b", std::string(254, 'a')},
        {std::string(255, 'a') + "b", std::string(255, 'a')},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(trimNonPrintable(text), expected);
    }
}

// Only ASCII a to z are upper-cased, so é stays. Only a space ends the word, so a tab stays inside
// it, and text without a space is the word entire.
TEST(commandWord, TakesTheTextBeforeTheFirstSpaceUpperCased)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"webhome()", "WEBHOME()"},
        {R"(message "a" "b")", "MESSAGE"},
        {R"(message"a")", "MESSAGE\"A\""},
        {"m\xe9ssage x", "M\xe9SSAGE"},
        {"tab\there x", "TAB\tHERE"},
        {"", ""},
    };
    for (const auto& [command, word] : cases) {
        SCOPED_TRACE(command);
        EXPECT_EQ(commandWord(command), word);
    }
}

// When the character does not occur, the whole text comes back. A single occurrence yields an
// empty string.
TEST(betweenChars, TakesTheTextBetweenFirstAndLastOccurrence)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(MESSAGE "a")", "a"},
        {R"(x"a"b"c"y)", R"(a"b"c)"},
        {"no quotes", "no quotes"},
        {R"(one " only)", ""},
        {R"("")", ""},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(betweenChars(text, '"'), expected);
    }
    EXPECT_EQ(betweenChars("(a)(b)", ')'), "(b");
}

// Splitting on "==" gives 'MESSAGE "One"', '"Two"', 'Three', an empty field from "====", and
// '"Five"'. Field 3 has no quotes, so it is returned whole, and field 6 lies past the end, so it
// is empty.
TEST(commandArgument, TakesFieldNBetweenQuotes)
{
    const std::string command = R"(MESSAGE "One"=="Two"==Three===="Five")";
    EXPECT_EQ(commandArgument(1, command), "One");
    EXPECT_EQ(commandArgument(2, command), "Two");
    EXPECT_EQ(commandArgument(3, command), "Three");
    EXPECT_EQ(commandArgument(4, command), "");
    EXPECT_EQ(commandArgument(5, command), "Five");
    EXPECT_EQ(commandArgument(6, command), "");
    EXPECT_EQ(commandArgument(1, "WEBLINK"), "WEBLINK");
}

// The number of characters dropped from the page is the length of the index path up to the folder
// holding the index file. For "C:\Books\Site\data\index.htm" that prefix is "C:\Books\Site\", 14
// characters, so "D:\Elsewhere\xx\data\a.htm" loses "D:\Elsewhere\x". A page of 15 characters
// keeps one.
TEST(pageRelativePath, KeepsThePartFromTheIndexFolderOn)
{
    struct Case {
        std::string index, page, expected;
    };
    const std::vector<Case> cases{
        {R"(C:\Books\Site\data\index.htm)", R"(C:\Books\Site\data\pages\p2.htm)", R"(data\pages\p2.htm)"},
        // Relative index path: nothing is dropped.
        {R"(data\index.htm)", R"(data\p2.htm)", R"(data\p2.htm)"},
        {R"(\index.htm)", R"(anything)", R"(anything)"},
        // The drop counts characters; it does not compare folders.
        {R"(C:\Books\Site\data\index.htm)", R"(D:\Elsewhere\xx\data\a.htm)", R"(x\data\a.htm)"},
        // A page path no longer than the drop gives nothing.
        {R"(C:\Books\Site\data\index.htm)", R"(C:\Books\Sit)", ""},
        {R"(C:\Books\Site\data\index.htm)", R"(C:\Books\Site)", ""},
        {R"(C:\Books\Site\data\index.htm)", R"(C:\Books\Site\)", ""},
        {R"(C:\Books\Site\data\index.htm)", R"(C:\Books\Site\d)", "d"},
        {R"(C:\Books\Site\data\index.htm)", "", ""},
        // Empty pieces between backslashes count.
        {R"(C:\Books\\index.htm)", R"(C:\Books\\p.htm)", R"(\p.htm)"},
        // A final backslash after others: the folder is the one before it.
        {R"(C:\Books\)", R"(C:\Books\p.htm)", R"(Books\p.htm)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index + " + " + c.page);
        EXPECT_EQ(pageRelativePath(c.index, c.page), c.expected);
    }
}

TEST(pageRelativePath, FailsWithoutAFolderInTheIndexPath)
{
    // Each of these index paths must throw IndexError with -1, the same type that the menu check
    // in RecordingTarget throws.
    for (const std::string index : {"index.htm", "", "data\\"}) {
        SCOPED_TRACE(index);
        try {
            pageRelativePath(index, "data\\p.htm");
            ADD_FAILURE() << "no error";
        } catch (const IndexError& e) {
            EXPECT_EQ(std::string(e.what()), "List index out of bounds (-1)");
        }
    }
}

// Replacement ignores letter case and hits every occurrence. A folder already ending in "\" or "/"
// is used as is. "/opt/book" gets "/" appended and "book" gets "\". An empty folder removes the
// placeholder and adds no separator, and an unclosed "[Dir" is left alone.
TEST(ReplaceFolderPlaceholders, ReplacesEveryOccurrenceWithFoldersEndingInASeparator)
{
    struct Case {
        std::string file, dir, windows, system, expected;
    };
    const std::vector<Case> cases{
        {"[Dir]a [dir]b [DIR]c", "C:\\B", "", "", "C:\\B\\a C:\\B\\b C:\\B\\c"},
        {"[Dir]a", "C:\\B\\", "", "", "C:\\B\\a"},
        {"[Dir]a", "/opt/book", "", "", "/opt/book/a"},
        {"[Dir]a", "/opt/book/", "", "", "/opt/book/a"},
        {"[Dir]a", "book", "", "", "book\\a"},
        {"[WindowsDir]w [SystemDir]s", "", "C:\\WINNT", "C:\\WINNT\\System32", "C:\\WINNT\\w C:\\WINNT\\System32\\s"},
        // A folder the platform lacks leaves the rest of the name as written.
        {"[windowsdir]notepad.exe", "C:\\B\\", "", "", "notepad.exe"},
        {"[Dir", "C:\\B\\", "", "", "[Dir"},
        {"[Dir][Dir]", "x\\", "", "", "x\\x\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(replaceFolderPlaceholders(c.file, c.dir, c.windows, c.system), c.expected);
    }
}

// The result is nullopt unless there are exactly two or three numbers. "MENU_" minus five
// characters is empty. A minus sign parses, so negative positions come through.
TEST(MenuItemPosition, ReadsTwoOrThreePositions)
{
    using P = std::optional<std::vector<int>>;
    const std::vector<std::pair<std::string, P>> cases{
        {"MENUx1_2", P{{1, 2}}},
        {"MENUx10_0_7", P{{10, 0, 7}}},
        {"MENUx1", std::nullopt},
        {"MENUx1_2_3_4", std::nullopt},
        {"MENU_", std::nullopt},
        {"", std::nullopt},
        {"MENUx-1_2", P{{-1, 2}}},
    };
    for (const auto& [address, expected] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(menuItemPosition(address), expected);
    }
}
