/*
 * Checks extractPageText, which turns the bytes of an HTML page into its title and visible text as
 * UTF-8, and detectPageEncoding, which decides how those bytes are read. Three table suites, for
 * markup, encodings and malformed input, share the Extraction fixture and compare both fields of
 * the result. A direct test pins down the encoding decision. A randomized test runs generated
 * inputs through extraction and walks each result with nextCodePoint to check its form.
 */
#include "core/htmltext.h"
#include "core/textfold.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace palomith;

namespace {

struct ExtractCase {
    const char* name;
    std::string html;
    std::string title;
    std::string text;
};

// Prints only the case name, because the raw HTML can hold control and high bytes that would
// clutter failure output.
void PrintTo(const ExtractCase& c, std::ostream* os) { *os << c.name; }

class Extraction : public testing::TestWithParam<ExtractCase> {};

TEST_P(Extraction, GivesTheTextTheReaderSees)
{
    const PageText page = extractPageText(GetParam().html);
    EXPECT_EQ(page.title, GetParam().title);
    EXPECT_EQ(page.text, GetParam().text);
}

// Shows which markup hides text and which parts words. Inline tags such as b or span join their
// neighbours, so A<b>çã</b>o stays one word, while br, div, td, li and img insert a space. Known
// references are decoded with or without a semicolon, and unknown ones stay literal. Only the
// first title counts, with its blanks collapsed, and a later title adds nothing to the text.
INSTANTIATE_TEST_SUITE_P(Markup, Extraction, testing::Values(
    ExtractCase{"page", "<!DOCTYPE html><html><head><title>Capítulo 1</title>"
                "<style>p { color: red }</style><script>var x = '<p>não</p>';</script></head>"
                "<body><p>Olá mundo</p></body></html>", "Capítulo 1", "Olá mundo"},
    ExtractCase{"script with markup inside", "<script>if (a</b) x = \"</p>\" + '</scr' + 'ipt>';</script>visível",
                "", "visível"},
    ExtractCase{"capital tags and attributes", "<SCRIPT type=\"text/javascript\">alert(1)</SCRIPT >fim"
                "<STYLE media=screen>b{}</Style>", "", "fim"},
    ExtractCase{"hidden elements", "a<noscript>sem script</noscript>b<template><p>t</p></template>c"
                "<iframe src=x>quadro</iframe>d", "", "a b c d"},
    ExtractCase{"comments", "ab<!-- oculto <p>x</p> -->cd <!----> e<!-- a -- b -->f", "", "abcd ef"},
    ExtractCase{"declarations", "<?xml version=\"1.0\"?><!DOCTYPE html>texto", "", "texto"},
    ExtractCase{"inline tags keep words whole", "<p>A<b>çã</b>o <FONT color=red>e</FONT><span>x</span></p>",
                "", "Ação ex"},
    ExtractCase{"block tags part words", "um<br>dois<div>três</div>quatro<td>cinco<li>seis<img src=a.gif>sete",
                "", "um dois três quatro cinco seis sete"},
    ExtractCase{"quoted '>' in attributes", "<a title=\"x > y\" href='a>b' class=c>link</a> <p data-x= \">\">z",
                "", "link z"},
    ExtractCase{"white space", "  <p>  a \n\t b\r\n </p>  <p>c</p>&nbsp; ", "", "a b c"},
    ExtractCase{"named references", "&amp; &lt;tag&gt; &quot;x&quot; caf&eacute; &Ccedil;&atilde;o &euro;5 "
                "&mdash; &hellip;", "", "& <tag> \"x\" café Ção €5 — …"},
    ExtractCase{"numeric references", "&#233;t&#xE9; &#X20AC; &#150; &#0; &#xD800; &#1114112; &#99999999999; &#65",
                "", "été € – \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD A"},
    ExtractCase{"references without semicolon", "caf&eacute &copy 2024 AT&T &ampx &nbspy", "", "café © 2024 AT&T &x y"},
    ExtractCase{"not references", "&unknown; &#; &#x; & a &", "", "&unknown; &#; &#x; & a &"},
    ExtractCase{"title", "<html><head><TITLE> Ação &amp;\n Reação </TITLE></head><body>corpo</body>"
                "<title>segundo</title>", "Ação & Reação", "corpo"},
    ExtractCase{"title with markup-like text", "<title>a <b> c</title>x", "a <b> c", "x"},
    ExtractCase{"stray '<'", "a < b, c<>d, 1<2", "", "a < b, c<>d, 1<2"}
));

// Without a declaration, bytes that read as UTF-8 are taken as UTF-8 and others as Windows-1252. A
// charset declared in a meta charset or http-equiv tag overrides that, an unknown name falls back
// to the bytes, and with UTF-8 declared an invalid byte becomes the replacement character. The
// explicit length keeps the NUL in the last case.
INSTANTIATE_TEST_SUITE_P(Encodings, Extraction, testing::Values(
    ExtractCase{"Windows-1252 undeclared", "<title>Li\xE7\xE3o</title><p>caf\xE9 \x93" "aspas\x94 \x80" "5</p>",
                "Lição", "café “aspas” €5"},
    ExtractCase{"UTF-8 undeclared", "<p>caf\xC3\xA9 \xE2\x80\x9C" "aspas\xE2\x80\x9D</p>", "", "café “aspas”"},
    ExtractCase{"Windows-1252 declared over UTF-8 bytes",
                "<meta charset=\"windows-1252\"><p>caf\xC3\xA9</p>", "", "caf\xC3\x83\xC2\xA9"},
    ExtractCase{"ISO-8859-1 declared in http-equiv",
                "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\"><p>\xE9t\xE9</p>", "",
                "été"},
    ExtractCase{"UTF-8 declared with a stray byte",
                "<meta http-equiv=Content-Type content='text/html;charset=utf-8'><p>caf\xC3\xA9 \xE9t\xC3\xA9</p>", "",
                "café \xEF\xBF\xBDt\xC3\xA9"},
    ExtractCase{"unknown charset falls back to the bytes", "<meta charset=klingon><p>\xE9</p>", "", "é"},
    ExtractCase{"UTF-8 byte-order mark", "\xEF\xBB\xBF<p>\xC3\xA7</p>", "", "ç"},
    ExtractCase{"control bytes dropped", std::string("a\x01\x02" "b\0c", 6), "", "abc"}
));

// A tag, comment, script or quoted attribute left open at the end hides everything after it, while
// an unclosed title still yields its text as the title.
INSTANTIATE_TEST_SUITE_P(Malformed, Extraction, testing::Values(
    ExtractCase{"unclosed tag", "<p>aberto <b", "", "aberto"},
    ExtractCase{"unclosed comment", "texto <!-- nunca fechado <p>x", "", "texto"},
    ExtractCase{"unclosed script", "a<script>nunca fechado", "", "a"},
    ExtractCase{"unclosed title", "<title>sem fim", "sem fim", ""},
    ExtractCase{"unclosed quote", "antes<a href=\"sem fim>texto", "", "antes"},
    ExtractCase{"empty end tag", "</>x</ y>z", "", "xz"},
    ExtractCase{"end of text inside a reference", "x &#x", "", "x &#x"},
    ExtractCase{"empty", "", "", ""}
));

// Plain ASCII counts as UTF-8 and a declaration wins over the bytes, but a byte-order mark wins
// over a declaration.
TEST(Extraction, EncodingDecision)
{
    EXPECT_EQ(detectPageEncoding("<p>caf\xC3\xA9</p>"), PageEncoding::Utf8);
    EXPECT_EQ(detectPageEncoding("<p>caf\xE9</p>"), PageEncoding::Windows1252);
    EXPECT_EQ(detectPageEncoding("<p>plain</p>"), PageEncoding::Utf8);
    EXPECT_EQ(detectPageEncoding("<meta charset='UTF-8'><p>caf\xE9</p>"), PageEncoding::Utf8);
    EXPECT_EQ(detectPageEncoding("<meta charset=latin1><p>caf\xC3\xA9</p>"), PageEncoding::Windows1252);
    EXPECT_EQ(detectPageEncoding("\xEF\xBB\xBF<meta charset=latin1>"), PageEncoding::Utf8);
    // A declaration far into a long page is not looked for.
    EXPECT_EQ(detectPageEncoding(std::string(10000, ' ') + "<meta charset=utf-8>\xE9"), PageEncoding::Windows1252);
}

// Any bytes at all: the result is well-formed UTF-8 without control
// characters, with neither leading, trailing nor double spaces.
TEST(Extraction, ArbitraryBytesGiveCleanText)
{
    // A fixed seed makes the 300 inputs the same on every run, and each assertion prints the
    // offending input, so a failure can be reproduced.
    std::mt19937 random(12);
    const std::string pieces[] = {"<", ">", "&", "#", ";", "<!--", "-->", "<script>", "</script", "\"", "'",
                                  "=", " ", "<p>", "</", "&#x", "\xC3", "\xA9", "\xE2\x82", "\xFF", "\0", "a", "é"};
    for (int round = 0; round < 300; ++round) {
        std::string html;
        const int length = static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i) {
            // About one step in three appends an arbitrary byte rather than a piece, which mixes
            // markup fragments with stray and partial UTF-8 bytes.
            if (random() % 3 == 0)
                html += static_cast<char>(random() % 256);
            else
                html += pieces[random() % std::size(pieces)];
        }
        const PageText page = extractPageText(html);
        for (const std::string* text : {&page.title, &page.text}) {
            std::size_t pos = 0;
            while (pos < text->size()) {
                const std::size_t start = pos;
                const char32_t cp = nextCodePoint(*text, pos);
                // nextCodePoint moves pos past one code point. A replacement code point passes
                // only when the text spells it with its own three bytes, so a malformed sequence
                // that decodes to it fails.
                ASSERT_FALSE(cp == 0xFFFD && text->substr(start, pos - start) != "\xEF\xBF\xBD")
                    << testing::PrintToString(html);
                // Rejects every C0 control, tab and newline included, and DEL.
                ASSERT_TRUE(cp >= 0x20 && cp != 0x7F) << testing::PrintToString(html);
            }
            EXPECT_FALSE(text->starts_with(' ') || text->ends_with(' ')) << testing::PrintToString(html);
            EXPECT_EQ(text->find("  "), std::string::npos) << testing::PrintToString(html);
        }
    }
}

} // namespace
