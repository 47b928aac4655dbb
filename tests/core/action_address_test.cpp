#include "core/action_address.h"
#include "core/cp1252.h"

#include <gtest/gtest.h>

#include <string>

using namespace palomith;

namespace {

struct MarkerCase {
    const char* url;
    bool isAction;
};

class ActionMarker : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(ActionMarker, FoundInAnyLetterCaseAnywhere)
{
    EXPECT_EQ(isActionAddress(GetParam().url), GetParam().isAction) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(Urls, ActionMarker, ::testing::Values(
    MarkerCase{"ACTION:WEBHOME()", true},
    MarkerCase{"action:webhome()", true},
    MarkerCase{"AcTiOn:x", true},
    MarkerCase{"file:///C:/book/p.htm?go=action:WEBHOME()", true},
    MarkerCase{"file:///C:/book/p.htm", false},
    MarkerCase{"ACTION WEBHOME()", false},
    MarkerCase{"ACTIO:N", false},
    MarkerCase{"", false},
    // only a to z are folded: a dotless i or an accented letter does not match
    MarkerCase{"ACT\xc4\xb0ON:x", false}));

struct DecodeCase {
    const char* url;
    const char* actionText;
};

class ActionDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ActionDecoding, DropsSevenCharactersAndDecodesOnlySpacesAndQuotes)
{
    EXPECT_EQ(decodeActionAddress(GetParam().url), GetParam().actionText) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(Urls, ActionDecoding, ::testing::Values(
    DecodeCase{"ACTION:LOADHTML%20%intro.htm%", "LOADHTML \"intro.htm\""},
    DecodeCase{"action:LoadHtml %intro.htm%", "LoadHtml \"intro.htm\""},
    DecodeCase{"ACTION:MESSAGE%20%T%==%Hi%20there%", "MESSAGE \"T\"==\"Hi there\""},
    // an encoded quote is not decoded as such
    DecodeCase{"ACTION:MESSAGE%20%22x%22", "MESSAGE \"22x\"22"},
    // "%2020": the space comes first and its result is not scanned again
    DecodeCase{"ACTION:X%2020", "X 20"},
    DecodeCase{"ACTION:X%%20", "X\" "},
    DecodeCase{"ACTION:X%2%", "X\"2\""},
    // the marker further on: the first seven characters go whatever they are
    DecodeCase{"file:///p.htm?ACTION:WEBHOME()", "/p.htm?ACTION:WEBHOME()"},
    // Windows-1252 bytes pass untouched
    DecodeCase{"ACTION:MESSAGE%20%T\xedtulo%==%Ol\xe1%", "MESSAGE \"T\xedtulo\"==\"Ol\xe1\""},
    DecodeCase{"ACTION:", ""},
    DecodeCase{"ACT", ""}));

struct RecoverCase {
    const char* encoded; // QUrl::toEncoded() of what the engine reported
    const char* written; // the address as the page wrote it (UTF-8)
};

class AddressRecovery : public ::testing::TestWithParam<RecoverCase> {};

TEST_P(AddressRecovery, GivesBackWhatThePageWrote)
{
    EXPECT_EQ(recoverWrittenAddress(GetParam().encoded), GetParam().written) << GetParam().encoded;
}

// The encoded forms are what the web engine reports for links that a page
// wrote as in the second column (QUrl in tolerant mode over the engine's form).
INSTANTIATE_TEST_SUITE_P(Urls, AddressRecovery, ::testing::Values(
    // a stray "%" made QUrl encode every "%" as %25, the engine's UTF-8
    // escapes of accented letters included
    RecoverCase{"action:MESSAGE%2520%25T%25C3%25ADtulo%25==%25Ol%25C3%25A1%25",
                "action:MESSAGE%20%T\xc3\xadtulo%==%Ol\xc3\xa1%"},
    // raw spaces, quotes and backslashes, which QUrl encodes itself
    RecoverCase{"action:MESSAGE%20%25a%20%22q%22%20b%25==%25x%5Cy%25", "action:MESSAGE %a \"q\" b%==%x\\y%"},
    // a written %22 stays, a raw quote and a raw backslash come back
    RecoverCase{"action:MESSAGE%2520%2522%25==%25%22q%22%25", "action:MESSAGE%20%22%==%\"q\"%"},
    RecoverCase{"action:LOADHTML%2520%25data%5Cp.htm%25", "action:LOADHTML%20%data\\p.htm%"},
    // a written %25 comes back as written
    RecoverCase{"action:MESSAGE%2520%2525%25", "action:MESSAGE%20%25%"},
    // a quoted argument that starts with two hexadecimal letters is not a byte
    RecoverCase{"action:MESSAGE%2520%25Deseja%20sair?%25", "action:MESSAGE%20%Deseja sair?%"},
    RecoverCase{"action:MESSAGE%2520%25Be%25", "action:MESSAGE%20%Be%"},
    // no stray "%": QUrl left the address as it was
    RecoverCase{"action:WEBHOME()%20-@-%20WEBBACK()", "action:WEBHOME()%20-@-%20WEBBACK()"},
    RecoverCase{"action:X%22%20", "action:X%22%20"},
    // the page wrote ACTION:X%41%22%20é: QUrl has already decoded %41
    RecoverCase{"action:XA%22%20%C3%A9", "action:XA%22%20\xc3\xa9"},
    RecoverCase{"action:MESSAGE%C3%A9", "action:MESSAGE\xc3\xa9"},
    // a malformed or overlong UTF-8 sequence stays escaped
    RecoverCase{"action:A%C3%28%C0%AF%ED%A0%80", "action:A%C3%28%C0%AF%ED%A0%80"},
    RecoverCase{"action:%F0%9F%98%80%E2%82%AC", "action:\xf0\x9f\x98\x80\xe2\x82\xac"},
    // an action address in the query of a page address, where the engine
    // writes a raw space as %20
    RecoverCase{"file:///C:/Livro/p.htm?ACTION:MESSAGE%2520%25Ol%25C3%25A1%25%2520x",
                "file:///C:/Livro/p.htm?ACTION:MESSAGE%20%Ol\xc3\xa1%%20x"},
    RecoverCase{"", ""}));

TEST(ActionAddress, AccentedLinkRunsItsWrittenText)
{
    // The page wrote ACTION:MESSAGE%20%Título%==%Olá% ; the viewer recovers it,
    // converts it to the book's code page and decodes it.
    const std::string written =
        recoverWrittenAddress("action:MESSAGE%2520%25T%25C3%25ADtulo%25==%25Ol%25C3%25A1%25");
    const std::string bytes = utf8ToCp1252(written);
    ASSERT_TRUE(isActionAddress(bytes));
    EXPECT_EQ(decodeActionAddress(bytes), "MESSAGE \"T\xedtulo\"==\"Ol\xe1\"");
}

} // namespace
