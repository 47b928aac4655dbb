/*
 * Tests for checkBook, which reads a settings source and a page folder and returns diagnostics.
 * Each CheckCase gives named-form settings text, page files and the diagnostics it must produce.
 * The parameterised test builds a temporary folder "data" holding the pages and prepends a default
 * index_path when the case has none. It then requires an exact one-to-one match between expected
 * and found diagnostics. Separate tests cover by-line text with too few lines, and pagesBesideBook
 * finding the page folder whatever its letter case.
 */
#include "tools/checks.h"
#include "tools/settingsformat.h"

#include "testfiles.h"

#include <gtest/gtest.h>

#include <map>

using namespace palomith;
using namespace palomith::testfiles;

namespace {

// Describes one diagnostic a case requires. It matches a found item with the same file, line and
// severity whose message contains fragment.
struct Expected {
    std::string file; // "s" for the settings file, else a page's path in the page folder
    // This is a line in the case's own settings text, before any index_path line is prepended. For
    // the settings file, 0 means the diagnostic has no line and is never shifted.
    int line;
    bool error;
    // Only a substring of the message, so an expectation need not spell out the whole text.
    std::string fragment;
};

struct CheckCase {
    const char* name;
    std::string settings; // named form, with index_path C:\Book\data\index.htm unless it says otherwise
    std::map<std::string, std::string> pages; // relative path -> content; index.htm is added when absent
    // An empty list means the case must produce no diagnostics at all, since every found item has
    // to be matched.
    std::vector<Expected> expected;
};

// gtest finds this overload by argument-dependent lookup and prints a failing parameter by its
// name instead of its raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

// A parameterised fixture; each instance receives one CheckCase through GetParam.
class Checks : public ::testing::TestWithParam<CheckCase> {};

// A menu definition that the first case shows raises nothing. It has one menu with three items,
// MENUx0_0 to MENUx0_2, and item 1 holds two sub-items, MENUx0_1_0 and MENUx0_1_1. Actions are set
// for MENUx0_0 and MENUx0_1_0, so cases can address existing items.
const char* const kMenu = "menu_bar_on = true\n"
                          "[GERAL]\n"
                          "MENU_0=&Book\n"
                          "[MENU]\n"
                          "ITENS_0=Home-@-Go-@-Exit\n"
                          "[SUBMENUS]\n"
                          "ITENS-|0.1|=Back-@-Next\n"
                          "[ACOES]\n"
                          "MENUx0_0=WEBHOME()\n"
                          "MENUx0_1_0=WEBBACK()\n";

// Each case lists every diagnostic checkBook must produce for it, in any order; the case names
// also become test names.
std::vector<CheckCase> cases()
{
    return {
        {"clean book with menu and pages",
         std::string("title = T\nstartup_actions = LOADHTML \"C:\\Book\\data\\sub\\p2.htm\"-@-DISABLEMENUITEM \"MENUx0_1_1\"\n") + kMenu,
         {{"sub/p2.htm", "<a href=\"../index.htm\">i</a><img src='pic.png'>"}, {"sub/pic.png", "png"},
          {"index.htm", "<a href=\"ACTION:MESSAGE%20%A%==%B%\">m</a>\n<a href=\"sub/p2.htm#top\">p</a> <a href=http://x.org>w</a>"}},
         {}},
        {"value grammars",
         "title = T\n"
         "gradient_caption_on = yes\n"
         "gradient_start_color = #102030\n"
         "window_width = 0\n"
         "window_height = wide\n"
         "caption_font = Arial,10,red\n"
         "border_mode = 3\n"
         "start_maximized = false\n"
         "open_effect_on = true\n"
         "open_effect = 14\n"
         "about_name_size = big\n",
         {},
         {{"s", 2, true, "gradient_caption_on (settings line 1): 'yes' is not a valid boolean value"},
          {"s", 3, true, "here write $302010"},
          {"s", 4, true, "window_width (settings line 5): a window needs a size above 0"},
          {"s", 5, true, "window_height (settings line 6): 'wide' is not a valid integer value"},
          {"s", 6, true, "caption_font (settings line 20): the colour 'red' is not a valid integer value"},
          {"s", 7, false, "border_mode (settings line 4): \"3\" leaves the border as it is"},
          {"s", 8, false, "start_maximized (settings line 3): \"false\" opens the window maximised"},
          {"s", 10, false, "effects are numbered 0 to 13"},
          {"s", 11, true, "about_name_size (settings line 98): 'big' is not a valid integer value"}}},
        {"lines read only when switched on are warnings",
         "title = T\nopen_effect = x\nctrl_a_blocked = maybe\nselect_all_button_on = true\ncaption_font = Arial,10,clRed,bold\n",
         {},
         {{"s", 2, false, "open_effect (settings line 23): 'x' is not a valid integer value"},
          {"s", 3, false, "ctrl_a_blocked (settings line 92): 'maybe'"},
          {"s", 5, false, "hold none of the style words"}}},
        {"index paths",
         "title = T\nindex_path = /home/me/book/data/index.htm\nalt_home_on = true\nalt_home_path = C:\\index.htm\n",
         {},
         {{"s", 2, true, "is not a Windows path; the viewer keeps only the folder and file names after the last two backslashes: write C:\\Book\\data\\index.htm"},
          {"s", 4, true, "alt_home_path (settings line 81): \"C:\\index.htm\" has no folder before the file name"}}},
        {"index page looked up without letter case, in a folder of the right name",
         "title = T\nindex_path = C:\\X\\DATA\\INDEX.HTM\nalt_home_on = true\nalt_home_path = C:\\X\\pages\\home.htm\n",
         {{"index.htm", "<p>i</p>"}},
         {{"s", 4, true, "the viewer looks for \"pages\\home.htm\" beside the book, but the page folder is named \"data\""}}},
        {"relative index path",
         "index_path = data\\index.htm\nstartup_actions = LOADHTML \"data\\sub.htm\"-@-LOADHTML \"other\\x.htm\"\n",
         {{"index.htm", "<p>i</p>"}, {"sub.htm", "<p>s</p>"}},
         {{"s", 2, true, "LOADHTML page \"other\\x.htm\" is not below the index page's folder \"data\"; the viewer drops its first 0 characters"}}},
        {"missing index page",
         "title = T\nindex_path = C:\\X\\data\\start.htm\n",
         {{"index.htm", "<p>i</p>"}},
         {{"s", 2, true, "the viewer looks for \"data\\start.htm\" beside the book, which is not in the page folder"}}},
        {"action texts",
         "title = T\n"
         "startup_actions = webhome()-@-WEBHOME-@-MESSAGE\"a\"-@-FROBNICATE-@--@-  -@-MESSAGE \"only title\"\n"
         "hint_home = x\n"
         "msg_index_missing = m\n"
         "about_title = MESSAGE a\n",
         {},
         {{"s", 2, true, "unknown command word \"WEBHOME\" in \"WEBHOME\"; did you mean WEBHOME()?"},
          {"s", 2, true, "put a space between MESSAGE and its first argument"},
          {"s", 2, true, "unknown command word \"FROBNICATE\""},
          {"s", 2, false, "MESSAGE has no text (argument 2), so it is empty"}}},
        {"arguments",
         "title = T\n"
         "startup_actions = APPLICATIONTITLE T-@-MESSAGE \"a\"==\"b\"==\"c\"-@-MESSAGE \"a==\"b\"-@-ENABLEBUTTONNAVIGATION \"button_home\"-@-DISABLEBUTTONNAVIGATION \"BUTTON_HOME\"-@-WEBLINK \"https://example.org\"-@-WEBLINK \"www.example.org\"-@-SENDEMAIL \"mailto:a@b.org\"-@-LOADHTML \"D:\\Other\\x.htm\"-@-EXECUTEOROPENFILE \"[Dir]x.txt\"\n",
         {},
         {{"s", 2, true, "APPLICATIONTITLE needs its title in double quotes"},
          {"s", 2, false, "MESSAGE takes 2 arguments; the text after the next \"==\" is ignored"},
          {"s", 2, true, "MESSAGE: the title has only one double quote"},
          {"s", 2, true, "unknown button name \"button_home\""},
          {"s", 2, true, "WEBLINK puts \"http://\" in front of its address itself; write \"example.org\""},
          {"s", 2, true, "SENDEMAIL puts \"mailto:\" in front of its address itself; write \"a@b.org\""},
          {"s", 2, true, "LOADHTML page \"D:\\Other\\x.htm\" is not below the index page's folder \"C:\\Book\\data\""}}},
        {"menu item addresses",
         std::string("title = T\nstartup_actions = DISABLEMENUITEM \"MENUx0_7\"-@-ENABLEMENUITEM \"MENUx0\"-@-RENAMEMENUITEM \"MENUxA_1\"==\"x\"-@-DELETEMENUITEM \"MENUx0_1_1\"\n") + kMenu,
         {},
         {{"s", 2, true, "the menu definition has no item \"MENUx0_7\""},
          {"s", 2, true, "\"MENUx0\" is not a menu item address, so the command does nothing"},
          {"s", 2, true, "\"MENUxA_1\" is not a menu item address: 'A' is not a valid integer value"}}},
        {"menu item address while the menu bar is off",
         "title = T\nstartup_actions = DISABLEMENUITEM \"MENUx0_0\"\n",
         {},
         {{"s", 2, true, "addresses a menu item, but the menu bar is off"}}},
        {"menu definition",
         "title = T\n"
         "menu_bar_on = true\n"
         "[GERAL]\n"
         "MENU_0=&A\n"
         "EXTRA=&B\n"
         "[MENU]\n"
         "ITENS_0=One-@--@-Two\n"
         "ITENS_5=x\n"
         "[SUBMENUS]\n"
         "ITENS-|0.1|=Sub\n"
         "ITENS-|0.9|=Lost\n"
         "[ACOES]\n"
         "MENUx0_0=WEBHOME()\n"
         "MENUx0_1=WEBBACK()\n"
         "MENUx0_4=WEBHOME()\n"
         "MENUx0_1_0=NOPE()\n"
         "[EXTRAS]\n",
         {},
         {{"s", 5, false, "[GERAL] EXTRA: every key of [GERAL] adds a menu"},
          {"s", 8, false, "[MENU] ITENS_5: no menu has this key"},
          {"s", 11, false, "[SUBMENUS] ITENS-|0.9|: no menu item has this key"},
          {"s", 14, false, "[ACOES] MENUx0_1: the item has sub-items: its action runs each time its sub-menu opens"},
          {"s", 15, false, "[ACOES] MENUx0_4: no menu item bears this name"},
          {"s", 16, true, "[ACOES] MENUx0_1_0: unknown command word \"NOPE()\""},
          {"s", 7, false, "[MENU] ITENS_0: item 1 (MENUx0_1) has an empty caption"},
          {"s", 17, false, "section [EXTRAS] is not part of the menu definition"},
          {"s", 2, false, "menu 1 has no caption (MENU_1)"},
          {"s", 2, false, "menu 1 has no items (ITENS_1)"}}},
        {"menu definition while the menu bar is off",
         "title = T\n[GERAL]\nMENU_0=&A\n[MENU]\nITENS_0=x\n",
         {},
         {{"s", 0, false, "the menu bar is off, so the menu definition after line 98 is not used"}}},
        {"page links",
         "title = T\n",
         {{"index.htm",
           "<html>\n"
           "<a href=\"ACTION:FOO()\">f</a>\n"
           "<a HREF='ACTION:WEBLINK%20%http://x.org%'>w</a>\n"
           "<img src=\"Pic.PNG\"> <a href=\"gone.htm\">g</a>\n"
           "<a href=\"sub/p%20two.htm?x=1\">ok</a> <a href=\"/etc/passwd\">abs</a>\n"
           "<a href=\"ACTION:MESSAGE%20%Caf&eacute;%==%x%\">entity kept</a> <a data-href=\"gone2.htm\">not a link</a>\n"},
          {"pic.png", "png"},
          {"sub/p two.htm", "<a href=\"../index.htm\">back</a>"}},
         {{"data/index.htm", 2, true, "command link: unknown command word \"FOO()\""},
          {"data/index.htm", 3, true, "command link: WEBLINK puts \"http://\" in front"},
          {"data/index.htm", 4, true, "link \"Pic.PNG\": the letter case differs from the file \"pic.png\""},
          {"data/index.htm", 4, true, "link \"gone.htm\": links to a file that does not exist"},
          {"data/index.htm", 5, false, "link \"/etc/passwd\": an absolute path does not move with the book"}}},
    };
}

} // namespace

TEST_P(Checks, FindsExactlyTheProblemsOfTheCase)
{
    const CheckCase& c = GetParam();
    // Each case gets its own temporary folder, so the pages of one case cannot satisfy the links
    // of another.
    TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directories(data);
    std::map<std::string, std::string> pages = c.pages;
    // A default index page is added only when the case neither writes one nor sets its own
    // index_path. A case with its own index_path decides whether that page exists.
    if (!pages.count("index.htm") && c.settings.find("index_path") == std::string::npos)
        pages["index.htm"] = "<p>index</p>";
    for (const auto& [path, content] : pages)
        writeAll(data / path, content);

    std::string settingsText = c.settings;
    // Prepending index_path moves every line of the case down by one; shift undoes this when
    // comparing.
    if (settingsText.find("index_path") == std::string::npos)
        settingsText = "index_path = C:\\Book\\data\\index.htm\n" + settingsText;
    const int shift = c.settings.find("index_path") == std::string::npos ? 1 : 0;
    const SettingsSource settings = readSettingsFile(settingsText, "s");
    // Every case is written in the named form; a by-line reading would give the values other
    // meanings.
    ASSERT_EQ(settings.form, SettingsForm::Named);
    // The page folder on disk is passed together with the name that index paths must use, here
    // "data".
    const Diagnostics found = checkBook(settings, PageFolder{data, "data"});

    // used marks found items already claimed, so one diagnostic cannot satisfy two expectations,
    // and leftovers can be reported as unexpected.
    std::vector<bool> used(found.items().size(), false);
    for (const Expected& e : c.expected) {
        // Page diagnostics carry a full path under the temporary folder. e.file holds that path
        // relative to it, for example "data/index.htm".
        const std::string file = e.file == "s" ? "s" : (dir.path() / e.file).string();
        const int line = e.file == "s" && e.line > 0 ? e.line + shift : e.line;
        bool matched = false;
        // The search stops at the first unclaimed item that matches in file, line, severity and
        // fragment.
        for (std::size_t i = 0; i < found.items().size() && !matched; ++i) {
            const Diagnostic& d = found.items()[i];
            if (!used[i] && d.file == file && d.line == line && (d.severity == Diagnostic::Severity::Error) == e.error
                && d.message.find(e.fragment) != std::string::npos) {
                used[i] = true;
                matched = true;
            }
        }
        EXPECT_TRUE(matched) << "missing: " << file << ":" << line << (e.error ? " error " : " warning ") << e.fragment;
    }
    // This second pass makes the match exact both ways: any diagnostic that no expectation claimed
    // fails the test.
    for (std::size_t i = 0; i < found.items().size(); ++i)
        EXPECT_TRUE(used[i]) << "unexpected: " << formatDiagnostic(found.items()[i]);
}

// Each test name is the case name with every character other than a letter or digit turned into
// '_', so "page links" becomes "page_links".
INSTANTIATE_TEST_SUITE_P(Cases, Checks, ::testing::ValuesIn(cases()), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(Checks, ByLineTextMissingLinesIsAnErrorAtItsLastLine)
{
    std::string text;
    for (int n = 0; n < 52; ++n)
        text += (n == 10 ? std::string("C:\\B\\data\\index.htm") : n == 5 || n == 6 ? std::string("100") : std::string("0")) + "\r\n";
    const SettingsSource settings = readSettingsFile(text, "short.txt");
    // checkBook is given no page folder here.
    const Diagnostics found = checkBook(settings, std::nullopt);
    ASSERT_FALSE(found.items().empty());
    EXPECT_EQ(formatDiagnostic(found.items().front()),
              "short.txt:52: error: the settings text has 52 lines; a book needs lines 0 to 98 (99 lines): "
              "reserved_52 (settings line 52) and the lines after it are missing");
}

TEST(Checks, PagesBesideABookAreFoundWhateverTheirLetterCase)
{
    TempDir dir;
    // The folder on disk is "Dados", while index_path names "dados".
    fs::create_directories(dir / "Dados");
    writeAll(dir / "Dados" / "index.htm", "<p>i</p>");
    const SettingsSource settings = readSettingsFile("index_path = C:\\X\\dados\\index.htm\n", "s");
    // pagesBesideBook looks beside the given book path for the folder named in index_path and
    // reports that folder's name as it is spelt on disk.
    const auto pages = pagesBesideBook(dir / "book", settings);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(pages->name, "Dados");
    EXPECT_EQ(pages->folder, dir / "Dados");
    // A folder name that matches nothing beside the book gives an empty optional.
    EXPECT_FALSE(pagesBesideBook(dir / "book", readSettingsFile("index_path = C:\\X\\other\\index.htm\n", "s")));
}
