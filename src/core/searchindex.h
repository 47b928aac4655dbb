#pragma once
// Search across the pages of a book.
//
// Building: the index is made once from the HTML files of the book folder,
// on a worker thread, because a large book takes a moment:
//
//     palomith::IndexBuildControl control;
//     control.progress = [](std::size_t done, std::size_t total) { ... };
//     control.stop = stopSource.get_token();          // to cancel
//     std::optional<palomith::SearchIndex> index =
//         palomith::buildBookSearchIndex(bookFolder, control);
//
// Building uses no shared state: any number of indexes may be built at the
// same time, and `progress` is called on the building thread (post it to the
// window from there). An empty optional means the build was cancelled.
//
// Querying: `index->find(text)` on the finished index, from any thread, any
// number of threads at once (a SearchIndex never changes after it is built).
// The text is split into words like the pages; every word must occur in a
// page for the page to be a hit, and a word matches any page word it begins
// ("acao" finds "Ação", "aco" finds "ações"), without regard to letter case
// and accents. Hits come best first: pages with more query words in their title,
// then pages with more occurrences of the query words, then in path order.
//
// Highlighting on the page: `SearchHit::matchText` is the first match on the
// page exactly as the page shows it (the matched beginning of a word, in its
// own letter case and accents), ready for the web engine's find.
//
// Memory: the page texts are kept as word numbers in a shared dictionary,
// the inverted index as variable-length differences; snippets and titles are
// made again from them when a query asks. The whole index takes less memory
// than the text it holds (`memoryBytes()` against `textBytes()`).

#include "core/htmltext.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace palomith {

// One page of a book, as it is stored.
struct PageSource {
    std::string path;  // relative to the book folder, with '/' separators
    std::string bytes; // the HTML file
};

struct SearchHit {
    std::string path;  // as given to the index: relative to the book folder, '/' separators
    std::string title; // the page's <title>, UTF-8; empty when the page has none
    // About 160 to 230 bytes of the page's text (UTF-8) around the first
    // match (up to 60 of them before it), cut between words; "…" marks text
    // left out at either end.
    std::string snippet;
    // The first match in the snippet, in UTF-8 bytes (in Qt, the UTF-16
    // position is QString::fromUtf8(snippet.substr(0, matchOffset)).size());
    // matchLength is 0 when the query words occur only in the title.
    std::size_t matchOffset = 0;
    std::size_t matchLength = 0;
    std::string matchText; // snippet.substr(matchOffset, matchLength)
    std::string matchWord; // the whole word that holds matchText
    int titleWords = 0;    // how many of the query words occur in the title
    int occurrences = 0;   // occurrences of words the query matched, title and text
};

struct SearchResults {
    std::vector<SearchHit> hits; // best first, at most the limit asked for
    std::size_t pageCount = 0;   // pages that matched, those beyond the limit too
};

struct IndexBuildControl {
    // Called after every page with the number of pages done and the total.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // Checked before every page; a stop request ends the build.
    std::stop_token stop;
};

class SearchIndex {
public:
    static constexpr std::size_t kDefaultHitLimit = 100;

    SearchIndex() = default; // an index of no pages

    SearchResults find(std::string_view query, std::size_t hitLimit = kDefaultHitLimit) const;

    std::size_t pageCount() const { return m_pages.size(); }
    // The UTF-8 text the index was built from: titles and page texts.
    std::size_t textBytes() const { return m_textBytes; }
    // What the index holds in memory: the bytes its containers have allocated.
    std::size_t memoryBytes() const;

    // The stored title and text of page `page` (in the order pages were
    // added), as extracted from the HTML.
    std::string pagePath(std::size_t page) const;
    PageText pageText(std::size_t page) const;

private:
    friend class SearchIndexBuilder;
    struct Page {
        std::uint32_t pathBegin;
        std::uint32_t streamBegin; // title words first,
        std::uint32_t bodyBegin;   // then the words of the text
    };
    struct Token {
        std::uint32_t surface;
        bool spaceAfter;
    };

    std::string_view surface(std::uint32_t id) const;
    std::string_view term(std::uint32_t id) const;
    std::vector<Token> decode(std::uint32_t begin, std::uint32_t end) const;
    std::uint32_t streamEnd(std::size_t page) const;
    std::string render(const std::vector<Token>& tokens, std::size_t first, std::size_t last) const;

    // Every distinct piece of text (a word as written, or what lies between
    // two words other than one space), numbered in the order they first came
    // (so common words get small numbers); and for each, the folded term it
    // belongs to, or none (all bits set).
    std::string m_surfaceChars;
    std::vector<std::uint32_t> m_surfaceEnds;
    std::vector<std::uint32_t> m_surfaceTerms;
    // Folded words in byte order, and for each its postings: pairs of
    // variable-length (page number difference, occurrences).
    std::string m_termChars;
    std::vector<std::uint32_t> m_termEnds;
    std::vector<std::uint32_t> m_postingEnds;
    std::vector<std::uint8_t> m_postings;
    // Page texts: variable-length (surface << 1 | one space follows).
    std::vector<std::uint8_t> m_stream;
    std::string m_pathChars;
    std::vector<Page> m_pages;
    std::size_t m_textBytes = 0;
};

// Builds an index page by page. Not shared between threads.
class SearchIndexBuilder {
public:
    SearchIndexBuilder();
    ~SearchIndexBuilder();
    SearchIndexBuilder(const SearchIndexBuilder&) = delete;
    SearchIndexBuilder& operator=(const SearchIndexBuilder&) = delete;

    // Adds an HTML page; `path` is what hits will report for it.
    void addPage(std::string_view path, std::string_view html);
    // Adds a page whose text is already extracted.
    void addPageText(std::string_view path, const PageText& text);
    // The finished index; the builder is empty afterwards.
    SearchIndex finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// An index of the given pages, in their order.
std::optional<SearchIndex> buildSearchIndex(const std::vector<PageSource>& pages,
                                            const IndexBuildControl& control = {});

// The HTML pages of a book folder: files ending in .htm or .html in any letter
// case, in subfolders too, as paths relative to the folder with '/'
// separators, in byte order. Symbolic links to folders are not entered; a
// symbolic link to a file counts only when the file lies inside the folder.
// A folder that cannot be read gives no pages.
std::vector<std::string> listBookPages(const std::filesystem::path& bookFolder);

// An index of every page `listBookPages` finds; a page that cannot be read
// is left out (it still counts for the progress).
std::optional<SearchIndex> buildBookSearchIndex(const std::filesystem::path& bookFolder,
                                                const IndexBuildControl& control = {});

} // namespace palomith
