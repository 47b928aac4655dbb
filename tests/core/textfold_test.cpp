/*
 * Checks the core text helpers: foldText lower-cases text and strips accents by its tables,
 * isWordCharacter sorts code points into word and non-word characters, and nextCodePoint decodes
 * one UTF-8 character and moves a byte position past it. The parameterized suite runs whole
 * phrases through foldText. A sweep over U+00C0 to U+017F checks capitals against small letters. A
 * decoding test fixes how many bytes each malformed sequence uses up.
 */
#include "core/text.h"
#include "core/textfold.h"

#include <gtest/gtest.h>

#include <string>

using namespace palomith;

namespace {

// Encodes one code point with appendUtf8, so the sweep tests can build one-character inputs from
// numbers.
std::string utf8(char32_t cp)
{
    std::string out;
    appendUtf8(out, cp);
    return out;
}

// One input and the exact output foldText must give. Both are byte strings, so the malformed case
// can hold raw invalid bytes.
struct FoldCase {
    const char* text;
    const char* folded;
};

class Folding : public testing::TestWithParam<FoldCase> {};

TEST_P(Folding, FoldsCaseAndAccents)
{
    EXPECT_EQ(foldText(GetParam().text), GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(Words, Folding, testing::Values(
    FoldCase{"Ação", "acao"},
    FoldCase{"ÉLÈVE", "eleve"},
    FoldCase{"Straße", "strasse"},
    FoldCase{"ŒUVRE Cœur Æther", "oeuvre coeur aether"},
    FoldCase{"Łódź Kraków", "lodz krakow"},
    FoldCase{"ÇÃÕÑ ÂÊÎÔÛ ÀÈÌÒÙ ÄËÏÖÜŸ", "caon aeiou aeiou aeiouy"},
    FoldCase{"Ｚ 日本 ☃", "Ｚ 日本 ☃"},                // no folding outside the tables
    FoldCase{"e\xCC\x81le\xCC\x80ve", "eleve"},       // combining accents dropped
    FoldCase{"ΑΒΓ Ωμέγα", "αβγ ωμέγα"},
    FoldCase{"ПРИВЕТ Ёж", "привет ёж"},
    FoldCase{"S ĳ Þorn ð", "s ij thorn d"},
    FoldCase{"ABC xyz 123 -_.", "abc xyz 123 -_."},
    FoldCase{"× ÷", " "},
    FoldCase{"a\xFF" "b\xC3", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"} // malformed bytes become U+FFFD
));

// Capitals fold like their small letters, and every letter of the Latin
// tables folds to ASCII small letters: a misaligned table breaks both.
TEST(Folding, LatinCapitalsAndSmallLettersAgree)
{
    // Compares the fold of each code point from `from` to `to` with the fold of cp + capitalStep.
    // In the U+00C0 run the small letter sits 0x20 above its capital (U+C0 and U+E0), so the walk
    // steps by 1. From U+0100 capital and small alternate (U+100 and U+101), so the walk steps by
    // 2 and the partner is one above.
    const auto pairs = [](char32_t from, char32_t to, char32_t capitalStep, char32_t step) {
        for (char32_t cp = from; cp <= to; cp += step)
            EXPECT_EQ(foldText(utf8(cp)), foldText(utf8(cp + capitalStep))) << "U+" << std::hex << static_cast<unsigned>(cp);
    };
    // Split at U+D7 because the multiplication sign has no small partner.
    pairs(0xC0, 0xD6, 0x20, 1);
    pairs(0xD8, 0xDE, 0x20, 1);
    // The runs leave out code points that break the alternation, such as U+138, U+149 and U+178,
    // and then restart on the other parity.
    pairs(0x100, 0x136, 1, 2);
    pairs(0x139, 0x147, 1, 2);
    pairs(0x14A, 0x176, 1, 2);
    pairs(0x179, 0x17D, 1, 2);
    // Every code point from U+C0 to U+17F must fold to ASCII small letters only. The
    // multiplication and division signs are the exception: they fold to nothing.
    for (char32_t cp = 0xC0; cp < 0x180; ++cp) {
        const std::string folded = foldText(utf8(cp));
        if (cp == 0xD7 || cp == 0xF7) {
            EXPECT_EQ(folded, "");
            continue;
        }
        // Stops at the first empty fold, since the letter loop below would otherwise pass with
        // nothing to check.
        ASSERT_FALSE(folded.empty()) << "U+" << std::hex << static_cast<unsigned>(cp);
        for (char c : folded)
            EXPECT_TRUE(c >= 'a' && c <= 'z') << "U+" << std::hex << static_cast<unsigned>(cp) << " -> " << folded;
    }
    // Spot checks a base letter under several accents, and U+178, which the pairing runs leave
    // out.
    EXPECT_EQ(foldText("ÀÁÂÃÄÅ"), "aaaaaa");
    EXPECT_EQ(foldText("ŸŹŻŽ"), "yzzz");
}

TEST(Folding, WordCharacters)
{
    // Letters and digits of any script count as word characters, along with the ordinal
    // indicators, the micro sign and a combining accent.
    for (char32_t cp : {U'a', U'Z', U'0', U'é', U'ß', U'ª', U'º', U'µ', U'Ł', U'ж', U'日', U'\u0301'})
        EXPECT_TRUE(isWordCharacter(cp)) << "U+" << std::hex << static_cast<unsigned>(cp);
    // Spaces (including no-break space), punctuation, guillemets, the multiplication sign, the
    // typographic apostrophe, the dash, the ellipsis and the replacement character do not count.
    for (char32_t cp : {U' ', U'-', U'\'', U'.', U'_', U'\u00A0', U'«', U'»', U'¿', U'×', U'\u2019', U'\u2013',
                        U'\u2026', U'\uFFFD'})
        EXPECT_FALSE(isWordCharacter(cp)) << "U+" << std::hex << static_cast<unsigned>(cp);
}

TEST(Folding, EachMalformedUtf8SequenceIsOneReplacement)
{
    // The input bytes, the code point nextCodePoint must return first, and how far it must move
    // pos.
    struct Case {
        std::string bytes;
        char32_t first;
        std::size_t length;
    };
    const Case cases[] = {
        {"\xC3\xA9", U'é', 2},
        {"\xE2\x82\xAC", U'€', 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC0\xAF", 0xFFFD, 2},         // overlong
        {"\xED\xA0\x80", 0xFFFD, 3},     // surrogate
        {"\xF4\x90\x80\x80", 0xFFFD, 4}, // beyond U+10FFFF
        {"\xE2\x82", 0xFFFD, 2},         // cut short
        {"\x80", 0xFFFD, 1},             // stray continuation byte
        {"\xC3" "A", 0xFFFD, 1},      // the "A" starts the next character
    };
    // pos is checked as well as the value, because it decides where the next character starts.
    for (const Case& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(nextCodePoint(c.bytes, pos), c.first) << testing::PrintToString(c.bytes);
        EXPECT_EQ(pos, c.length) << testing::PrintToString(c.bytes);
    }
}

} // namespace
