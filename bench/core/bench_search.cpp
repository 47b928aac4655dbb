// Search across a large book: building the index of 2,000 pages (about
// 20 MB of HTML, half of them in Windows-1252, half in UTF-8) from memory and
// from a book folder, and answering queries of different kinds. The index's
// memory and the size of the text it holds are reported as counters.

#include "core/cp1252.h"
#include "core/searchindex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace palomith;

namespace {

constexpr int kPages = 2000;
constexpr std::size_t kPageBytes = 10000;

// Words a Portuguese help book with some French and English uses most, in
// rough order of frequency; the long tail of the vocabulary is made of
// syllables after them.
const char* const kCommonWords[] = {
    "de", "a", "o", "que", "e", "do", "da", "em", "um", "para", "é", "com", "não", "uma", "os", "no", "se",
    "na", "por", "mais", "as", "dos", "como", "mas", "foi", "ao", "ele", "das", "tem", "à", "seu", "sua",
    "ou", "ser", "quando", "muito", "há", "nos", "já", "está", "eu", "também", "só", "pelo", "pela", "até",
    "isso", "ela", "entre", "era", "depois", "sem", "mesmo", "aos", "ter", "seus", "quem", "nas", "me",
    "esse", "eles", "estão", "você", "tinha", "foram", "essa", "num", "nem", "suas", "meu", "às", "minha",
    "têm", "numa", "pelos", "elas", "havia", "seja", "qual", "será", "nós", "lhe", "deles", "pelas", "este",
    "le", "la", "les", "des", "et", "est", "dans", "pour", "qui", "sur", "avec", "une", "par", "être",
    "élève", "très", "où", "été", "après", "déjà", "français", "leçon", "garçon", "château", "forêt",
    "fenêtre", "cœur", "œuvre", "noël", "naïve", "ação", "informação", "instalação", "configuração",
    "seleção", "coração", "avô", "órgão", "pão", "mãe", "irmã", "lição", "opção", "função", "página",
    "índice", "capítulo", "botão", "janela", "arquivo", "programa", "usuário", "versão", "código", "ícone",
    "menu", "ajuda", "sobre", "imprimir", "voltar", "avançar", "início", "fim", "the", "of", "and", "to",
    "in", "is", "you", "that", "it", "was", "for", "on", "are", "with", "they", "at", "be", "this", "from",
};

const char* const kSyllables[] = {
    "ba", "be", "ca", "ção", "ções", "da", "de", "di", "do", "é", "fa", "fe", "ga", "gue", "já", "lá", "le",
    "li", "lo", "ma", "me", "mi", "mo", "na", "ne", "ni", "no", "pa", "pe", "pi", "po", "que", "qui", "ra",
    "re", "ri", "ro", "sa", "se", "si", "so", "ta", "te", "ti", "to", "tu", "va", "ve", "vi", "vo", "zé",
    "ão", "õe", "ê", "ô", "lha", "nho", "ment", "eur", "ière", "té", "cré", "tra", "pro", "cons", "ex",
};

class WordSource {
public:
    explicit WordSource(std::mt19937& random) : m_random(random)
    {
        std::set<std::string> seen(std::begin(kCommonWords), std::end(kCommonWords));
        m_words.assign(std::begin(kCommonWords), std::end(kCommonWords));
        while (m_words.size() < 40000) {
            std::string word;
            const int syllables = 2 + static_cast<int>(m_random() % 3);
            for (int i = 0; i < syllables; ++i)
                word += kSyllables[m_random() % std::size(kSyllables)];
            if (seen.insert(word).second)
                m_words.push_back(word);
        }
        // Zipf's law: the word of rank r comes with a weight of 1 / r.
        double sum = 0;
        for (std::size_t r = 0; r < m_words.size(); ++r)
            m_cumulative.push_back(sum += 1.0 / static_cast<double>(r + 1));
    }

    const std::string& word(std::size_t rank) const { return m_words[rank]; }

    const std::string& next()
    {
        const double x = std::uniform_real_distribution<double>(0, m_cumulative.back())(m_random);
        const auto at = std::lower_bound(m_cumulative.begin(), m_cumulative.end(), x) - m_cumulative.begin();
        return m_words[static_cast<std::size_t>(std::min<std::ptrdiff_t>(at, m_words.size() - 1))];
    }

private:
    std::mt19937& m_random;
    std::vector<std::string> m_words;
    std::vector<double> m_cumulative;
};

std::string capitalised(std::string word)
{
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z')
        word[0] = static_cast<char>(word[0] - 32);
    return word;
}

std::string sentence(WordSource& words, std::mt19937& random)
{
    std::string text;
    const int length = 8 + static_cast<int>(random() % 13);
    for (int i = 0; i < length; ++i) {
        std::string word = i == 0 ? capitalised(words.next()) : words.next();
        if (word == "é" && random() % 2)
            word = "&eacute;";
        switch (random() % 40) {
        case 0: word = "<b>" + word + "</b>"; break;
        case 1: word = "<i>" + word + "</i>"; break;
        case 2: word = "<a href=\"cap" + std::to_string(random() % kPages) + ".htm\">" + word + "</a>"; break;
        case 3: word = std::to_string(random() % 2000); break;
        case 4: word += ","; break;
        case 5: word += "&nbsp;"; break;
        default: break;
        }
        text += (i ? " " : "") + word;
    }
    static const char* const ends[] = {".", ".", ".", "!", "?", ";", ":"};
    return text + ends[random() % std::size(ends)];
}

std::vector<PageSource> generateBook()
{
    std::mt19937 random(2026);
    WordSource words(random);
    std::vector<PageSource> pages;
    for (int p = 0; p < kPages; ++p) {
        const bool windows = p % 2 == 0;
        std::string title = "Capítulo " + std::to_string(p + 1) + " — ";
        for (int i = 0; i < 4; ++i)
            title += (i ? " " : "") + words.next();
        std::string html = std::string("<!DOCTYPE html>\n<html><head>\n")
            + (windows ? "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\n"
                       : "<meta charset=\"utf-8\">\n")
            + "<title>" + title + "</title>\n"
            + "<style>body { font-family: Verdana, sans-serif; margin: 1em }\np.nota { color: #555 }</style>\n"
            + "<script>function abrir(x) { window.location = 'ACTION:LOADHTML \"' + x + '\"'; }</script>\n"
            + "</head>\n<body>\n<h1>" + title + "</h1>\n<!-- página gerada -->\n";
        while (html.size() < kPageBytes - 200) {
            switch (random() % 8) {
            case 0: {
                html += "<table border=\"1\">\n";
                for (int r = 0; r < 3; ++r)
                    html += "  <tr><td>" + words.next() + "</td><td>" + std::to_string(random() % 1000)
                        + "</td><td>" + words.next() + " " + words.next() + "</td></tr>\n";
                html += "</table>\n";
                break;
            }
            case 1:
                html += "<ul>\n  <li>" + sentence(words, random) + "</li>\n  <li>" + sentence(words, random)
                    + "</li>\n</ul>\n";
                break;
            default:
                html += "<p class=\"nota\">" + sentence(words, random) + " " + sentence(words, random) + "</p>\n";
                break;
            }
        }
        html += "<p><a href=\"javascript:abrir('indice.htm')\">&laquo; Voltar ao &iacute;ndice</a></p>\n</body></html>\n";
        char name[32];
        // Each folder holds 500 consecutive pages, so pages go into parte0 to parte3. For example,
        // p = 1234 gives "parte2/cap1234.htm". The longest name is 18 characters, which fits the
        // 32-byte buffer.
        std::snprintf(name, sizeof name, "parte%d/cap%04d.htm", p / 500, p);
        pages.push_back({name, windows ? utf8ToCp1252(html) : html});
    }
    return pages;
}

const std::vector<PageSource>& book()
{
    static const std::vector<PageSource> pages = generateBook();
    return pages;
}

std::size_t htmlBytes()
{
    std::size_t bytes = 0;
    for (const PageSource& page : book())
        bytes += page.bytes.size();
    return bytes;
}

void reportSizes(benchmark::State& state, const SearchIndex& index)
{
    state.counters["pages"] = static_cast<double>(index.pageCount());
    state.counters["html_MB"] = static_cast<double>(htmlBytes()) / 1e6;
    state.counters["text_MB"] = static_cast<double>(index.textBytes()) / 1e6;
    state.counters["index_MB"] = static_cast<double>(index.memoryBytes()) / 1e6;
    state.counters["index_per_text"] = static_cast<double>(index.memoryBytes()) / static_cast<double>(index.textBytes());
}

void BM_IndexBookFromMemory(benchmark::State& state)
{
    const auto& pages = book();
    std::optional<SearchIndex> index;
    for (auto _ : state) {
        index = buildSearchIndex(pages);
        benchmark::DoNotOptimize(index);
    }
    reportSizes(state, *index);
}
BENCHMARK(BM_IndexBookFromMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The book written to a folder once; the files are in the page cache by the
// time the build reads them, as they are after a reader opened the book.
class BookOnDisk {
public:
    BookOnDisk() : m_folder(std::filesystem::temp_directory_path() / "palomith-bench-search-book")
    {
        std::filesystem::remove_all(m_folder);
        for (const PageSource& page : book()) {
            const auto path = m_folder / page.path;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << page.bytes;
        }
    }
    ~BookOnDisk() { std::filesystem::remove_all(m_folder); }
    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

void BM_IndexBookFolder(benchmark::State& state)
{
    static const BookOnDisk disk;
    std::optional<SearchIndex> index;
    for (auto _ : state) {
        index = buildBookSearchIndex(disk.folder());
        benchmark::DoNotOptimize(index);
    }
    reportSizes(state, *index);
}
BENCHMARK(BM_IndexBookFolder)->Unit(benchmark::kMillisecond)->Iterations(1);

const SearchIndex& bookIndex()
{
    static const SearchIndex index = *buildSearchIndex(book());
    return index;
}

// A word of the long tail of the generated vocabulary.
std::string rareWord()
{
    std::mt19937 random(2026);
    return WordSource(random).word(30000);
}

const std::string kQueries[] = {
    "programa",        // a common word
    "de",              // the commonest word: every page, many words begin with it
    "a",               // one letter: a prefix of a large part of the vocabulary
    "acao",            // accents folded
    "ÉLÈVE leçon",     // two words, capitals and accents
    "janela arquivo programa",
    rareWord(),
    "xyzzy",           // no hit
};

void BM_Query(benchmark::State& state)
{
    const SearchIndex& index = bookIndex();
    const std::string& query = kQueries[state.range(0)];
    state.SetLabel(query);
    SearchResults results;
    for (auto _ : state) {
        results = index.find(query);
        benchmark::DoNotOptimize(results);
    }
    state.counters["pages_found"] = static_cast<double>(results.pageCount);
    state.counters["hits"] = static_cast<double>(results.hits.size());
}
BENCHMARK(BM_Query)->DenseRange(0, std::size(kQueries) - 1)->Unit(benchmark::kMillisecond);

} // namespace
