// Escaping and quoting of menu entry values, and the file names of entries.

#include "core/errors.h"
#include "tools/desktopentry.h"

#include <gtest/gtest.h>

using namespace palomith;

// desktopExecArgument first wraps the path in double quotes and backslash-escapes what the
// launcher treats specially. It then applies string-value escaping, which doubles every backslash.
TEST(DesktopEntry, ExecArgumentIsQuotedForTheLauncherThenEscapedAsAString)
{
    // The comment inside covers $, " and `. In addition, % becomes %% so the launcher does not
    // read a field code, a newline and a tab become \n and \t, and shell characters such as ; & |
    // stay as written inside the quotes.
    const struct {
        std::string argument;
        std::string expected;
    } cases[] = {
        {"/home/r/Books/garden", "\"/home/r/Books/garden\""},
        {"/home/r/My Books/a b", "\"/home/r/My Books/a b\""},
        // $ " ` get one backslash for the launcher, which the string
        // escaping doubles; a backslash becomes four.
        {"/b/$HOME", "\"/b/\\\\$HOME\""},
        {"/b/say \"hi\"", "\"/b/say \\\\\"hi\\\\\"\""},
        {"/b/`id`", "\"/b/\\\\`id\\\\`\""},
        {"/b/back\\slash", "\"/b/back\\\\\\\\slash\""},
        {"/b/100% %u", "\"/b/100%% %%u\""},
        {"/b/semi;amp&pipe|<>~*?#()'", "\"/b/semi;amp&pipe|<>~*?#()'\""},
        {"/b/line\nbreak\ttab", "\"/b/line\\nbreak\\ttab\""},
        {"/b/m\xC3\xA3" "e", "\"/b/m\xC3\xA3" "e\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(desktopExecArgument(c.argument), c.expected);
    }
}

// Four kinds of input make both helpers return nullopt: C0 and C1 control characters, DEL, bytes
// that do not form UTF-8, and an embedded NUL. desktopEntryText throws instead when a value holds
// such a character, here an escape character.
TEST(DesktopEntry, ValuesNoEntryCanCarryAreRefused)
{
    for (const std::string& text : {std::string("/b/\x01" "x"), std::string("/b/\x7F"), std::string("/b/\xC2\x85"),
                                   std::string("/b/\xE9t\xE9"), std::string("/b/a\0b", 5)}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(desktopStringValue(text), std::nullopt);
        EXPECT_EQ(desktopExecArgument(text), std::nullopt);
    }
    DesktopEntry entry{"Name", "/b/\x1B[31m", "/b", "palomith"};
    EXPECT_THROW(desktopEntryText(entry), Error);
}

// desktopNameValue never refuses a name. Line breaks, tabs and carriage returns become escapes,
// backslashes double and a leading blank becomes \s. Other control characters are removed.
TEST(DesktopEntry, NameEscapesLineBreaksAndDropsOtherControlCharacters)
{
    const struct {
        std::string name;
        std::string expected;
    } cases[] = {
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"Two\nlines\tand\rmore", "Two\\nlines\\tand\\rmore"},
        {"C:\\Book", "C:\\\\Book"},
        {"bell\x07" "del\x7F" "c1\xC2\x81" "end", "belldelc1end"},
        {"  indented", "\\s indented"},
        {"100% [x]=y;z", "100% [x]=y;z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(desktopNameValue(c.name), c.expected);
    }
}

// desktopFileStem keeps letters, digits, '-' and '_' and turns each run of other bytes into one
// '-'. It trims dashes from both ends and returns "book" when nothing is left. For example,
// "../../.bashrc" loses its leading run entirely.
TEST(DesktopEntry, FileStemKeepsOnlySafeCharacters)
{
    const struct {
        std::string fileName;
        std::string expected;
    } cases[] = {
        {"garden-handbook", "garden-handbook"},
        {"My Book.v2", "My-Book-v2"},
        {"livro da m\xC3\xA3" "e", "livro-da-m-e"},
        {"../../.bashrc", "bashrc"},
        {"a - b__c", "a-b__c"},
        {" $\"`\\ ", "book"},
        {"", "book"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(desktopFileStem(c.fileName), c.expected);
    }
}

// The keys come in a fixed order. Exec is quoted and escaped and Name is escaped, while the last
// key carries the book path unescaped; isPalomithDesktopEntry looks for that key.
TEST(DesktopEntry, EntryTextCarriesTheMarkerThatRecognisesIt)
{
    const std::string text = desktopEntryText({"Garden\nHandbook", "/home/r/Books/my $book", "/home/r/Books", "/home/r/g.svg"});
    EXPECT_EQ(text,
              "# Written by palomith-book desktop-entry.\n"
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.4\n"
              "Name=Garden\\nHandbook\n"
              "Comment=An e-book made with Palomith\n"
              "Exec=\"/home/r/Books/my \\\\$book\"\n"
              "Path=/home/r/Books\n"
              "Icon=/home/r/g.svg\n"
              "Terminal=false\n"
              "Categories=Education;Literature;\n"
              "X-Palomith-Book=/home/r/Books/my $book\n");
    EXPECT_TRUE(isPalomithDesktopEntry(text));
    // These texts are not recognised: one with no key, one with the key only inside a comment, one
    // with the key line indented by a blank, and an empty text.
    for (const char* foreign : {"[Desktop Entry]\nName=Mine\n", "[Desktop Entry]\n# X-Palomith-Book=/b\n", " X-Palomith-Book=/b\n", ""})
        EXPECT_FALSE(isPalomithDesktopEntry(foreign)) << foreign;
    EXPECT_EQ(desktopEntryBookValue(text), "/home/r/Books/my $book");
    // The value comes back as written, with its backslashes not unescaped and the CRLF line end
    // dropped.
    EXPECT_EQ(desktopEntryBookValue("[Desktop Entry]\r\nX-Palomith-Book=/b\\\\c\r\n"), "/b\\\\c");
}
