/*
 * Tests the search index end to end. Pages, given as a path and HTML bytes, go through
 * buildSearchIndex, or through buildBookSearchIndex over a folder that listBookPages walks. find
 * then returns SearchResults whose ranked hits carry the title, counts, a snippet and the matched
 * span. The parameterised tables share one index per suite, built in SetUpTestSuite from
 * smallBook, so their rows only read it. Other tests check that stored text reads back exactly as
 * extractPageText gives it, and cover ranking, limits, snippets, progress and stop callbacks, and
 * folder walking. A seeded random test repeats the text and match checks on arbitrary bytes.
 */
#include "core/htmltext.h"
#include "core/searchindex.h"
#include "core/textfold.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace palomith;
namespace fs = std::filesystem;

namespace {

// Puts the title inside <title>, where the index takes it for hit.title and titleWords; the body
// follows as page text.
std::string page(const std::string& title, const std::string& body)
{
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// Reduces results to their paths in hit order, so a ranking can be compared as one vector.
std::vector<std::string> paths(const SearchResults& results)
{
    std::vector<std::string> out;
    for (const SearchHit& hit : results.hits)
        out.push_back(hit.path);
    return out;
}

// A function-local static, so every test sees the same five pages; their order is the page order
// the index keeps, which progress counts and pageText(p) follow.
const std::vector<PageSource>& smallBook()
{
    static const std::vector<PageSource> pages = {
        {"instalacao.htm", page("Instalação do programa",
                                "<p>Para <b>instalar</b> o programa, abra o arquivo.</p><p>A instalação é simples.</p>")},
        {"eleve.htm", page("Élève", "<p>L&#8217;élève étudie la leçon. ÉLÈVE en majuscules.</p>")},
        {"outro.htm", page("Outro", "<p>Nada de interessante aqui, só texto sobre o programa e mais programa, "
                                    "programa.</p><script>instalar()</script>")},
        // Windows-1252 bytes, in a subfolder.
        {"capitulos/acao.html", page("A\xE7\xE3o", "<p>A a\xE7\xE3o come\xE7" "a no caf\xE9.</p>")},
        {"alemao.htm", page("Deutsch", "<p>Die Straße ist lang.</p>")},
    };
    return pages;
}

struct QueryCase {
    const char* query;
    std::vector<std::string> paths; // best first
};

// Lets gtest name a failing row by its query instead of printing the struct as raw bytes.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << '"' << c.query << '"'; }

// A table of queries against the small book, indexed once per table.
template <typename Case>
class BookQuery : public testing::TestWithParam<Case> {
protected:
    // The optional from buildSearchIndex is dereferenced and copied into a heap object that lives
    // until TearDownTestSuite, so every row of a table queries the same index.
    static void SetUpTestSuite() { s_index = new SearchIndex(*buildSearchIndex(smallBook())); }
    static void TearDownTestSuite() { delete s_index; }
    // Each instantiation of the template, Query and Match, gets its own pointer and so builds its
    // own index.
    static inline SearchIndex* s_index = nullptr;
};

using Query = BookQuery<QueryCase>;

TEST_P(Query, FindsPagesHoldingEveryWord)
{
    const SearchResults results = s_index->find(GetParam().query);
    EXPECT_EQ(paths(results), GetParam().paths);
    // pageCount counts every matching page, not only the hits returned, so it is checked apart
    // from the list.
    EXPECT_EQ(results.pageCount, GetParam().paths.size());
}

// The rows cover case and accent folding on both sides, punctuation in the query acting as
// separators, matching from the start of a word only, the need for all words to match, and queries
// with no words at all; "strasse" and "straß" both reach "Straße".
INSTANTIATE_TEST_SUITE_P(Book, Query, testing::Values(
    // The title hit comes first although the other page says it more often.
    QueryCase{"programa", {"instalacao.htm", "outro.htm"}},
    QueryCase{"PROGRAMA instalar", {"instalacao.htm"}},
    QueryCase{"programa, ARQUIVO!", {"instalacao.htm"}},
    QueryCase{"eleve", {"eleve.htm"}},
    QueryCase{"ÉLÈVE", {"eleve.htm"}},
    QueryCase{"élève leçon", {"eleve.htm"}},
    QueryCase{"acao", {"capitulos/acao.html"}},  // not inside "instalação": words match from their start
    QueryCase{"AÇÃO cafe", {"capitulos/acao.html"}},
    QueryCase{"insta", {"instalacao.htm"}},       // a prefix; the script's "instalar" is no text
    QueryCase{"strasse", {"alemao.htm"}},
    QueryCase{"straß", {"alemao.htm"}},
    QueryCase{"xyz", {}},
    QueryCase{"programa xyz", {}},
    QueryCase{"programas", {}},
    QueryCase{"", {}},
    QueryCase{" ,.; ", {}},
    QueryCase{"zzzzzz", {}}                        // after the last word of the index
));

struct MatchCase {
    const char* query;
    const char* path;
    // matchText is as much of the page's word as the query covers, while matchWord is the whole
    // word.
    const char* matchText;
    const char* matchWord;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << '"' << c.query << '"'; }

using Match = BookQuery<MatchCase>;

// The match is the page's own text, in its letter case and accents, at its
// place in the snippet, and only as much of the word as the query covers.
TEST_P(Match, IsThePagesOwnText)
{
    const SearchResults results = s_index->find(GetParam().query);
    ASSERT_FALSE(results.hits.empty());
    const SearchHit& hit = results.hits.front();
    EXPECT_EQ(hit.path, GetParam().path);
    EXPECT_EQ(hit.matchText, GetParam().matchText);
    EXPECT_EQ(hit.matchWord, GetParam().matchWord);
    // matchLength counts bytes of the page's UTF-8 text; for "INSTALACA" the nine letters cover
    // "instalaçã", whose two accented letters take two bytes each, so 11 bytes.
    EXPECT_EQ(hit.matchLength, hit.matchText.size());
    EXPECT_EQ(hit.snippet.substr(hit.matchOffset, hit.matchLength), hit.matchText);
    // matchWord starts at the same offset, so the highlight and the whole word share a start.
    EXPECT_EQ(hit.snippet.substr(hit.matchOffset, hit.matchWord.size()), hit.matchWord);
}

INSTANTIATE_TEST_SUITE_P(Book, Match, testing::Values(
    MatchCase{"eleve", "eleve.htm", "élève", "élève"},
    MatchCase{"ÉLÈVE etudie", "eleve.htm", "élève", "élève"},
    MatchCase{"etudie", "eleve.htm", "étudie", "étudie"},
    MatchCase{"insta", "instalacao.htm", "insta", "instalar"},
    MatchCase{"INSTALACA", "instalacao.htm", "instalaçã", "instalação"},
    MatchCase{"acao", "capitulos/acao.html", "ação", "ação"},
    MatchCase{"stras", "alemao.htm", "Straß", "Straße"},
    MatchCase{"lang strasse", "alemao.htm", "Straße", "Straße"}
));

TEST(SearchIndex, HitCarriesTitleAndCounts)
{
    const SearchIndex index = *buildSearchIndex(smallBook());
    const SearchResults results = index.find("programa");
    ASSERT_EQ(results.hits.size(), 2u);
    EXPECT_EQ(results.hits[0].title, "Instalação do programa");
    EXPECT_EQ(results.hits[0].titleWords, 1);
    // occurrences include the title: one "programa" in "Instalação do programa" plus one in the
    // body gives 2, while "outro.htm" says it three times in its body alone.
    EXPECT_EQ(results.hits[0].occurrences, 2);
    // Tags are dropped and the two paragraphs are joined by one space; the text is short enough to
    // stand whole, with nothing cut.
    EXPECT_EQ(results.hits[0].snippet, "Para instalar o programa, abra o arquivo. A instalação é simples.");
    EXPECT_EQ(results.hits[1].title, "Outro");
    EXPECT_EQ(results.hits[1].titleWords, 0);
    EXPECT_EQ(results.hits[1].occurrences, 3);
}

TEST(SearchIndex, TitleOnlyHitHasNothingToHighlight)
{
    const SearchIndex index = *buildSearchIndex(smallBook());
    // "outro" appears only in the title "Outro", so there is nothing in the body to mark and the
    // snippet falls back to the start of the body text.
    const SearchResults results = index.find("outro");
    ASSERT_EQ(results.hits.size(), 1u);
    const SearchHit& hit = results.hits.front();
    EXPECT_EQ(hit.titleWords, 1);
    EXPECT_EQ(hit.matchLength, 0u);
    EXPECT_EQ(hit.matchText, "");
    EXPECT_TRUE(hit.snippet.starts_with("Nada de interessante")) << hit.snippet;
}

// The index keeps the text itself: every page reads back exactly as it was
// extracted, punctuation, accents and single spaces included.
TEST(SearchIndex, StoredTextReadsBackAsExtracted)
{
    std::vector<PageSource> pages = smallBook();
    // Control bytes, bytes that are not UTF-8, entities, stray angle brackets and three embedded
    // NULs check that the stored text is byte-exact for whatever extraction yields; the empty and
    // title-only pages cover the zero-length cases.
    pages.push_back({"junk.htm", std::string("<p>  ;; ..  --a--b-- \x01\xFF\xFE <<x>> &amp;&amp; \"'\"' 12,5% ")
                                     + std::string(3, '\0') + "fim</p>"});
    pages.push_back({"empty.htm", ""});
    pages.push_back({"title-only.htm", "<title>Só título</title>"});
    const SearchIndex index = *buildSearchIndex(pages);
    ASSERT_EQ(index.pageCount(), pages.size());
    // Sums title and text bytes of every page, which textBytes must report as the stored total.
    std::size_t textBytes = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PageText expected = extractPageText(pages[p].bytes);
        const PageText stored = index.pageText(p);
        EXPECT_EQ(index.pagePath(p), pages[p].path);
        EXPECT_EQ(stored.title, expected.title) << pages[p].path;
        EXPECT_EQ(stored.text, expected.text) << pages[p].path;
        textBytes += expected.title.size() + expected.text.size();
    }
    EXPECT_EQ(index.textBytes(), textBytes);
}

// 150 pages: page i says "alvo" (i % 7 + 1) times; every 50th page has it in
// its title too. Title hits first, then more occurrences, then path order;
// only as many hits as asked, but the count of all pages.
TEST(SearchIndex, RanksAndLimitsHits)
{
    std::vector<PageSource> pages;
    for (int i = 0; i < 150; ++i) {
        std::string body;
        // k runs from 0 to i % 7, so page i has i % 7 + 1 body occurrences, from 1 to 7.
        for (int k = 0; k <= i % 7; ++k)
            body += "<p>um alvo aqui</p>";
        char name[16];
        std::snprintf(name, sizeof name, "p%03d.htm", i);
        // Only p000, p050 and p100 have "Alvo" as their title; "Página" does not match.
        pages.push_back({name, page(i % 50 == 0 ? "Alvo" : "Página", body + "<p>outras palavras</p>")});
    }
    const SearchIndex index = *buildSearchIndex(pages);
    for (std::size_t limit : {std::size_t{100}, std::size_t{5}, std::size_t{0}}) {
        const SearchResults results = index.find("alvo", limit);
        EXPECT_EQ(results.pageCount, 150u);
        // Even a limit of 0 leaves pageCount at all 150 matching pages.
        ASSERT_EQ(results.hits.size(), limit);
        if (limit == 0)
            continue;
        // p100 says it 3 + 1 times, p050 2 + 1, p000 1 + 1.
        EXPECT_EQ(paths(results)[0], "p100.htm");
        EXPECT_EQ(results.hits[0].occurrences, 4);
        for (std::size_t i = 0; i < limit; ++i)
            EXPECT_EQ(results.hits[i].titleWords, i < 3 ? 1 : 0) << i;
        for (std::size_t i = 1; i < limit; ++i) {
            const SearchHit& a = results.hits[i - 1];
            const SearchHit& b = results.hits[i];
            if (a.titleWords == b.titleWords) {
                EXPECT_TRUE(a.occurrences > b.occurrences || (a.occurrences == b.occurrences && a.path < b.path))
                    << a.path << " before " << b.path;
            }
        }
    }
    const SearchResults all = index.find("alvo");
    EXPECT_EQ(paths(all)[1], "p050.htm");
    EXPECT_EQ(paths(all)[2], "p000.htm");
    // After the three title pages, p006 is the first page with 6 % 7 + 1 = 7 occurrences, and path
    // order breaks the tie with p013, p020 and the others.
    EXPECT_EQ(paths(all)[3], "p006.htm"); // the first of the pages that say it 7 times
    EXPECT_EQ(all.hits[3].occurrences, 7);
}

TEST(SearchIndex, SnippetSurroundsTheFirstMatch)
{
    std::string body;
    for (int i = 0; i < 400; ++i)
        body += "palavra" + std::to_string(i) + " ";
    body += "<b>Alvo</b>, depois " ;
    // The first "Alvo" sits after 400 filler words, which puts it far from either end of the text.
    for (int i = 400; i < 800; ++i)
        body += "palavra" + std::to_string(i) + " ";
    body += "alvo final";
    const std::vector<PageSource> pages = {
        {"longa.htm", page("Longa", body)},
        {"inicio.htm", page("Início", "alvo no início de um texto curto")},
    };
    const SearchIndex index = *buildSearchIndex(pages);
    // longa.htm ranks first because it holds two occurrences against one, even though its first
    // match lies deep in the text.
    const SearchResults results = index.find("alvo");
    ASSERT_EQ(results.hits.size(), 2u);
    const SearchHit& longHit = results.hits[0];
    EXPECT_EQ(longHit.path, "longa.htm");
    EXPECT_EQ(longHit.matchText, "Alvo");
    EXPECT_EQ(longHit.snippet.substr(longHit.matchOffset, 4), "Alvo");
    // The snippet is cut on both sides, and each cut is marked by the same three-byte sequence
    // next to a space; it is built around the first match, not the final "alvo".
    EXPECT_TRUE(longHit.snippet.starts_with("\xE2\x80\xA6 palavra")) << longHit.snippet;
    EXPECT_TRUE(longHit.snippet.ends_with(" \xE2\x80\xA6")) << longHit.snippet;
    // The context keeps the page's single spaces and its comma, and the tags around "Alvo" are
    // gone.
    EXPECT_NE(longHit.snippet.find("palavra399 Alvo, depois palavra400 palavra401"), std::string::npos)
        << longHit.snippet;
    EXPECT_GE(longHit.matchOffset, 40u);
    EXPECT_LE(longHit.snippet.size(), 240u);

    const SearchHit& shortHit = results.hits[1];
    // A short text fits whole, so it has no cut markers and the match stays at offset 0.
    EXPECT_EQ(shortHit.snippet, "alvo no início de um texto curto");
    EXPECT_EQ(shortHit.matchOffset, 0u);
}

TEST(SearchIndex, EmptyIndexAndEmptyBookFindNothing)
{
    // A default-constructed index and one built from no pages both answer with no hits.
    EXPECT_TRUE(SearchIndex().find("a").hits.empty());
    const SearchIndex index = *buildSearchIndex({});
    EXPECT_EQ(index.pageCount(), 0u);
    EXPECT_EQ(index.find("a").pageCount, 0u);
}

TEST(SearchIndex, BuildReportsProgressAndStops)
{
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    IndexBuildControl control;
    control.progress = [&](std::size_t done, std::size_t total) { calls.emplace_back(done, total); };
    ASSERT_TRUE(buildSearchIndex(smallBook(), control).has_value());
    // progress is called once after each page, with the total page count as its second argument.
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}};
    EXPECT_EQ(calls, expected);

    std::stop_source stop;
    calls.clear();
    control.stop = stop.get_token();
    control.progress = [&](std::size_t done, std::size_t total) {
        calls.emplace_back(done, total);
        if (done == 2)
            stop.request_stop();
    };
    // A stop requested inside the second progress call makes the build return no value, and no
    // third call follows.
    EXPECT_FALSE(buildSearchIndex(smallBook(), control).has_value());
    EXPECT_EQ(calls.size(), 2u);
}

class BookFolder : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id make the root unique, and remove_all clears what an aborted
        // run left behind.
        m_root = fs::temp_directory_path() / (std::string("palomith-search-") + info->name() + "-"
                                              + std::to_string(::getpid()));
        fs::remove_all(m_root);
        m_book = m_root / "livro";
        fs::create_directories(m_book / "Capitulos" / "Parte 1");
        // A directory named like a page checks that only files are listed.
        fs::create_directories(m_book / "pasta.htm");
        // "fora" lies outside the book and is the target of the links that lead out.
        fs::create_directories(m_root / "fora");
    }
    void TearDown() override { fs::remove_all(m_root); }

    static void write(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path m_root;
    fs::path m_book;
};

TEST_F(BookFolder, WalkFindsPagesInEveryCaseAndStaysInside)
{
    write(m_book / "index.htm", page("Início", "Bem-vindo"));
    write(m_book / "SOBRE.HTM", page("Sobre", "Feito com carinho"));
    write(m_book / "Capitulos" / "Um.Html", page("Um", "primeiro"));
    write(m_book / "Capitulos" / "Parte 1" / "a\xE7\xE3o.html", page("A\xE7\xE3o", "segredo dentro"));
    write(m_book / "notas.txt", "segredo");
    write(m_book / "imagem.htmx", "segredo");
    write(m_root / "fora" / "fora.htm", page("Fora", "segredo fora"));
    fs::create_symlink(m_root / "fora", m_book / "link-pasta");
    fs::create_symlink(m_root / "fora" / "fora.htm", m_book / "link-fora.htm");
    fs::create_symlink(m_book / "index.htm", m_book / "Capitulos" / "link-dentro.htm");

    // Extensions match in any case, .txt and .htmx are skipped, links that leave the book are
    // dropped, a link to a file inside is listed under its own path, and paths sort bytewise, so
    // capitals come before lowercase.
    const std::vector<std::string> expected = {
        "Capitulos/Parte 1/a\xE7\xE3o.html", "Capitulos/Um.Html", "Capitulos/link-dentro.htm", "SOBRE.HTM",
        "index.htm"};
    EXPECT_EQ(listBookPages(m_book), expected);
    // A root reached through ".." still gives the same relative paths.
    EXPECT_EQ(listBookPages(m_book / "Capitulos" / ".."), expected);

    std::size_t lastDone = 0, lastTotal = 0;
    IndexBuildControl control;
    control.progress = [&](std::size_t done, std::size_t total) { lastDone = done, lastTotal = total; };
    const std::optional<SearchIndex> index = buildBookSearchIndex(m_book, control);
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(index->pageCount(), expected.size());
    EXPECT_EQ(lastDone, expected.size());
    EXPECT_EQ(lastTotal, expected.size());
    EXPECT_EQ(paths(index->find("segredo")), std::vector<std::string>{"Capitulos/Parte 1/a\xE7\xE3o.html"});
    // The title read from Windows-1252 bytes comes back as UTF-8.
    EXPECT_EQ(index->find("segredo").hits[0].title, "Ação");
    EXPECT_EQ(paths(index->find("carinho")), std::vector<std::string>{"SOBRE.HTM"});
    // The hyphen splits "Bem-vindo" into two words; the in-book link is indexed as a separate
    // page, and the tie is ordered by path.
    EXPECT_EQ(paths(index->find("bem vindo")), (std::vector<std::string>{"Capitulos/link-dentro.htm", "index.htm"}));
}

TEST_F(BookFolder, MissingFolderGivesAnEmptyIndex)
{
    EXPECT_TRUE(listBookPages(m_root / "nada").empty());
    write(m_root / "arquivo.htm", page("x", "y"));
    EXPECT_TRUE(listBookPages(m_root / "arquivo.htm").empty());
    const std::optional<SearchIndex> index = buildBookSearchIndex(m_root / "nada");
    ASSERT_TRUE(index.has_value());
    // A missing folder still builds an empty index; no value at all is kept for a stopped build.
    EXPECT_EQ(index->pageCount(), 0u);
}

} // namespace

namespace {

// Pages of random markup, text and bytes: each stored text reads back as
// extracted, and every hit of a word taken from a page shows that page's
// own text at the match.
TEST(SearchIndex, RandomPagesStayConsistent)
{
    // A fixed seed makes the pages the same on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    const std::string pieces[] = {"<p>", "</p>", "<b>", "<script>x</script>", "<!--", "-->", "&amp;", "&#233;",
                                  " ", "  ", ", ", "Ação", "ÉLÈVE", "straße", "l'œuvre", "\xE9t\xE9", "\xFF",
                                  "palavra", "PALAVRA", "pal", "<title>", "</title>", "\n", "\xC3\xA7"};
    std::vector<PageSource> pages;
    for (int p = 0; p < 60; ++p) {
        std::string html;
        const int length = static_cast<int>(random() % 120);
        for (int i = 0; i < length; ++i)
            html += random() % 5 == 0 ? std::string(1, static_cast<char>(random() % 256))
                                      : pieces[random() % std::size(pieces)];
        pages.push_back({"p" + std::to_string(p) + ".htm", html});
    }
    const SearchIndex index = *buildSearchIndex(pages);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PageText expected = extractPageText(pages[p].bytes);
        const PageText stored = index.pageText(p);
        ASSERT_EQ(stored.title, expected.title) << testing::PrintToString(pages[p].bytes);
        ASSERT_EQ(stored.text, expected.text) << testing::PrintToString(pages[p].bytes);
    }
    for (const char* query : {"acao", "eleve", "strasse", "oeuvre", "ete", "palavra", "pal", "a", "PAL ACAO"}) {
        const SearchResults results = index.find(query);
        EXPECT_EQ(results.hits.size(), std::min<std::size_t>(results.pageCount, SearchIndex::kDefaultHitLimit));
        for (const SearchHit& hit : results.hits) {
            EXPECT_EQ(hit.snippet.substr(hit.matchOffset, hit.matchLength), hit.matchText) << query;
            // Paths are "p<n>.htm"; stoul reads the digits after "p" and stops at the dot, which
            // gives the page index.
            const std::size_t p = std::stoul(hit.path.substr(1));
            const PageText text = extractPageText(pages[p].bytes);
            if (hit.matchLength > 0) {
                EXPECT_NE(text.text.find(hit.matchWord), std::string::npos) << query << " in " << hit.path;
                // Only the first byte of each folded form is compared, so the match must begin
                // with the same folded letter as the query.
                EXPECT_EQ(foldText(hit.matchText).substr(0, 1), foldText(query).substr(0, 1)) << query;
            } else {
                // A hit with nothing marked must come from its title.
                EXPECT_GT(hit.titleWords, 0) << query << " in " << hit.path;
            }
        }
    }
}

} // namespace
