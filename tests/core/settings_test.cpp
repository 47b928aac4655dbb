/*
 * Tests SettingsText, which splits a settings block into lines, gives line n by index, replaces
 * single lines and writes them all back with CR LF. The tests feed it all three line-end styles,
 * mixed ends, a NUL inside the text and raw Windows-1252 bytes. Reads and replacements past either
 * end throw IndexError whose message names the index asked for.
 */
#include "core/errors.h"
#include "core/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace palomith;

namespace {

// A complete settings text of lines 0 to 98 with realistic values, some of
// them empty and some accented, as the builder writes them.
std::vector<std::string> bookLines()
{
    // Each line holds "value <i>", so a line that lands in the wrong place shows its index; some
    // then get empty, accented or numeric values.
    std::vector<std::string> lines(line::kNumberedLines);
    for (int i = 0; i < line::kNumberedLines; ++i)
        lines[static_cast<std::size_t>(i)] = "value " + std::to_string(i);
    lines[line::title] = "Hist\xf3ria do Brasil \xa9 2004";
    lines[line::about_title] = "";
    lines[line::caption_font] = "Arial,10,clRed,Negrito";
    lines[line::hint_home] = "P\xe1gina Principal";
    lines[line::hint_forward] = "Avan\xe7" "ar";
    lines[line::about_copyright] = "\xa9";
    lines[line::about_name_size] = "22";
    return lines;
}

std::string joined(const std::vector<std::string>& lines, const std::string& lineEnd)
{
    std::string out;
    for (const auto& l : lines)
        out += l + lineEnd;
    return out;
}

// Returns the IndexError message, or nullopt when line(n) does not throw, so that tests compare
// the exact text.
std::optional<std::string> indexMessage(const SettingsText& text, int n)
{
    try {
        text.line(n);
    } catch (const IndexError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

} // namespace

class SettingsLineEnds : public testing::TestWithParam<const char*> {};

TEST_P(SettingsLineEnds, NinetyNineLinesGiveLinesZeroToNinetyEight)
{
    const auto expected = bookLines();
    // joined ends every line, the last one too, so 99 breaks give 99 lines; a final break opens no
    // extra empty line.
    const SettingsText text(joined(expected, GetParam()));
    EXPECT_EQ(text.count(), line::kNumberedLines);
    EXPECT_EQ(text.lines(), expected);
    EXPECT_EQ(text.line(line::about_name_size), "22");
    EXPECT_EQ(indexMessage(text, 99), "List index out of bounds (99)");
}

INSTANTIATE_TEST_SUITE_P(CrLfLoneLfLoneCr, SettingsLineEnds, testing::Values("\r\n", "\n", "\r"));

TEST(SettingsText, MixedLineEndsAndEmptyLines)
{
    // "\r\n" counts as one break, while "\r\r" is two and leaves one empty line between "c" and
    // "d".
    const SettingsText text(std::string_view("a\r\n\r\nb\n\nc\r\rd"));
    EXPECT_EQ(text.lines(), (std::vector<std::string>{"a", "", "b", "", "c", "", "d"}));
}

TEST(SettingsText, LastLineWithoutBreakIsKept)
{
    const SettingsText text(std::string_view("0\r\n-1"));
    EXPECT_EQ(text.lines(), (std::vector<std::string>{"0", "-1"}));
}

TEST(SettingsText, NulEndsTheText)
{
    const char raw[] = "title\r\n0\r\n\0garbage\r\nmore\r\n";
    // sizeof raw - 1 keeps the embedded NUL and everything after it in the string, so the cut at
    // the NUL is done by SettingsText.
    const std::string block(raw, sizeof raw - 1);
    const SettingsText text(block);
    EXPECT_EQ(text.lines(), (std::vector<std::string>{"title", "0"}));
}

TEST(SettingsText, BytesAreKeptExactly)
{
    // Accented letters, the copyright sign and the bytes that Windows-1252
    // leaves undefined all pass through untouched; nothing is trimmed.
    const std::vector<std::string> lines = {"Avan\xe7" "ar", "\xa9", " \x81\x8d\x8f\x90\x9d ", "\t", "\xff"};
    const SettingsText text(joined(lines, "\r\n"));
    EXPECT_EQ(text.lines(), lines);
}

TEST(SettingsText, MissingLinesFailWithTheirIndex)
{
    // A short book: the first line read beyond its end names that line.
    std::vector<std::string> shortBook = bookLines();
    shortBook.resize(52);
    const SettingsText text(joined(shortBook, "\r\n"));
    EXPECT_EQ(text.line(line::startup_actions), "value 51");
    EXPECT_EQ(indexMessage(text, line::home_button_on), "List index out of bounds (82)");
    EXPECT_EQ(indexMessage(text, 52), "List index out of bounds (52)");
    EXPECT_EQ(indexMessage(text, -1), "List index out of bounds (-1)");

    const SettingsText empty(std::string_view(""));
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(indexMessage(empty, 0), "List index out of bounds (0)");
}

TEST(SettingsText, ReplaceLineChangesOnlyThatLine)
{
    auto expected = bookLines();
    SettingsText text(joined(expected, "\r\n"));
    text.replaceLine(line::start_maximized, "1");
    expected[line::start_maximized] = "1";
    EXPECT_EQ(text.lines(), expected);

    // A failed replacement leaves every line as it was.
    EXPECT_THROW(text.replaceLine(99, "x"), IndexError);
    EXPECT_THROW(text.replaceLine(-1, "x"), IndexError);
    EXPECT_EQ(text.lines(), expected);
}

TEST(SettingsText, ToBytesEndsEveryLineWithCrLfAndRoundTrips)
{
    const auto lines = bookLines();
    // Read from lone LF, written back with CR LF, as the menu file holds it.
    const SettingsText text(joined(lines, "\n"));
    const std::string bytes = text.toBytes();
    EXPECT_EQ(bytes, joined(lines, "\r\n"));
    EXPECT_EQ(SettingsText(bytes).lines(), lines);

    // Empty lines survive, the last one included.
    const SettingsText withEmpty(std::vector<std::string>{"", "a", ""});
    // Every line ends with CR LF, the last one too, so three lines give three breaks.
    EXPECT_EQ(withEmpty.toBytes(), "\r\na\r\n\r\n");
    EXPECT_EQ(SettingsText(withEmpty.toBytes()).lines(), withEmpty.lines());

    EXPECT_EQ(SettingsText().toBytes(), "");
}
