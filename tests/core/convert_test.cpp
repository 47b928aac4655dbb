#include "core/convert.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace palomith;

namespace {

// Runs `convert` and returns the message of the ConvertError it throws, or
// nothing when it does not throw.
template <typename F>
std::optional<std::string> convertMessage(F convert)
{
    try {
        convert();
    } catch (const ConvertError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

std::string boolMessage(const std::string& shown)
{
    return "'" + shown + "' is not a valid boolean value";
}

std::string intMessage(const std::string& shown)
{
    return "'" + shown + "' is not a valid integer value";
}

} // namespace

// ---------------------------------------------------------------- boolean

struct BoolCase {
    const char* text;
    bool value;
};

class StrToBoolAccepts : public testing::TestWithParam<BoolCase> {};

TEST_P(StrToBoolAccepts, GivesValue)
{
    const auto& c = GetParam();
    EXPECT_EQ(strToBool(c.text), c.value) << "text: [" << c.text << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, StrToBoolAccepts,
    testing::Values(
        // What the builder writes.
        BoolCase{"0", false}, BoolCase{"-1", true}, BoolCase{"true", true}, BoolCase{"false", false},
        // Words in any letter case.
        BoolCase{"True", true}, BoolCase{"TRUE", true}, BoolCase{"tRuE", true}, BoolCase{"FALSE", false},
        BoolCase{"False", false}, BoolCase{"fAlSe", false},
        // Any non-zero number is true, zero in any spelling is false.
        BoolCase{"1", true}, BoolCase{"2", true}, BoolCase{"+1", true}, BoolCase{"0.0", false},
        BoolCase{"-0", false}, BoolCase{"+0", false}, BoolCase{"000", false}, BoolCase{"0.5", true},
        BoolCase{".5", true}, BoolCase{"1.", true}, BoolCase{"0.", false}, BoolCase{"0.000001", true},
        BoolCase{"00000000000000000000000000000000000001", true},
        // Exponents.
        BoolCase{"1e3", true}, BoolCase{"1E3", true}, BoolCase{"-1.5E-2", true}, BoolCase{"0e5", false},
        BoolCase{"0E+5", false}, BoolCase{"2e-400", true}, BoolCase{"1e99999", true}, BoolCase{".5e1", true},
        // Blanks around a number.
        BoolCase{" -1 ", true}, BoolCase{"   0", false}, BoolCase{"1   ", true}, BoolCase{" 0.0 ", false}));

class StrToBoolRejects : public testing::TestWithParam<const char*> {};

TEST_P(StrToBoolRejects, WithTheTextInTheMessage)
{
    const std::string text = GetParam();
    EXPECT_EQ(convertMessage([&] { strToBool(text); }), boolMessage(text));
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, StrToBoolRejects,
    testing::Values(
        "", " ", "yes", "no", "on", "T", "F", "1x", "x1", ".", "-", "+", "+-1", "--1", "1e", "1e+", "e3",
        "1..0", "1.0.0", "1 0", "1,5", "$1", "0x1",
        // The words are taken exactly: no blanks, no partial words.
        " true", "true ", "truee", "tru", "falsehood",
        // Only the space is a blank.
        "\t1", "1\t", "1\r", "\n0"));

TEST(StrToBool, MessageShowsBookTextAsUtf8)
{
    // "não" as the book holds it, in Windows-1252.
    EXPECT_EQ(convertMessage([] { strToBool("n\xe3o"); }), boolMessage("n\xc3\xa3o"));
}

TEST(StrToBool, FailureIsAConvertErrorAndAnError)
{
    EXPECT_THROW(strToBool("maybe"), ConvertError);
    EXPECT_THROW(strToBool("maybe"), Error);
}

// ---------------------------------------------------------------- integer

struct IntCase {
    const char* text;
    std::int32_t value;
};

class StrToIntAccepts : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntAccepts, GivesValue)
{
    const auto& c = GetParam();
    EXPECT_EQ(strToInt(c.text), c.value) << "text: [" << c.text << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Decimal, StrToIntAccepts,
    testing::Values(
        IntCase{"0", 0}, IntCase{"720", 720}, IntCase{"-5", -5}, IntCase{"+5", 5}, IntCase{"-0", 0},
        IntCase{"007", 7}, IntCase{"00000000000000000000000012", 12},
        // Leading spaces are skipped.
        IntCase{" 10", 10}, IntCase{"   -10", -10},
        // The 32-bit range, both ends.
        IntCase{"2147483647", 2147483647}, IntCase{"+2147483647", 2147483647},
        IntCase{"-2147483648", INT32_MIN}, IntCase{"-0000000002147483648", INT32_MIN}));

INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, StrToIntAccepts,
    testing::Values(
        // Every marker, digits in either case.
        IntCase{"$FF", 255}, IntCase{"$ff", 255}, IntCase{"xFF", 255}, IntCase{"XfF", 255}, IntCase{"0xFF", 255},
        IntCase{"0XFF", 255}, IntCase{"$0", 0}, IntCase{"$00000000000A", 10}, IntCase{" $10", 16},
        // All 32 bits, read as two's complement.
        IntCase{"$7FFFFFFF", INT32_MAX}, IntCase{"$80000000", INT32_MIN}, IntCase{"$FFFFFFFF", -1},
        IntCase{"$FF00000F", static_cast<std::int32_t>(0xFF00000Fu)}, IntCase{"$1FFFFFFF", 0x1FFFFFFF},
        // A sign before the marker negates the bit pattern.
        IntCase{"-$1", -1}, IntCase{"+$1", 1}, IntCase{"-0x10", -16}, IntCase{"-$FFFFFFFF", 1},
        IntCase{"-$80000000", INT32_MIN}));

class StrToIntRejects : public testing::TestWithParam<const char*> {};

TEST_P(StrToIntRejects, WithTheTextInTheMessage)
{
    const std::string text = GetParam();
    EXPECT_EQ(convertMessage([&] { strToInt(text); }), intMessage(text));
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, StrToIntRejects,
    testing::Values(
        "", " ", "-", "+", "+-1", "--1", "abc", "1x", "12a", "1.0", "1e3", "1,000", "#000000", "0b1",
        // Nothing may follow the number, not even a blank.
        "12 ", "1 2", "$FF ",
        // Only spaces are skipped in front.
        "\t5", "\n5",
        // Markers without digits, doubled or in the wrong place.
        "$", "x", "X", "0x", "0X", "-$", "$$1", "0x$1", "$0x1", "$-1", "00x1", "$G",
        // Out of range: decimal beyond int32, hexadecimal beyond 32 bits.
        "2147483648", "-2147483649", "+2147483648", "99999999999999999999", "$100000000", "0x1FFFFFFFF",
        "$FFFFFFFFF"));

TEST(StrToInt, MessageShowsBookTextAsUtf8)
{
    EXPECT_EQ(convertMessage([] { strToInt("dez\xaa"); }), intMessage("dez\xc2\xaa"));
}

TEST(StrToInt, TextAfterANulIsNotIgnored)
{
    const std::string text("12\0" "3", 4);
    EXPECT_THROW(strToInt(text), ConvertError);
}

// ---------------------------------------------------------------- colour name

namespace {

struct NamedColour {
    const char* name;
    std::uint32_t value;
};

// Written out independently of the code, as 0x00BBGGRR for the fixed
// colours and 0xFF0000nn for system colour nn.
const std::vector<NamedColour> kExpectedColours = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", 0xFF000000},
    {"clBackground", 0xFF000001},
    {"clActiveCaption", 0xFF000002},
    {"clInactiveCaption", 0xFF000003},
    {"clMenu", 0xFF000004},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clMenuText", 0xFF000007},
    {"clWindowText", 0xFF000008},
    {"clCaptionText", 0xFF000009},
    {"clActiveBorder", 0xFF00000A},
    {"clInactiveBorder", 0xFF00000B},
    {"clAppWorkSpace", 0xFF00000C},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clBtnFace", 0xFF00000F},
    {"clBtnShadow", 0xFF000010},
    {"clGrayText", 0xFF000011},
    {"clBtnText", 0xFF000012},
    {"clInactiveCaptionText", 0xFF000013},
    {"clBtnHighlight", 0xFF000014},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clInfoText", 0xFF000017},
    {"clInfoBk", 0xFF000018},
    {"clHotLight", 0xFF00001A},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuBar", 0xFF00001E},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
};

std::string lowerAscii(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string upperAsciiCopy(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

} // namespace

TEST(ColourIdentifiers, ListMatchesTheTableInOrder)
{
    const auto& ids = colourIdentifiers();
    ASSERT_EQ(ids.size(), kExpectedColours.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids[i].first, kExpectedColours[i].name) << "position " << i;
        EXPECT_EQ(static_cast<std::uint32_t>(ids[i].second), kExpectedColours[i].value)
            << kExpectedColours[i].name;
    }
}

TEST(ColourFromName, EveryIdentifierInAnyLetterCase)
{
    for (const auto& c : kExpectedColours) {
        const std::string name = c.name;
        for (const std::string& spelling : {name, lowerAscii(name), upperAsciiCopy(name)}) {
            EXPECT_EQ(static_cast<std::uint32_t>(colourFromName(spelling)), c.value) << spelling;
        }
    }
}

TEST(ColourFromName, FallsBackToTheIntegerGrammar)
{
    EXPECT_EQ(colourFromName("0"), colourFromName("clBlack"));
    EXPECT_EQ(colourFromName("$FF"), colourFromName("clRed"));
    EXPECT_EQ(colourFromName("16711680"), colourFromName("clBlue"));
    EXPECT_EQ(colourFromName(" 255"), colourFromName("clRed"));
    EXPECT_EQ(colourFromName("$FF00000F"), colourFromName("clBtnFace"));
    EXPECT_EQ(colourFromName("-1"), -1);
}

TEST(ColourFromName, RejectsWithTheIntegerMessage)
{
    // Identifiers match exactly: no blanks, no prefixes, no web colours.
    for (const std::string text : {"#000000", " clRed", "clRed ", "clRe", "clRedd", "Red", "cl", "", "cl Red",
                                   "clGrey", "clDkGray", "red"}) {
        EXPECT_EQ(convertMessage([&] { colourFromName(text); }), intMessage(text)) << "[" << text << "]";
    }
    EXPECT_EQ(convertMessage([] { colourFromName("cl\xe9"); }), intMessage("cl\xc3\xa9"));
}

TEST(Colour, ChannelsAndSystemIndex)
{
    const Colour skyBlue = colourFromName("clSkyBlue");
    EXPECT_EQ(colourRed(skyBlue), 166);
    EXPECT_EQ(colourGreen(skyBlue), 202);
    EXPECT_EQ(colourBlue(skyBlue), 240);
    EXPECT_FALSE(isSystemColour(skyBlue));

    const Colour hotLight = colourFromName("clHotLight");
    EXPECT_TRUE(isSystemColour(hotLight));
    EXPECT_EQ(systemColourIndex(hotLight), 26);

    EXPECT_FALSE(isSystemColour(kColourNone));
    EXPECT_FALSE(isSystemColour(kColourDefault));
}

// ---------------------------------------------------------------- caption font

namespace {

// Records every call in order, so a test sees what was set before a failure.
class RecordingSink : public CaptionFontSink {
public:
    std::vector<std::string> calls;

    void setFace(const std::string& face) override { calls.push_back("face " + face); }
    void setPointSize(int points) override { calls.push_back("size " + std::to_string(points)); }
    void setColour(Colour colour) override { calls.push_back("colour " + std::to_string(colour)); }
    void setStyles(bool bold, bool italic, bool underline, bool strikeOut) override
    {
        std::string s = "styles";
        if (bold)
            s += " bold";
        if (italic)
            s += " italic";
        if (underline)
            s += " underline";
        if (strikeOut)
            s += " strikeout";
        calls.push_back(s);
    }
};

struct FontCase {
    const char* line;
    std::vector<std::string> calls;
    const char* error; // nullptr when the line applies in full
};

void PrintTo(const FontCase& c, std::ostream* os) { *os << "[" << c.line << "]"; }

} // namespace

class ApplyCaptionFont : public testing::TestWithParam<FontCase> {};

TEST_P(ApplyCaptionFont, SetsEachPropertyAsItConverts)
{
    const auto& c = GetParam();
    RecordingSink sink;
    const auto message = convertMessage([&] { applyCaptionFont(c.line, sink); });
    EXPECT_EQ(sink.calls, c.calls);
    if (c.error)
        EXPECT_EQ(message, std::string(c.error));
    else
        EXPECT_EQ(message, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, ApplyCaptionFont,
    testing::Values(
        FontCase{"", {}, nullptr},
        FontCase{"Arial,10,clRed,Negrito Italico", {"face Arial", "size 10", "colour 255", "styles bold italic"}, nullptr},
        FontCase{"Times New Roman,12,$FF0000,NegritoItalicoSublinhadaAtravessada",
                 {"face Times New Roman", "size 12", "colour 16711680", "styles bold italic underline strikeout"},
                 nullptr},
        // Words in any order, with any separators.
        FontCase{"Arial,8,clBlack,Atravessada/Sublinhada", {"face Arial", "size 8", "colour 0", "styles underline strikeout"},
                 nullptr},
        // A blank before the size or the styles does no harm.
        FontCase{"Arial, 10,clRed, Negrito", {"face Arial", "size 10", "colour 255", "styles bold"}, nullptr},
        // Three fields: no styles.
        FontCase{"Arial,10,clRed", {"face Arial", "size 10", "colour 255", "styles"}, nullptr},
        // Style words keep their letter case.
        FontCase{"Arial,10,clRed,negrito ITALICO", {"face Arial", "size 10", "colour 255", "styles"}, nullptr},
        // Fields after the fourth are ignored.
        FontCase{"Arial,10,clRed,Sublinhada,Negrito", {"face Arial", "size 10", "colour 255", "styles underline"}, nullptr},
        // The face is taken as it is, blanks and accents included.
        FontCase{" Tr\xe9" "buchet ,9,clNavy", {"face  Tr\xe9" "buchet ", "size 9", "colour 8388608", "styles"}, nullptr},
        // A blank after the second comma belongs to the colour field.
        FontCase{"Arial,10, clRed,Negrito", {"face Arial", "size 10"}, "' clRed' is not a valid integer value"},
        // Too few fields: the missing colour is the empty text.
        FontCase{"Arial,10", {"face Arial", "size 10"}, "'' is not a valid integer value"},
        FontCase{"Arial", {"face Arial"}, "'' is not a valid integer value"},
        // A bad size leaves the face set and reaches no further.
        FontCase{"Arial,x,clRed,Negrito", {"face Arial"}, "'x' is not a valid integer value"},
        FontCase{"Arial,,clRed", {"face Arial"}, "'' is not a valid integer value"},
        FontCase{"Arial,10 ,clRed", {"face Arial"}, "'10 ' is not a valid integer value"},
        FontCase{",10,clRed", {"face ", "size 10", "colour 255", "styles"}, nullptr}));
