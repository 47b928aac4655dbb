/*
 * Tests the byte-level text helpers and the Windows-1252 conversions. Case changes and matches
 * touch only ASCII letters; line and field splitting follow the same line-end and NUL rules;
 * replacement never rescans what it put in. Conversion from Windows-1252 to UTF-8 and back keeps
 * every byte, and each malformed UTF-8 sequence becomes one question mark.
 */
#include "core/cp1252.h"
#include "core/errors.h"
#include "core/text.h"

#include <gtest/gtest.h>

using namespace palomith;

TEST(Text, UpperAsciiChangesOnlyAsciiLetters)
{
    // Multi-byte letters and the lone high byte pass through unchanged; only a to z change.
    EXPECT_EQ(upperAscii("action:Ação\xe7"), "ACTION:A\xc3\xa7\xc3\xa3O\xe7");
}

TEST(Text, SplitLinesHandlesEveryLineEnd)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(splitLines("a\r\nb\r\n"), (V{"a", "b"}));
    EXPECT_EQ(splitLines("a\nb\n"), (V{"a", "b"}));
    EXPECT_EQ(splitLines("a\rb\r"), (V{"a", "b"}));
    EXPECT_EQ(splitLines("a\r\n\r\nb"), (V{"a", "", "b"}));
    // LF ends "a", and the lone CR after it ends an empty line, so LF CR is two breaks, not one.
    EXPECT_EQ(splitLines("a\n\r"), (V{"a", ""}));
    // The NUL ends the text, so "c" is never read.
    EXPECT_EQ(splitLines(std::string_view("a\r\nb\0c\r\n", 8)), (V{"a", "b"}));
    EXPECT_EQ(splitLines(""), V{});
    // Empty text has no lines, but a single break gives one empty line.
    EXPECT_EQ(splitLines("\r\n"), (V{""}));
}

TEST(Text, SplitFieldCountsEmptyFieldsAndIgnoresCase)
{
    // Fields count from 1, and a field past the last one is empty.
    EXPECT_EQ(splitField(1, ",", "Arial,10,clRed"), "Arial");
    EXPECT_EQ(splitField(3, ",", "Arial,10,clRed"), "clRed");
    EXPECT_EQ(splitField(4, ",", "Arial,10,clRed"), "");
    EXPECT_EQ(splitField(2, ",", "a,,b"), "");
    EXPECT_EQ(splitField(3, ",", "a,,b"), "b");
    EXPECT_EQ(splitField(1, ",", ",a"), "");
    EXPECT_EQ(splitField(2, ",", "a,"), "");
    // The separator matches in any case, and it may be longer than one character.
    EXPECT_EQ(splitField(2, "xy", "aXYb"), "b");
    EXPECT_EQ(splitField(2, "==", "MESSAGE \"t\"==\"x\""), "\"x\"");
}

TEST(Text, SplitFieldReadsSeparatorsAsLineBreaks)
{
    // Each separator reads as CR LF and then the line rules apply, so line
    // breaks next to a separator make empty fields, and a NUL ends the text.
    struct Case {
        int n;
        std::string_view separator;
        std::string_view text;
        std::string_view field;
    };
    // For "a\r,b" the comma turns into CR LF, giving "a\r\r\nb": the lone CR ends "a" and CR LF
    // ends an empty field, so field 2 is empty and field 3 is "b". Fields 0 and -1 are empty too.
    const Case cases[] = {
        {2, ",", "a\r,b", ""},
        {3, ",", "a\r,b", "b"},
        {2, ",", "a,\nb", ""},
        {3, ",", "a,\nb", "b"},
        {2, ",", "a\nb,c", "b"},
        {3, ",", "a\nb,c", "c"},
        {2, ",", "a,b\r", "b"},
        {2, ",", std::string_view("a,b\0,c", 6), "b"},
        {3, ",", std::string_view("a,b\0,c", 6), ""},
        {2, std::string_view("\0", 1), std::string_view("a\0b", 3), "b"}, // a NUL inside a separator is no end
        {1, "", "ab\ncd", "ab"},
        {2, "", "ab\ncd", "cd"},
        {3, "ab", "xABabyAb", "y"},
        {4, "ab", "xABabyAb", ""},
        {0, ",", "a,b", ""},
        {-1, ",", "a,b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitField(c.n, c.separator, c.text), c.field) << c.n << " of " << testing::PrintToString(std::string(c.text));

    std::string many = "Arial,10,clRed,Negrito";
    for (int i = 0; i < 100000; ++i)
        many += ",x";
    EXPECT_EQ(splitField(4, ",", many), "Negrito");
    // "Arial,10,clRed,Negrito" gives four fields and the loop adds 100000 more, so field 100004 is
    // the last "x" and 100005 is past the end.
    EXPECT_EQ(splitField(100004, ",", many), "x");
    EXPECT_EQ(splitField(100005, ",", many), "");
}

TEST(Text, ReplaceAllDoesNotRescanOrOverlap)
{
    // After the first "%20" is replaced, the scan goes on after it, so "20%" stays; for "aaa" the
    // "aa" becomes "a" and the last "a" remains, giving "aa".
    EXPECT_EQ(replaceAll("%2020%", "%20", " "), " 20%");
    EXPECT_EQ(replaceAll("aaa", "aa", "a"), "aa");
    EXPECT_EQ(replaceAllNoCase("[dir]x[DIR]", "[Dir]", "D\\"), "D\\xD\\");
}

TEST(Text, SplitOnKeepsEveryPiece)
{
    using V = std::vector<std::string>;
    // Separators at 1 and 4 in "A-@--@-B" give "A", "" and "B"; an empty text still gives one
    // empty piece.
    EXPECT_EQ(splitOn("A-@--@-B", "-@-"), (V{"A", "", "B"}));
    EXPECT_EQ(splitOn("-@-", "-@-"), (V{"", ""}));
    EXPECT_EQ(splitOn("", "-@-"), (V{""}));
}

TEST(Cp1252, RoundTripsAccentsAndCopyright)
{
    const std::string book = "T\xedtulo \xa9 Avan\xe7" "ar \x80";
    const std::string utf8 = cp1252ToUtf8(book);
    // The 0x80 byte becomes three UTF-8 bytes, and utf8ToCp1252 maps them back to the same single
    // byte.
    EXPECT_EQ(utf8, "T\xc3\xadtulo \xc2\xa9 Avan\xc3\xa7" "ar \xe2\x82\xac");
    EXPECT_EQ(utf8ToCp1252(utf8), book);
    EXPECT_EQ(utf8ToCp1252("\xe4\xb8\xad"), "?"); // not in the code page
    EXPECT_EQ(utf8ToCp1252("a\xc3"), "a?");        // cut sequence
}

TEST(Cp1252, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // All 256 bytes come back, NUL and the bytes the code page leaves undefined included, so
    // cp1252ToUtf8 must give each of them a form it can reverse.
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
}

struct Utf8Case {
    std::string_view bytes;
    std::string_view cp1252;
    const char* what;
};

// Each malformed sequence is one "?", and the byte that ends a sequence cut
// short is read again as the start of the next one.
class MalformedUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(MalformedUtf8, BecomesOneQuestionMarkPerSequence)
{
    EXPECT_EQ(utf8ToCp1252(GetParam().bytes), GetParam().cp1252) << GetParam().what;
}

// Overlong forms, surrogates and values above the range all become "?"; a five-byte form has no
// valid lead, so each of its bytes stands alone.
INSTANTIATE_TEST_SUITE_P(Cp1252, MalformedUtf8, testing::Values(
    Utf8Case{"a/b", "a/b", "plain ASCII"},
    Utf8Case{"\xc3\xa9\xe2\x82\xac", "\xe9\x80", "well-formed two- and three-byte characters"},
    Utf8Case{"\xf0\x9f\x98\x80", "?", "well-formed four-byte character outside the code page"},
    Utf8Case{"\xc0\xaf", "?", "overlong slash"},
    Utf8Case{"\xc0\xae\xc0\xae", "??", "overlong dots"},
    Utf8Case{std::string_view("\xc0\x80", 2), "?", "overlong NUL"},
    Utf8Case{"\xc1\xbf", "?", "overlong from a C1 lead"},
    Utf8Case{"\xe0\x80\xaf", "?", "three-byte overlong slash"},
    Utf8Case{"\xe0\x9f\xbf", "?", "three-byte overlong just below U+0800"},
    Utf8Case{"\xf0\x80\x80\xaf", "?", "four-byte overlong slash"},
    Utf8Case{"\xf0\x8f\xbf\xbf", "?", "four-byte overlong just below U+10000"},
    Utf8Case{"\xed\xa0\x80", "?", "high surrogate"},
    Utf8Case{"\xed\xbf\xbf", "?", "low surrogate"},
    Utf8Case{"\xed\xa0\xbd\xed\xb8\x80", "??", "surrogate pair written as two characters"},
    Utf8Case{"\xf4\x90\x80\x80", "?", "just above U+10FFFF"},
    Utf8Case{"\xf7\xbf\xbf\xbf", "?", "largest four-byte form"},
    Utf8Case{"\xf8\x88\x80\x80\x80", "?????", "five-byte form: no lead, then stray bytes"},
    Utf8Case{"\xff\xfe", "??", "bytes that never occur in UTF-8"},
    Utf8Case{"\x80", "?", "stray continuation byte"},
    Utf8Case{"a\x80\xbf" "b", "a??b", "two stray continuation bytes"},
    Utf8Case{"\xc3", "?", "two-byte sequence cut by the end"},
    Utf8Case{"\xe2\x82", "?", "three-byte sequence cut by the end"},
    Utf8Case{"\xf0\x9f\x98", "?", "four-byte sequence cut by the end"},
    Utf8Case{"\xe2\x82/", "?/", "sequence cut by ASCII, which still counts"},
    Utf8Case{"\xe2\xc3\xa9", "?\xe9", "sequence cut by the lead of a good character"},
    Utf8Case{"\xc3\xc3\xa9", "?\xe9", "lead followed by another lead"}
));

TEST(Text, HexValueReadsEveryDigitAndNothingElse)
{
    const std::string_view digits = "0123456789abcdefABCDEF";
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const auto at = digits.find(c);
        // The expected value is the digit's position in the string; the uppercase letters come
        // after the lowercase ones, so 6 is taken off: 'A' at 16 gives 10.
        const int expected = at == std::string_view::npos ? -1 : static_cast<int>(at < 16 ? at : at - 6);
        EXPECT_EQ(hexValue(c), expected) << b;
    }
}

TEST(Errors, ListIndexMessage)
{
    EXPECT_STREQ(listIndexError(82).what(), "List index out of bounds (82)");
    // A negative index is printed with its sign.
    EXPECT_STREQ(listIndexError(-1).what(), "List index out of bounds (-1)");
}
