/*
 * Checks splitCommandLine against a table of command lines and the argument vectors they should
 * give, with one parameterized test per row, named after the row so a failure says which rule
 * broke. The rows cover blank runs, quoting, doubled quotes, backslashes before quotes, unclosed
 * quotes and high bytes passing through unchanged.
 */
#include "core/cmdline.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace palomith;

namespace {

struct SplitCase {
    const char* name;
    std::string_view line;
    std::vector<std::string> args;
};

// googletest finds this through argument-dependent lookup, so failure output shows the case name
// instead of a byte dump of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitCommandLine : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, GivesTheArgumentsAProgramWouldSee)
{
    const SplitCase& c = GetParam();
    // The brackets make leading and trailing blanks in the line visible in the failure message.
    EXPECT_EQ(splitCommandLine(c.line), c.args) << "line: [" << c.line << "]";
}

using V = std::vector<std::string>;

const SplitCase kCases[] = {
    {"Empty", "", V{}},
    {"OnlyBlanks", " \t  ", V{}},
    {"BlankRunsCountOnce", "  a \t\t b  ", V{"a", "b"}},
    {"LineBreakIsNoSeparator", "a\nb", V{"a\nb"}},
    {"QuotesGroupBlanks", R"(one "two words" three)", V{"one", "two words", "three"}},
    {"EscapedQuotesInsideQuotes", R"(one "two words" "say \"hi\"")",
     V{"one", "two words", "say \"hi\""}},
    {"QuotedPartJoinsNeighbours", R"(a"b c"d)", V{"ab cd"}},
    {"EmptyQuotesOutsideJoinNothing", R"(a""b)", V{"ab"}},
    {"EmptyQuotedArgument", R"(a "" b)", V{"a", "", "b"}},
    {"LoneEmptyQuotes", R"("")", V{""}},
    {"DoubledQuoteInsideQuotesIsLiteral", R"("a""b")", V{"a\"b"}},
    {"DoubledQuoteKeepsQuotedPartOpen", R"("a""b c")", V{"a\"b c"}},
    {"FourQuotesGiveOneQuote", R"("""")", V{"\""}},
    {"UnclosedQuoteRunsToTheEnd", R"(x "abc def)", V{"x", "abc def"}},
    {"BackslashesAloneAreLiteral", R"(C:\dir\\sub\ a\\)", V{R"(C:\dir\\sub\)", R"(a\\)"}},
    {"OddBackslashesEscapeTheQuote", R"(a\"b)", V{"a\"b"}},
    {"ThreeBackslashesAndQuote", R"(a\\\"b)", V{R"(a\"b)"}},
    {"EvenBackslashesThenQuoteToggles", R"(a\\"b c")", V{R"(a\b c)"}},
    {"QuotedFolderWithFinalBackslash", R"("C:\Program Files\\" x)", V{R"(C:\Program Files\)", "x"}},
    // The classic slip: a single backslash before the closing quote escapes
    // it, so the argument runs on.
    {"SingleBackslashBeforeClosingQuote", R"("C:\Program Files\" x)", V{R"(C:\Program Files" x)"}},
    {"UnquotedPathSplitsAtBlank", R"(C:\Program Files\app.exe)", V{R"(C:\Program)", R"(Files\app.exe)"}},
    {"EightBitBytesKept", "\xe7\xe3o \"t\xedtulo \xa9\"", V{"\xe7\xe3o", "t\xedtulo \xa9"}},
};

INSTANTIATE_TEST_SUITE_P(Rules, SplitCommandLine, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SplitCase>& info) {
                             // Each name becomes part of the test name, so it must be unique
                             // within kCases and use only letters, digits and underscores, or
                             // registration fails.
                             return std::string(info.param.name);
                         });

} // namespace
