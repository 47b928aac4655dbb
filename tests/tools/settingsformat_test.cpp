#include "core/settings.h"
#include "tools/settingsformat.h"
#include "tools/settingskeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace palomith;

namespace {

// The 99 lines of a by-line file, each "v<n>", with `lineEnd` after each.
std::string byLineFile(const char* lineEnd, std::size_t count = 99)
{
    std::string text;
    for (std::size_t n = 0; n < count; ++n)
        text += "v" + std::to_string(n) + lineEnd;
    return text;
}

// Reads the default value from the key table by its 0-based line index.
std::string defaultOf(int line)
{
    return std::string(settingsKeys()[static_cast<std::size_t>(line)].defaultValue);
}

// Formats every diagnostic as "file:line: severity: message", so a whole list can be compared in
// one assertion.
std::vector<std::string> messages(const Diagnostics& d)
{
    std::vector<std::string> out;
    for (const Diagnostic& item : d.items())
        out.push_back(formatDiagnostic(item));
    return out;
}

} // namespace

TEST(SettingsFormat, ByLineFileKeepsEveryLineWhateverItsLineEnds)
{
    for (const char* end : {"\r\n", "\n", "\r"}) {
        const SettingsSource s = readSettingsFile(byLineFile(end) + "[GERAL]" + end + "MENU_0=&A" + end, "s.txt");
        EXPECT_EQ(s.form, SettingsForm::ByLine);
        ASSERT_EQ(s.lines.size(), 101u);
        EXPECT_EQ(s.lines[0], "v0");
        EXPECT_EQ(s.lines[98], "v98");
        EXPECT_EQ(s.lines[100], "MENU_0=&A");
        EXPECT_EQ(s.fileLineOf(100), 101);
        EXPECT_TRUE(s.problems.items().empty());
        // block() rebuilds the text with CRLF after every line, whichever line ends the file used.
        EXPECT_EQ(s.block(), byLineFile("\r\n") + "[GERAL]\r\nMENU_0=&A\r\n");
    }
}

TEST(SettingsFormat, NamedFileFillsDefaultsAndKeepsTheMenuAsWritten)
{
    const std::string file = "# My book\n"
                             "\n"
                             "title = Livro\n"
                             "  window_width=800  \n"
                             "scrollbar_face_color = #C0C0C0\n"
                             "about_description = \"  spaced  \"\n"
                             "startup_actions = MESSAGE \"A\"==\"B\"\n"
                             "hint_home = \"\"quoted\"\"\n"
                             "about_email =\n"
                             "[GERAL]\n"
                             "# a comment inside the menu\n"
                             "MENU_0=&Livro\n"
                             "\n"
                             "[ACOES]\n"
                             "  MENUx0_0 = WEBHOME()\n";
    const SettingsSource s = readSettingsFile(file, "n.txt");
    EXPECT_EQ(s.form, SettingsForm::Named);
    EXPECT_TRUE(s.problems.items().empty()) << ::testing::PrintToString(messages(s.problems));
    // 99 values plus the four menu lines that are neither comments nor blank.
    ASSERT_EQ(s.lines.size(), 99u + 4u);
    EXPECT_EQ(s.lines[line::title], "Livro");
    EXPECT_EQ(s.fileLineOf(line::title), 3);
    EXPECT_EQ(s.lines[line::window_width], "800");
    EXPECT_EQ(s.fileLineOf(line::window_width), 4);
    EXPECT_EQ(s.lines[line::scrollbar_face_color], "#C0C0C0");
    // Outer double quotes are removed and the blanks inside them kept, while an unquoted value is
    // trimmed, as the window_width line shows.
    EXPECT_EQ(s.lines[line::about_description], "  spaced  ");
    EXPECT_EQ(s.lines[line::startup_actions], "MESSAGE \"A\"==\"B\"");
    // Only one pair of outer quotes is removed, so inner quotes remain.
    EXPECT_EQ(s.lines[line::hint_home], "\"quoted\"");
    EXPECT_EQ(s.lines[line::about_email], "");
    // Keys left out take their defaults and have no file line.
    EXPECT_EQ(s.lines[line::window_height], defaultOf(line::window_height));
    EXPECT_EQ(s.fileLineOf(line::window_height), 0);
    EXPECT_EQ(s.lines[line::about_copyright], "\xA9");
    // The menu: comments and blank lines dropped, the rest as written.
    EXPECT_EQ(std::vector<std::string>(s.lines.begin() + 99, s.lines.end()),
              (std::vector<std::string>{"[GERAL]", "MENU_0=&Livro", "[ACOES]", "  MENUx0_0 = WEBHOME()"}));
    EXPECT_EQ(s.fileLineOf(102), 15);
}

TEST(SettingsFormat, FormIsTakenFromTheFirstLineThatIsNotACommentOrBlank)
{
    // Even "Book = one", which holds an equals sign, and "#1 Book", which starts with a hash, are
    // read as by-line titles. An empty file is by-line too.
    const struct {
        const char* name;
        std::string text;
        SettingsForm form;
    } cases[] = {
        {"known key", "\n# c\nwindow_width = 3\n", SettingsForm::Named},
        {"key in other letter case", "Title = x\n", SettingsForm::Named},
        {"menu only", "[geral]\nMENU_0=A\n", SettingsForm::Named},
        {"title that holds an equals sign", "Book = one\n0\n", SettingsForm::ByLine},
        {"title line of a by-line file", "My book\n0\nclBlack\n", SettingsForm::ByLine},
        {"title that starts with a hash", "#1 Book\n0\n", SettingsForm::ByLine},
        {"empty file", "", SettingsForm::ByLine},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readSettingsFile(c.text, "f").form, c.form) << c.name;
}

TEST(SettingsFormat, NamedFileProblemsNameTheirLine)
{
    const std::string file = "title = a\n"
                             "window_widht = 3\n"
                             "Title = b\n"
                             "title = c\n"
                             "just text\n";
    const SettingsSource s = readSettingsFile(file, "n.txt");
    // Each problem names its file line. A misspelt or miscased key gets a suggestion, and a
    // repeated key points back to its first line. The first value given is the one kept.
    EXPECT_EQ(messages(s.problems),
              (std::vector<std::string>{
                  "n.txt:2: error: unknown key \"window_widht\"; did you mean \"window_width\"?",
                  "n.txt:3: error: unknown key \"Title\"; did you mean \"title\"?",
                  "n.txt:4: error: key \"title\" is given twice (first on line 1)",
                  "n.txt:5: error: expected \"key = value\", a comment starting with \"#\" or a menu section such as [GERAL]",
              }));
    EXPECT_EQ(s.lines[line::title], "a");
}

TEST(SettingsFormat, EncodingIsDetectedAndUnwritableCharactersAreErrors)
{
    // With Detect, valid UTF-8 is read as UTF-8 and other bytes as Windows-1252; a forced encoding
    // is used as given, even for bytes that fail it.
    const struct {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        bool asUtf8;
        std::string title;   // Windows-1252
        std::string problem; // expected message, or empty
    } cases[] = {
        {"UTF-8 accents", "title = Cora\xC3\xA7\xC3\xA3o \xE2\x80\x94 \xE2\x82\xAC\n", TextEncoding::Detect, true, "Cora\xE7\xE3o \x97 \x80", ""},
        {"byte-order mark, ASCII", "\xEF\xBB\xBFtitle = Plain\n", TextEncoding::Detect, true, "Plain", ""},
        {"byte-order mark, accents", "\xEF\xBB\xBFtitle = \xC3\x89t\xC3\xA9\n", TextEncoding::Detect, true, "\xC9t\xE9", ""},
        {"Windows-1252 accents", "title = Cora\xE7\xE3o\n", TextEncoding::Detect, false, "Cora\xE7\xE3o", ""},
        {"UTF-8 taken as Windows-1252 when told", "title = \xC3\xA9\n", TextEncoding::Windows1252, false, "\xC3\xA9", ""},
        {"character outside Windows-1252", "title = ok\nabout_title = \xE6\xBC\xA2\xE5\xAD\x97\n", TextEncoding::Detect, true, "ok",
         "f:2: error: the character \"\xE6\xBC\xA2\" cannot be written in Windows-1252, the text encoding of books"},
        {"not UTF-8 although told", "title = \xE9t\xE9\n", TextEncoding::Utf8, true, "\xE9t\xE9",
         "f:1: error: the line is not valid UTF-8, although the file is read as UTF-8"},
    };
    for (const auto& c : cases) {
        const SettingsSource s = readSettingsFile(c.bytes, "f", c.encoding);
        EXPECT_EQ(s.readAsUtf8, c.asUtf8) << c.name;
        EXPECT_EQ(s.lines[line::title], c.title) << c.name;
        const auto found = messages(s.problems);
        // Each case expects either no problem or exactly one.
        EXPECT_EQ(found, c.problem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.problem}) << c.name;
    }
}

// Whatever a book holds, its named form reads back to the same lines.
TEST(SettingsFormat, NamedFormReadsBackToTheSameLines)
{
    std::vector<std::string> lines;
    for (const SettingsKey& key : settingsKeys())
        lines.emplace_back(key.defaultValue);
    lines[line::title] = "  T\xEDtulo with blanks ";
    lines[line::hint_home] = "\"quoted\"";
    lines[line::hint_back] = "# not a comment";
    lines[line::hint_forward] = "a = b";
    lines[line::about_email] = "\"";
    lines[19] = "reserved text";
    lines[line::startup_actions] = "MESSAGE \"a\"==\"b\"-@-WEBHOME()";
    lines.push_back("[GERAL]");
    lines.push_back("MENU_0=&Book");

    // The named text must carry each such value so that reading it back gives the identical 101
    // lines, menu included.
    const std::string named = namedSettingsText(lines, "heading");
    const SettingsSource back = readSettingsFile(named, "back");
    EXPECT_EQ(back.form, SettingsForm::Named);
    EXPECT_TRUE(back.problems.items().empty()) << ::testing::PrintToString(messages(back.problems));
    EXPECT_EQ(back.lines, lines);
}

TEST(SettingsFormat, BlockFromABookSplitsAsTheViewerDoes)
{
    // The 10 bytes hold CRLF, CR and LF line ends, then a NUL. The lines stop at the NUL, so "d"
    // is never read.
    const SettingsSource s = settingsFromBlock(std::string_view("a\r\nb\rc\n\0d\r\n", 10), "book");
    EXPECT_EQ(s.lines, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(s.fileLineOf(2), 3);
}
