#include "core/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace palomith;

namespace {

// Numbered settings lines stand before the first section; some of them look
// like entries.
const char* const kProfileText =
    "My book\r\n"
    "MENUx0_0=from a settings line\r\n"
    "1\r\n"
    "  [acoes]  \r\n"
    "menux0_0=WEBHOME()\r\n"
    "MENUx0_1   =   padded   \r\n"
    "MENUx0_2=\"quoted\"\r\n"
    "MENUx0_3='single'\r\n"
    "MENUx0_4=\"mismatched'\r\n"
    "MENUx0_5=\"\r\n"
    "MENUx0_6=\"  inner blanks  \"\r\n"
    "MENUx0_7=\"a\" and \"b\"\r\n"
    "MENUx0_8=a=b=c\r\n"
    "MENUx0_0=second of a name\r\n"
    "bare key\r\n"
    "[abc\r\n"
    "MENUx0_9=\t\r\n"
    "[GERAL] trailing text\r\n"
    "MENU_0=&Book\r\n"
    "[ACOES]\r\n"
    "MENUx0_0=from a second section of the name\r\n"
    "LATE=only in the second section\r\n";

struct ValueCase {
    const char* section;
    const char* key;
    const char* expected;
};

class ProfileValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ProfileValue, ReadsAsWindowsDoes)
{
    const Profile profile(kProfileText);
    const ValueCase& c = GetParam();
    EXPECT_EQ(profile.value(c.section, c.key), c.expected) << c.section << " / " << c.key;
}

INSTANTIATE_TEST_SUITE_P(Rules, ProfileValue, ::testing::Values(
    // names compare without regard to case, first entry of a name wins
    ValueCase{"ACOES", "MENUx0_0", "WEBHOME()"},
    ValueCase{"Acoes", "MENUX0_0", "WEBHOME()"},
    // blanks around key and value go; quotes go only as one matching pair
    ValueCase{"ACOES", "MENUx0_1", "padded"},
    ValueCase{"ACOES", "MENUx0_2", "quoted"},
    ValueCase{"ACOES", "MENUx0_3", "single"},
    ValueCase{"ACOES", "MENUx0_4", "\"mismatched'"},
    ValueCase{"ACOES", "MENUx0_5", "\""},
    ValueCase{"ACOES", "MENUx0_6", "  inner blanks  "},
    ValueCase{"ACOES", "MENUx0_7", "a\" and \"b"},
    ValueCase{"ACOES", "MENUx0_8", "a=b=c"},
    ValueCase{"ACOES", "MENUx0_9", ""},
    // a line without "=" is a key without value; "[abc" has no "]" so it is one too
    ValueCase{"ACOES", "bare key", ""},
    ValueCase{"ACOES", "[abc", ""},
    // a second section of the same name is never read
    ValueCase{"ACOES", "LATE", ""},
    // text after "]" is ignored
    ValueCase{"GERAL", "MENU_0", "&Book"},
    // absent key or section
    ValueCase{"ACOES", "MENUx9_9", ""},
    ValueCase{"SUBMENUS", "ITENS-|0.0|", ""},
    ValueCase{"", "MENUx0_0", ""}));

TEST(Profile, KeysAreListedInFileOrderWithEveryEntry)
{
    const Profile profile("[G]\nb=1\n=no name\na=2\nB=3\nno value\n[H]\nc=4\n[g]\nd=5\n");
    EXPECT_EQ(profile.keys("g"), (std::vector<std::string>{"b", "a", "B", "no value"}));
    EXPECT_EQ(profile.keys("H"), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(profile.keys("missing").empty());
}

TEST(Profile, SettingsLineStartingWithBracketOpensASection)
{
    // Windows reads such a line as a section, so entries after it belong to it.
    const Profile profile("[Draft] My book\r\nauthor=Ana\r\n[GERAL]\r\nMENU_0=x\r\n");
    EXPECT_EQ(profile.value("Draft", "author"), "Ana");
    EXPECT_EQ(profile.keys("GERAL"), (std::vector<std::string>{"MENU_0"}));
}

TEST(Profile, ValueIsCutAfterTrimmingAndUnquoting)
{
    const std::string body(3000, 'x');
    const std::string exact(Profile::kValueCapacity, 'y');
    const std::string text = "[S]\n"
                             "long=" + body + "\n"
                             "quoted=\"" + body + "\"\n"
                             "padded=" + std::string(40, ' ') + exact + std::string(40, ' ') + "\n"
                             "fits=\"" + exact + "\"\n";
    const Profile profile(text);
    EXPECT_EQ(profile.value("S", "long"), std::string(2047, 'x'));
    EXPECT_EQ(profile.value("S", "quoted"), std::string(2047, 'x'));
    EXPECT_EQ(profile.value("S", "padded"), exact);
    EXPECT_EQ(profile.value("S", "fits"), exact);
}

// Key names of `length` characters, numbered so each is distinct.
std::vector<std::string> makeKeys(std::size_t count, std::size_t length)
{
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i) {
        std::string key = "K" + std::to_string(i) + "_";
        key.resize(length, 'k');
        keys.push_back(key);
    }
    return keys;
}

Profile profileWithKeys(const std::vector<std::string>& keys)
{
    std::string text = "[S]\r\n";
    for (const auto& k : keys)
        text += k + "=v\r\n";
    return Profile(text);
}

TEST(Profile, KeyListIsCutAtTheBufferSize)
{
    // 99-character names take 100 characters each with their NUL; 163 of them
    // plus the list's final NUL take 16301 of the 16384.
    auto keys = makeKeys(163, 99);

    // Filling the buffer exactly keeps every name.
    keys.push_back(std::string(16384 - 16301 - 1, 'z'));
    EXPECT_EQ(profileWithKeys(keys).keys("S"), keys);

    // One character more and the list no longer fits: the buffer keeps 16382
    // characters of names and NULs and then two NULs, so the last name loses
    // its last character.
    keys.back() += 'z';
    auto listed = profileWithKeys(keys).keys("S");
    ASSERT_EQ(listed.size(), keys.size());
    EXPECT_EQ(listed.back(), std::string(82, 'z'));

    // When the names before it already fill those 16382 characters, nothing of
    // the next name survives and it is not listed.
    keys.back() = std::string(81, 'z');
    keys.push_back("AFTER");
    listed = profileWithKeys(keys).keys("S");
    ASSERT_EQ(listed.size(), keys.size() - 1);
    EXPECT_EQ(listed.back(), std::string(81, 'z'));
    EXPECT_EQ(profileWithKeys(keys).value("S", "AFTER"), "v") << "the cut concerns the list only";
}

TEST(Profile, LoadReadsTheFileAndTreatsAMissingOneAsEmpty)
{
    const auto dir = std::filesystem::temp_directory_path() / "palomith_profile_test";
    std::filesystem::create_directories(dir);
    const auto file = dir / "MENUAB.dmt";
    {
        std::ofstream out(file, std::ios::binary);
        out << "title\r\n[ACOES]\r\nMENUx0_0=WEBHOME()\r\n";
    }
    EXPECT_EQ(Profile::load(file).value("ACOES", "MENUx0_0"), "WEBHOME()");

    std::filesystem::remove_all(dir);
    const Profile missing = Profile::load(file);
    EXPECT_EQ(missing.value("ACOES", "MENUx0_0"), "");
    EXPECT_TRUE(missing.keys("ACOES").empty());
}

} // namespace
