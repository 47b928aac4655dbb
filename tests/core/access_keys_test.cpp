/*
 * Tests the access-key helpers on byte strings. accessKey and withoutAccessMarks are checked
 * against fixed captions. withAccessKeys is checked to give each caption of a level a key of its
 * own while leaving its visible text unchanged.
 */
#include "core/access_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using palomith::accessKey;
using palomith::withAccessKeys;
using palomith::withoutAccessMarks;

TEST(AccessKeys, KeyAndPlainTextOfACaption)
{
    struct Case {
        const char* caption;
        char key;
        const char* plain;
    };
    // In these cases "&&" is a literal ampersand and no key, a trailing "&" marks nothing and is
    // dropped, and a letter key comes back upper-cased while a digit stays as it is.
    const Case cases[] = {
        {"&Sair", 'S', "Sair"},
        {"Sa&ir", 'I', "Sair"},
        {"Tom && Jerry", 0, "Tom & Jerry"},
        {"Tom && &Jerry", 'J', "Tom & Jerry"},
        {"fim&", 0, "fim"},
        {"", 0, ""},
        {"&\xe9" "dito", '\xc9', "\xe9" "dito"}, // é is upper-cased to É
        {"&\x9a" "a", '\x8a', "\x9a" "a"},         // š to Š
        {"&\xff", '\x9f', "\xff"},                 // ÿ to Ÿ
        {"&1", '1', "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(accessKey(c.caption), c.key) << c.caption;
        EXPECT_EQ(withoutAccessMarks(c.caption), c.plain) << c.caption;
    }
}

TEST(AccessKeys, EveryCaptionOfALevelGetsAKeyOfItsOwn)
{
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    // A caption keeps a key it already marks, and an unmarked one takes its first letter not yet
    // used on the level, compared without case. Abrir takes A, Arquivo finds A taken and takes r,
    // and Ajuda takes j.
    const Case cases[] = {
        {{"Abrir", "Arquivo", "Ajuda"}, {"&Abrir", "A&rquivo", "A&juda"}},
        {{"&Sair", "&Salvar", "&Sobre"}, {"&Sair", "S&alvar", "S&obre"}},
        {{"Sair", "&Salvar", "Sobre", "-", "&Imprimir"}, {"S&air", "&Salvar", "S&obre", "-", "&Imprimir"}},
        {{"Tom && Jerry", "&Tom"}, {"T&om && Jerry", "&Tom"}},
        {{"Sa&ir", "Sair"}, {"Sa&ir", "&Sair"}},
        // Letters beyond ASCII count, compared in upper case.
        {{"&\xc9" "dito", "\xe9" "dito"}, {"&\xc9" "dito", "\xe9" "&dito"}},
        // Punctuation is never a key; a caption with no free letter stays.
        {{"&A", "a", "--"}, {"&A", "a", "--"}},
        {{"", "-", "x"}, {"", "-", "&x"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> out = withAccessKeys(c.given);
        EXPECT_EQ(out, c.expected);
        std::set<char> keys;
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Adding a mark never changes the caption's visible text.
            EXPECT_EQ(withoutAccessMarks(out[i]), withoutAccessMarks(c.given[i]));
            // Only keys that withAccessKeys added are checked for uniqueness, because captions
            // that come in marked keep their key as given.
            if (const char key = accessKey(out[i]); key != 0 && out[i] != c.given[i]) {
                EXPECT_TRUE(keys.insert(key).second) << out[i];
            }
        }
    }
}
