/*
 * Builds a compact full-text index over pages and answers multi-word prefix queries with ranked
 * hits and snippets. While building, State splits each title and body into word and in-between
 * pieces and gives every distinct piece, and every folded word, a number in a StringTable. It
 * writes each page as a varint stream of piece numbers and adds to each word's postings its page
 * gaps and counts. finish puts the folded words into byte order, renumbers them, packs the
 * postings and moves everything into a SearchIndex. find keeps the pages that hold every query
 * word, ranks them and rebuilds snippets from the stream.
 */
#include "core/searchindex.h"

#include "core/textfold.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace palomith {
namespace {

// Marks a piece that has no folded word: text between words, or a word that folds to nothing.
constexpr std::uint32_t kNoTerm = std::numeric_limits<std::uint32_t>::max();
// A query of more words than this is cut: no reader types that many.
constexpr std::size_t kMaxQueryWords = 32;
// Snippet size: this much text before the match, this much in all.
constexpr std::size_t kSnippetBefore = 60;
constexpr std::size_t kSnippetLength = 160;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// Seven bits per byte, lowest bits first, with the high bit set on every byte but the last: 300
// becomes 0xAC 0x02, and values under 128 take one byte.
void putVarint(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

// Reverses putVarint and leaves pos just past the last byte it read; it reads until it finds a
// byte with the high bit clear, so a whole number must start at pos.
std::uint32_t getVarint(const std::uint8_t* data, std::size_t& pos)
{
    std::uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = data[pos++];
        value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
}

// Every id, offset and length the index stores goes through here, so each one fits in 32 bits.
std::uint32_t checkedSize(std::size_t size)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("search index larger than 4 GiB");
    return static_cast<std::uint32_t>(size);
}

// Moves pos past one character (a single byte for ASCII, a code point otherwise) and tells whether
// that character belongs to a word. Setting bit 0x20 maps 'A'..'Z' onto 'a'..'z', so one range
// test covers both cases.
bool isWordCharacterAt(std::string_view text, std::size_t& pos)
{
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) { // most text is ASCII: no call for it
        ++pos;
        return (byte >= '0' && byte <= '9') || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z');
    }
    return isWordCharacter(nextCodePoint(text, pos));
}

// Calls `word(text)` for each word and `between(text)` for what lies between
// words, in order.
template <typename Word, typename Between>
void splitWords(std::string_view text, Word&& word, Between&& between)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const bool inWord = isWordCharacterAt(text, pos);
        while (pos < text.size()) {
            // The class is tested on a copy of pos, so the character that begins the next run is
            // not consumed; the pieces follow one another without gaps.
            std::size_t next = pos;
            if (isWordCharacterAt(text, next) != inWord)
                break;
            pos = next;
        }
        if (inWord)
            word(text.substr(start, pos - start));
        else
            between(text.substr(start, pos - start));
    }
}

// Distinct strings numbered in the order they come: open addressing over a
// flat array, the strings themselves one after the other in one buffer.
class StringTable {
public:
    static std::uint64_t hashOf(std::string_view text)
    {
        std::uint64_t hash = 0xcbf29ce484222325ULL; // FNV-1a: words are short
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        // The last xor folds high bits into the low bits that choose the slot.
        return hash ^ (hash >> 29);
    }

    static bool same(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }

    // The number of `text`, and whether it was new.
    std::pair<std::uint32_t, bool> intern(std::string_view text)
    {
        // At most half the slots are ever used. The first call finds no slots and grows to 1024,
        // and sizes stay powers of two, so "& mask" works as a modulo.
        if ((m_ends.size() + 1) * 2 > m_slots.size())
            grow();
        const std::uint64_t hash = hashOf(text);
        // A slot packs the hash's high 32 bits with id + 1 in its low 32 bits, so 0 means empty; a
        // slot whose tag differs is passed over without comparing strings.
        const std::uint64_t tag = hash & 0xFFFFFFFF00000000ULL;
        const std::size_t mask = m_slots.size() - 1;
        // Linear probing: the first empty slot ends the search and takes the new string.
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint64_t slot = m_slots[i];
            if (slot == 0) {
                const std::uint32_t id = checkedSize(m_ends.size());
                m_chars += text;
                m_ends.push_back(checkedSize(m_chars.size()));
                m_slots[i] = tag | (id + 1);
                return {id, true};
            }
            const auto id = static_cast<std::uint32_t>(slot) - 1;
            if ((slot & 0xFFFFFFFF00000000ULL) == tag && same(get(id), text))
                return {id, false};
        }
    }

    std::string_view get(std::uint32_t id) const
    {
        // m_ends holds the end of each string in m_chars. With "the" and "cat" interned, m_chars
        // is "thecat" and m_ends is {3, 6}, so get(1) gives the 3 bytes from offset 3.
        const std::uint32_t begin = id ? m_ends[id - 1] : 0;
        return std::string_view(m_chars).substr(begin, m_ends[id] - begin);
    }

    std::size_t size() const { return m_ends.size(); }

    // Hands over the strings, one after the other, and where each ends.
    std::pair<std::string, std::vector<std::uint32_t>> release()
    {
        // The table has no slots left after this; finish replaces the whole State right after it
        // calls this.
        m_slots = {};
        return {std::move(m_chars), std::move(m_ends)};
    }

private:
    void grow()
    {
        // Each id is placed again from its stored string, because a slot's position depends on the
        // mask.
        std::vector<std::uint64_t> slots(std::max<std::size_t>(1024, m_slots.size() * 2), 0);
        const std::size_t mask = slots.size() - 1;
        for (std::uint32_t id = 0; id < m_ends.size(); ++id) {
            const std::uint64_t hash = hashOf(get(id));
            std::size_t i = hash & mask;
            while (slots[i])
                i = (i + 1) & mask;
            slots[i] = (hash & 0xFFFFFFFF00000000ULL) | (id + 1);
        }
        m_slots.swap(slots);
    }

    std::string m_chars;
    std::vector<std::uint32_t> m_ends;
    std::vector<std::uint64_t> m_slots;
};

template <typename T>
std::size_t heapBytes(const std::vector<T>& v) { return v.capacity() * sizeof(T); }

std::size_t heapBytes(const std::string& s)
{
    // The characters live inside the object itself while they are few.
    return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
}

} // namespace

// ---------------------------------------------------------------- building

struct SearchIndexBuilder::State {
    StringTable surfaces;
    // Indexed by piece number: the piece's term number, or kNoTerm.
    std::vector<std::uint32_t> surfaceTerms;

    StringTable terms;
    // For each term, pairs of varints: the gap to a page, with pages counted from 1, and the
    // term's count on that page.
    std::vector<std::vector<std::uint8_t>> postings;
    std::vector<std::uint32_t> lastPage; // page of each term's last posting, plus one
    std::vector<std::uint32_t> pageCounts;
    // Terms met on the current page, each listed once, in the order first met.
    std::vector<std::uint32_t> touched;

    // Pieces get their numbers in the order they first come, which puts the
    // common words early and so in one byte.
    std::vector<std::uint8_t> stream;
    // Paths one after the other; a page's path ends where the next page's path begins.
    std::string pathChars;
    std::vector<SearchIndex::Page> pages;
    std::size_t textBytes = 0;

    std::uint32_t termOf(std::string_view word)
    {
        std::string folded;
        for (std::size_t pos = 0; pos < word.size();)
            appendFolded(folded, nextCodePoint(word, pos));
        // A word that folds to nothing gets no term, so no query can find it.
        if (folded.empty())
            return kNoTerm;
        const auto [id, added] = terms.intern(folded);
        if (added) {
            postings.emplace_back();
            lastPage.push_back(0);
            pageCounts.push_back(0);
        }
        return id;
    }

    std::uint32_t surfaceOf(std::string_view text, bool isWord)
    {
        const auto [id, added] = surfaces.intern(text);
        // The same text is always the same kind of piece, because word pieces hold only word
        // characters; its term is therefore set once, when the piece is first seen.
        if (added)
            surfaceTerms.push_back(isWord ? termOf(text) : kNoTerm);
        return id;
    }

    void addText(std::string_view text)
    {
        textBytes += text.size();
        // A word waits for what follows it: one space becomes its low bit.
        std::uint32_t word = 0;
        bool wordWaits = false;
        splitWords(
            text,
            [&](std::string_view piece) {
                const std::uint32_t id = surfaceOf(piece, true);
                // Word tokens are id << 1; checkedSize throws once an id reaches 2^31, where the
                // shift no longer fits in 32 bits.
                word = checkedSize(std::size_t{id} << 1);
                wordWaits = true;
                if (const std::uint32_t term = surfaceTerms[id]; term != kNoTerm) {
                    // A term's count goes from 0 to 1 only once per page, so touched lists each
                    // term once.
                    if (pageCounts[term]++ == 0)
                        touched.push_back(term);
                }
            },
            [&](std::string_view between) {
                // Example: "to be, or" gives the pieces to, " ", be, ", ", or and the tokens to|1,
                // be, ", ", or. A single space rides in the word's low bit and costs no token of
                // its own.
                if (wordWaits) {
                    wordWaits = false;
                    if (between == " ") {
                        putVarint(stream, word | 1);
                        return;
                    }
                    putVarint(stream, word);
                }
                putVarint(stream, checkedSize(std::size_t{surfaceOf(between, false)} << 1));
            });
        // A word at the end of the text has nothing after it, so it is written without a space
        // bit.
        if (wordWaits)
            putVarint(stream, word);
    }

    void addPage(std::string_view path, const PageText& text)
    {
        const std::uint32_t page = checkedSize(pages.size());
        // bodyBegin is filled in once the title is written; the page's stream ends where the next
        // page's stream begins.
        SearchIndex::Page record{checkedSize(pathChars.size()), checkedSize(stream.size()), 0};
        pathChars += path;
        addText(text.title);
        record.bodyBegin = checkedSize(stream.size());
        addText(text.text);
        // The stream's end must fit in 32 bits too, since the next page's streamBegin holds it.
        checkedSize(stream.size());
        pages.push_back(record);
        for (const std::uint32_t term : touched) {
            // Gap from the term's previous page, with pages counted from 1: for a term on pages 0
            // and 3 the gaps are 1 and 3.
            putVarint(postings[term], page + 1 - lastPage[term]);
            putVarint(postings[term], pageCounts[term]);
            lastPage[term] = page + 1;
            pageCounts[term] = 0;
        }
        touched.clear();
    }
};

SearchIndexBuilder::SearchIndexBuilder() : m_state(std::make_unique<State>()) {}
SearchIndexBuilder::~SearchIndexBuilder() = default;

void SearchIndexBuilder::addPage(std::string_view path, std::string_view html)
{
    m_state->addPage(path, extractPageText(html));
}

void SearchIndexBuilder::addPageText(std::string_view path, const PageText& text)
{
    m_state->addPage(path, text);
}

SearchIndex SearchIndexBuilder::finish()
{
    State& s = *m_state;
    SearchIndex index;
    index.m_textBytes = s.textBytes;

    // Terms in byte order, so that the words a query word begins are one run.
    std::vector<std::uint32_t> termOrder(s.terms.size());
    std::iota(termOrder.begin(), termOrder.end(), 0u);
    std::sort(termOrder.begin(), termOrder.end(),
              [&](std::uint32_t a, std::uint32_t b) { return s.terms.get(a) < s.terms.get(b); });
    // newTerm maps each old term number to its place in byte order; surfaceTerms is renumbered
    // with it below.
    std::vector<std::uint32_t> newTerm(s.terms.size());
    std::size_t termChars = 0, postingBytes = 0;
    for (std::uint32_t i = 0; i < termOrder.size(); ++i) {
        newTerm[termOrder[i]] = i;
        termChars += s.terms.get(termOrder[i]).size();
        postingBytes += s.postings[termOrder[i]].size();
    }
    // The exact sizes are reserved first, so these four arrays need no shrinking afterwards.
    index.m_termChars.reserve(termChars);
    index.m_termEnds.reserve(termOrder.size());
    index.m_postings.reserve(postingBytes);
    index.m_postingEnds.reserve(termOrder.size());
    for (const std::uint32_t old : termOrder) {
        index.m_termChars += s.terms.get(old);
        index.m_termEnds.push_back(checkedSize(index.m_termChars.size()));
        index.m_postings.insert(index.m_postings.end(), s.postings[old].begin(), s.postings[old].end());
        index.m_postingEnds.push_back(checkedSize(index.m_postings.size()));
        // Each old posting list is freed as soon as it is copied, so the old lists and the packed
        // copy are never all held at once.
        std::vector<std::uint8_t>().swap(s.postings[old]);
    }

    auto [surfaceChars, surfaceEnds] = s.surfaces.release();
    index.m_surfaceChars = std::move(surfaceChars);
    index.m_surfaceEnds = std::move(surfaceEnds);
    index.m_surfaceTerms = std::move(s.surfaceTerms);
    for (std::uint32_t& term : index.m_surfaceTerms) {
        if (term != kNoTerm)
            term = newTerm[term];
    }
    index.m_stream = std::move(s.stream);
    index.m_pathChars = std::move(s.pathChars);
    index.m_pages = std::move(s.pages);
    index.m_surfaceChars.shrink_to_fit();
    index.m_surfaceEnds.shrink_to_fit();
    index.m_surfaceTerms.shrink_to_fit();
    index.m_stream.shrink_to_fit();
    index.m_pathChars.shrink_to_fit();
    index.m_pages.shrink_to_fit();

    // A fresh State lets the builder start a new index.
    m_state = std::make_unique<State>();
    return index;
}

// ---------------------------------------------------------------- reading

std::size_t SearchIndex::memoryBytes() const
{
    // Counts reserved capacity rather than used size, plus the object itself.
    return sizeof(*this) + heapBytes(m_surfaceChars) + heapBytes(m_surfaceEnds) + heapBytes(m_surfaceTerms)
        + heapBytes(m_termChars) + heapBytes(m_termEnds) + heapBytes(m_postingEnds) + heapBytes(m_postings)
        + heapBytes(m_stream) + heapBytes(m_pathChars) + heapBytes(m_pages);
}

std::string_view SearchIndex::surface(std::uint32_t id) const
{
    const std::uint32_t begin = id ? m_surfaceEnds[id - 1] : 0;
    return std::string_view(m_surfaceChars).substr(begin, m_surfaceEnds[id] - begin);
}

std::string_view SearchIndex::term(std::uint32_t id) const
{
    const std::uint32_t begin = id ? m_termEnds[id - 1] : 0;
    return std::string_view(m_termChars).substr(begin, m_termEnds[id] - begin);
}

std::uint32_t SearchIndex::streamEnd(std::size_t page) const
{
    // The last page's stream runs to the end of the stream.
    return page + 1 < m_pages.size() ? m_pages[page + 1].streamBegin : static_cast<std::uint32_t>(m_stream.size());
}

std::vector<SearchIndex::Token> SearchIndex::decode(std::uint32_t begin, std::uint32_t end) const
{
    std::vector<Token> tokens;
    std::size_t pos = begin;
    while (pos < end) {
        const std::uint32_t value = getVarint(m_stream.data(), pos);
        // Each varint is one token: the piece number in the upper bits and the space-after flag in
        // bit 0.
        tokens.push_back({value >> 1, (value & 1) != 0});
    }
    return tokens;
}

std::string SearchIndex::render(const std::vector<Token>& tokens, std::size_t first, std::size_t last) const
{
    std::string text;
    for (std::size_t t = first; t < last; ++t) {
        text += surface(tokens[t].surface);
        // No space is written after the range's last token; callers that go on past it add that
        // space themselves.
        if (tokens[t].spaceAfter && t + 1 < last)
            text += ' ';
    }
    return text;
}

std::string SearchIndex::pagePath(std::size_t page) const
{
    const std::uint32_t end = page + 1 < m_pages.size() ? m_pages[page + 1].pathBegin
                                                        : static_cast<std::uint32_t>(m_pathChars.size());
    return m_pathChars.substr(m_pages[page].pathBegin, end - m_pages[page].pathBegin);
}

PageText SearchIndex::pageText(std::size_t page) const
{
    const auto title = decode(m_pages[page].streamBegin, m_pages[page].bodyBegin);
    const auto body = decode(m_pages[page].bodyBegin, streamEnd(page));
    // Gives back the text as it was added, except that a single space after the last word of the
    // title or the body is lost.
    return {render(title, 0, title.size()), render(body, 0, body.size())};
}

namespace {

// Length in bytes of the beginning of `word` whose folded form covers the
// folded query word `folded` (a prefix of the word's folded form), with the
// combining accents that follow it.
std::size_t matchedLength(std::string_view word, std::size_t foldedLength)
{
    std::string folded;
    std::size_t pos = 0;
    // foldedLength counts bytes of the folded form, and folding stops at the code point that
    // reaches it: for the query "ca" and the word "Cafe" it stops after 'a' and returns 2.
    while (pos < word.size() && folded.size() < foldedLength)
        appendFolded(folded, nextCodePoint(word, pos));
    while (pos < word.size()) {
        std::size_t next = pos;
        const char32_t cp = nextCodePoint(word, next);
        // Marks from U+0300 to U+036F right after the match are taken too, so an accent is not cut
        // off from its letter.
        if (cp < 0x0300 || cp > 0x036F)
            break;
        pos = next;
    }
    return pos;
}

} // namespace

SearchResults SearchIndex::find(std::string_view query, std::size_t hitLimit) const
{
    SearchResults results;

    // The folded query words, each with the run of terms it begins.
    struct QueryWord {
        std::string folded;
        std::uint32_t first, last;
    };
    std::vector<QueryWord> words;
    splitWords(
        query,
        [&](std::string_view word) {
            std::string folded = foldText(word);
            // Words past 32 are dropped, which keeps one bit per word in the 32-bit title mask and
            // each matched count within one byte; a repeated query word is kept once.
            if (folded.empty() || words.size() >= kMaxQueryWords)
                return;
            if (std::none_of(words.begin(), words.end(), [&](const QueryWord& w) { return w.folded == folded; }))
                words.push_back({std::move(folded), 0, 0});
        },
        [](std::string_view) {});
    if (words.empty())
        return results;
    const std::uint32_t termCount = static_cast<std::uint32_t>(m_termEnds.size());
    for (QueryWord& w : words) {
        std::uint32_t low = 0, high = termCount;
        // Example: with the terms cab, cat, cats and dog and the query word cat, this search stops
        // at cat (1) and the next one at dog (3), so the word covers cat and cats.
        while (low < high) { // first term not before the word
            const std::uint32_t mid = low + (high - low) / 2;
            if (term(mid) < w.folded)
                low = mid + 1;
            else
                high = mid;
        }
        w.first = low;
        high = termCount;
        while (low < high) { // first term after those the word begins
            const std::uint32_t mid = low + (high - low) / 2;
            if (term(mid).substr(0, w.folded.size()) <= w.folded)
                low = mid + 1;
            else
                high = mid;
        }
        w.last = low;
        // A query word that begins no term means that no page can hold every word.
        if (w.first == w.last)
            return results;
    }
    // Rarest words first: fewer pages stay candidates for the rest.
    std::sort(words.begin(), words.end(), [&](const QueryWord& a, const QueryWord& b) {
        const auto bytes = [&](const QueryWord& w) {
            // The posting bytes of the word's whole run stand for how rare the word is.
            return m_postingEnds[w.last - 1] - (w.first ? m_postingEnds[w.first - 1] : 0);
        };
        return bytes(a) < bytes(b);
    });

    // Pages that hold every word: matched[p] counts the words found so far.
    const std::size_t pages = m_pages.size();
    std::vector<std::uint8_t> matched(pages, 0);
    std::vector<std::uint32_t> occurrences(pages, 0);
    for (std::size_t k = 0; k < words.size(); ++k) {
        for (std::uint32_t t = words[k].first; t < words[k].last; ++t) {
            std::size_t pos = t ? m_postingEnds[t - 1] : 0;
            const std::size_t end = m_postingEnds[t];
            std::uint32_t page = 0;
            while (pos < end) {
                page += getVarint(m_postings.data(), pos);
                const std::uint32_t count = getVarint(m_postings.data(), pos);
                // Gaps count pages from 1, so the running sum is one past the page's index.
                const std::size_t p = page - 1;
                // A page moves from k to k + 1 only if it held all k earlier words; later terms in
                // the same word's run find it at k + 1 and only add their counts. With two words,
                // a page holding only the second stays at 0.
                if (matched[p] == k) {
                    matched[p] = static_cast<std::uint8_t>(k + 1);
                    occurrences[p] += count;
                } else if (matched[p] == k + 1) {
                    occurrences[p] += count;
                }
            }
        }
    }

    // The longest query word covering a term decides how much of the matched word is highlighted.
    const auto inWord = [&](std::uint32_t termId) {
        // The query word with the longest folded form that covers the term.
        const QueryWord* best = nullptr;
        for (const QueryWord& w : words) {
            if (termId >= w.first && termId < w.last && (!best || w.folded.size() > best->folded.size()))
                best = &w;
        }
        return best;
    };

    struct Candidate {
        std::uint32_t page;
        int titleWords;
        std::uint32_t occurrences;
    };
    std::vector<Candidate> candidates;
    for (std::uint32_t p = 0; p < pages; ++p) {
        if (matched[p] != words.size())
            continue;
        std::uint32_t titleMask = 0;
        // Only the title is decoded here. Each query word sets one bit, so titleWords counts
        // distinct query words in the title, not how often they occur.
        for (const Token& token : decode(m_pages[p].streamBegin, m_pages[p].bodyBegin)) {
            const std::uint32_t termId = m_surfaceTerms[token.surface];
            if (termId == kNoTerm)
                continue;
            for (std::size_t k = 0; k < words.size(); ++k) {
                if (termId >= words[k].first && termId < words[k].last)
                    titleMask |= 1u << k;
            }
        }
        candidates.push_back({p, std::popcount(titleMask), occurrences[p]});
    }
    // pageCount counts every matching page, including those past hitLimit; only the best "shown"
    // ones are fully sorted.
    results.pageCount = candidates.size();
    const std::size_t shown = std::min(hitLimit, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(shown), candidates.end(),
                      [](const Candidate& a, const Candidate& b) {
                          // Pages with more query words in the title come first, then pages with
                          // more occurrences, then earlier pages, so ties keep book order.
                          if (a.titleWords != b.titleWords)
                              return a.titleWords > b.titleWords;
                          if (a.occurrences != b.occurrences)
                              return a.occurrences > b.occurrences;
                          return a.page < b.page;
                      });

    results.hits.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
        const std::uint32_t p = candidates[i].page;
        SearchHit hit;
        hit.path = pagePath(p);
        const auto title = decode(m_pages[p].streamBegin, m_pages[p].bodyBegin);
        hit.title = render(title, 0, title.size());
        hit.titleWords = candidates[i].titleWords;
        hit.occurrences = static_cast<int>(candidates[i].occurrences);

        const auto body = decode(m_pages[p].bodyBegin, streamEnd(p));
        std::size_t match = body.size();
        const QueryWord* matchedWord = nullptr;
        for (std::size_t t = 0; t < body.size(); ++t) {
            const std::uint32_t termId = m_surfaceTerms[body[t].surface];
            // The match is the first body token whose term begins with any query word.
            if (termId != kNoTerm && (matchedWord = inWord(termId))) {
                match = t;
                break;
            }
        }
        // Whole pieces of text around the match (or the start of the text
        // when only the title matched): some before it, the rest after.
        const std::size_t anchor = match < body.size() ? match : 0;
        std::size_t first = anchor;
        std::size_t before = 0;
        // Each token counts as its length plus one for a possible space. With 9-byte tokens, each
        // counting 10, six come before the match (60 <= 60); the loop below stops after 16 tokens,
        // once the count reaches 160, which leaves the match and nine tokens after it.
        while (first > 0 && before + surface(body[first - 1].surface).size() + 1 <= kSnippetBefore) {
            --first;
            before += surface(body[first].surface).size() + 1;
        }
        std::size_t last = first;
        // The condition last <= anchor keeps the match in even when the text before it already
        // fills the length.
        for (std::size_t length = 0; last < body.size() && (last <= anchor || length < kSnippetLength); ++last)
            length += surface(body[last].surface).size() + 1;
        if (first > 0) {
            hit.snippet = kEllipsis;
            hit.snippet += ' ';
        }
        if (match < body.size()) {
            hit.snippet += render(body, first, match);
            // render drops the space after its last token, so the space between the text before
            // and the match is put back here.
            if (match > first && body[match - 1].spaceAfter)
                hit.snippet += ' ';
            // matchOffset is a byte offset into the snippet, counted after any leading ellipsis.
            hit.matchOffset = hit.snippet.size();
            hit.matchWord = std::string(surface(body[match].surface));
            // matchedWord is set here, because the match was found through inWord.
            hit.matchLength = matchedLength(hit.matchWord, matchedWord->folded.size());
            hit.matchText = hit.matchWord.substr(0, hit.matchLength);
            hit.snippet += render(body, match, last);
        } else {
            hit.snippet += render(body, first, last);
            // With only a title match, the offset points at the snippet's end and no match word is
            // set.
            hit.matchOffset = hit.snippet.size();
        }
        if (last < body.size()) {
            // Puts back the space that render dropped after the last token shown.
            if (body[last - 1].spaceAfter)
                hit.snippet += ' ';
            hit.snippet += kEllipsis;
        }
        results.hits.push_back(std::move(hit));
    }
    return results;
}

// ---------------------------------------------------------------- books

std::optional<SearchIndex> buildSearchIndex(const std::vector<PageSource>& pages, const IndexBuildControl& control)
{
    SearchIndexBuilder builder;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Checked before each page; a stop request gives no index at all, not one over the pages
        // read so far.
        if (control.stop.stop_requested())
            return std::nullopt;
        builder.addPage(pages[i].path, pages[i].bytes);
        // Reports after each page, as the count done and the total.
        if (control.progress)
            control.progress(i + 1, pages.size());
    }
    return builder.finish();
}

namespace {

bool isPageName(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
    return extension == ".htm" || extension == ".html";
}

bool isInside(const std::filesystem::path& root, const std::filesystem::path& path)
{
    // Compares path elements rather than characters: with root /a/b, /a/b/c.htm lies inside and
    // /a/bc.htm does not. Callers pass canonical paths.
    return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

std::optional<std::string> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    char buffer[64 * 1024];
    // The loop also takes the last, short read: read fails there, but gcount still holds the bytes
    // it got.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return std::nullopt;
    return bytes;
}

} // namespace

std::vector<std::string> listBookPages(const std::filesystem::path& bookFolder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> pages;
    std::error_code error;
    // Made canonical, so that link targets resolved below are compared in the same form.
    const fs::path root = fs::canonical(bookFolder, error);
    if (error || !fs::is_directory(root, error))
        return pages;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    // An iteration error ends the walk; the pages found until then are still returned, sorted.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        if (!isPageName(entry.path()))
            continue;
        std::error_code entryError;
        // A link is listed only when its canonical target is a regular file inside the book
        // folder; the iterator is not given follow_directory_symlink, so it does not descend into
        // linked folders.
        if (entry.is_symlink(entryError)) {
            const fs::path target = fs::canonical(entry.path(), entryError);
            if (entryError || !isInside(root, target) || !fs::is_regular_file(target, entryError))
                continue;
        } else if (!entry.is_regular_file(entryError)) {
            continue;
        }
        // Relative to the folder, with forward slashes; the sort below makes page numbers
        // independent of the order in which directories are listed.
        pages.push_back(entry.path().lexically_relative(root).generic_string());
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

std::optional<SearchIndex> buildBookSearchIndex(const std::filesystem::path& bookFolder,
                                                const IndexBuildControl& control)
{
    const std::vector<std::string> pages = listBookPages(bookFolder);
    SearchIndexBuilder builder;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (control.stop.stop_requested())
            return std::nullopt;
        // A page that cannot be read gets no page number but still counts toward progress.
        if (const auto bytes = readFile(bookFolder / std::filesystem::path(pages[i])))
            builder.addPage(pages[i], *bytes);
        if (control.progress)
            control.progress(i + 1, pages.size());
    }
    return builder.finish();
}

} // namespace palomith
