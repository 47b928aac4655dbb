#include "core/cp1252.h"
#include "core/errors.h"
#include "core/text.h"

#include <gtest/gtest.h>

using namespace palomith;

TEST(Text, UpperAsciiChangesOnlyAsciiLetters)
{
    EXPECT_EQ(upperAscii("action:Ação\xe7"), "ACTION:A\xc3\xa7\xc3\xa3O\xe7");
}

TEST(Text, SplitLinesHandlesEveryLineEnd)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(splitLines("a\r\nb\r\n"), (V{"a", "b"}));
    EXPECT_EQ(splitLines("a\nb\n"), (V{"a", "b"}));
    EXPECT_EQ(splitLines("a\rb\r"), (V{"a", "b"}));
    EXPECT_EQ(splitLines("a\r\n\r\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(splitLines("a\n\r"), (V{"a", ""}));
    EXPECT_EQ(splitLines(std::string_view("a\r\nb\0c\r\n", 8)), (V{"a", "b"}));
    EXPECT_EQ(splitLines(""), V{});
    EXPECT_EQ(splitLines("\r\n"), (V{""}));
}

TEST(Text, SplitFieldCountsEmptyFieldsAndIgnoresCase)
{
    EXPECT_EQ(splitField(1, ",", "Arial,10,clRed"), "Arial");
    EXPECT_EQ(splitField(3, ",", "Arial,10,clRed"), "clRed");
    EXPECT_EQ(splitField(4, ",", "Arial,10,clRed"), "");
    EXPECT_EQ(splitField(2, ",", "a,,b"), "");
    EXPECT_EQ(splitField(3, ",", "a,,b"), "b");
    EXPECT_EQ(splitField(1, ",", ",a"), "");
    EXPECT_EQ(splitField(2, ",", "a,"), "");
    EXPECT_EQ(splitField(2, "xy", "aXYb"), "b");
    EXPECT_EQ(splitField(2, "==", "MESSAGE \"t\"==\"x\""), "\"x\"");
}

TEST(Text, ReplaceAllDoesNotRescanOrOverlap)
{
    EXPECT_EQ(replaceAll("%2020%", "%20", " "), " 20%");
    EXPECT_EQ(replaceAll("aaa", "aa", "a"), "aa");
    EXPECT_EQ(replaceAllNoCase("[dir]x[DIR]", "[Dir]", "D\\"), "D\\xD\\");
}

TEST(Text, SplitOnKeepsEveryPiece)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(splitOn("A-@--@-B", "-@-"), (V{"A", "", "B"}));
    EXPECT_EQ(splitOn("-@-", "-@-"), (V{"", ""}));
    EXPECT_EQ(splitOn("", "-@-"), (V{""}));
}

TEST(Cp1252, RoundTripsAccentsAndCopyright)
{
    const std::string book = "T\xedtulo \xa9 Avan\xe7" "ar \x80";
    const std::string utf8 = cp1252ToUtf8(book);
    EXPECT_EQ(utf8, "T\xc3\xadtulo \xc2\xa9 Avan\xc3\xa7" "ar \xe2\x82\xac");
    EXPECT_EQ(utf8ToCp1252(utf8), book);
    EXPECT_EQ(utf8ToCp1252("\xe4\xb8\xad"), "?"); // not in the code page
    EXPECT_EQ(utf8ToCp1252("a\xc3"), "a?");        // cut sequence
}

TEST(Errors, ListIndexMessage)
{
    EXPECT_STREQ(listIndexError(82).what(), "List index out of bounds (82)");
    EXPECT_STREQ(listIndexError(-1).what(), "List index out of bounds (-1)");
}
