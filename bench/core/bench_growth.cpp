// Growth check: every entry point a book reaches, over inputs of growing
// size, shaped to be the hardest of their kind (many pieces, many escapes,
// many lines). Each benchmark reports bytes per second and lets Google
// Benchmark fit the growth (the *_BigO line): a steady rate and an "N" fit
// mean the work grows linearly with the input. Page paths are measured up to
// their limit of kMaxBookPathLength characters, and beyond it for the
// refusal.
//
//   palomith_bench_core --benchmark_filter=Growth

#include "core/action_address.h"
#include "core/actions.h"
#include "core/convert.h"
#include "core/cp1252.h"
#include "core/errors.h"
#include "core/menu.h"
#include "core/paths.h"
#include "core/bookfile.h"
#include "core/profile.h"
#include "core/settings.h"
#include "support/counting_target.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace palomith;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kSmallest = 1 << 10;
constexpr std::int64_t kLargest = 1 << 18;

// `unit` repeated and cut to exactly `size` bytes.
std::string repeatTo(std::string_view unit, std::int64_t size)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(size) + unit.size());
    while (out.size() < static_cast<std::size_t>(size))
        out += unit;
    out.resize(static_cast<std::size_t>(size));
    return out;
}

void finish(benchmark::State& state, std::size_t bytes)
{
    state.SetComplexityN(static_cast<std::int64_t>(bytes));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// A folder for the benchmarks' files, removed when the program ends.
const fs::path& scratch()
{
    struct Folder {
        fs::path path = fs::temp_directory_path() / ("palomith-bench-growth-" + std::to_string(::getpid()));
        Folder() { fs::create_directories(path); }
        ~Folder()
        {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

using palomith::bench::CountingTarget;

// The book file: trailer, settings block of N bytes of short lines, and the
// block split into its lines.
void Growth_BookFileSettings(benchmark::State& state)
{
    const std::string exe(4096, 'M');
    const std::string block = repeatTo("0\r\n", state.range(0));
    const fs::path file = scratch() / ("book-" + std::to_string(state.range(0)));
    {
        std::ofstream out(file, std::ios::binary);
        out << exe << block;
        const auto trailer = makeTrailer(static_cast<std::int32_t>(exe.size()), static_cast<std::int32_t>(block.size()));
        out.write(reinterpret_cast<const char*>(trailer.data()), static_cast<std::streamsize>(trailer.size()));
    }
    const BookFile book(file);
    for (auto _ : state) {
        const SettingsText settings(book.readSettingsBlock());
        benchmark::DoNotOptimize(settings.count());
    }
    finish(state, block.size());
}
BENCHMARK(Growth_BookFileSettings)->RangeMultiplier(4)->Range(kSmallest, kLargest)->Complexity();

// Integer, boolean and colour values behind a long run of blanks.
void Growth_ValueGrammars(benchmark::State& state)
{
    const std::string text = std::string(static_cast<std::size_t>(state.range(0)) - 1, ' ') + "7";
    for (auto _ : state) {
        benchmark::DoNotOptimize(strToInt(text));
        benchmark::DoNotOptimize(strToBool(text));
        benchmark::DoNotOptimize(colourFromName(text));
    }
    finish(state, text.size());
}
BENCHMARK(Growth_ValueGrammars)->RangeMultiplier(4)->Range(kSmallest, kLargest)->Complexity();

// A caption font line with a long face name (the fields after the fourth
// are never read, however many there are).
void Growth_CaptionFont(benchmark::State& state)
{
    struct Sink : CaptionFontSink {
        std::size_t n = 0;
        void setFace(const std::string& face) override { n += face.size(); }
        void setPointSize(int points) override { n += static_cast<std::size_t>(points); }
        void setColour(Colour colour) override { n += static_cast<std::size_t>(colour & 1); }
        void setStyles(bool b, bool, bool, bool) override { n += b; }
    } sink;
    const std::string line = repeatTo("Face ", state.range(0) - 17) + ",10,clRed,Negrito";
    for (auto _ : state) {
        applyCaptionFont(line, sink);
        benchmark::DoNotOptimize(sink.n);
    }
    finish(state, line.size());
}
BENCHMARK(Growth_CaptionFont)->RangeMultiplier(4)->Range(kSmallest, kLargest)->Complexity();

// A command link as the engine hands it over, full of escapes (stray "%"
// included, so both layers are undone), then decoded to an action text.
void Growth_CommandAddress(benchmark::State& state)
{
    const std::string encoded = "action:MESSAGE%20" + repeatTo("%25T%C3%ADtulo%25%20%E2%82%AC", state.range(0) - 17);
    for (auto _ : state) {
        const std::string written = recoverWrittenAddress(encoded);
        const std::string book = utf8ToCp1252(written);
        benchmark::DoNotOptimize(isActionAddress(book));
        benchmark::DoNotOptimize(decodeActionAddress(book));
    }
    finish(state, encoded.size());
}
BENCHMARK(Growth_CommandAddress)->RangeMultiplier(4)->Range(kSmallest, kLargest)->Complexity();

// An action text of many commands with arguments, and one of a single
// command behind a long run of unprintable bytes.
void Growth_ActionText(benchmark::State& state)
{
    const std::string text = repeatTo(
        "MESSAGE \"t\"==\"x\"-@-LOADHTML \"C:\\Books\\Site\\data\\p.htm\"-@-RENAMEMENUITEM \"MENUx1_2\"==\"New\"-@-",
        state.range(0));
    CountingTarget target;
    for (auto _ : state) {
        executeActions(text, target);
        benchmark::DoNotOptimize(target.bytes);
    }
    finish(state, text.size());
}
BENCHMARK(Growth_ActionText)->RangeMultiplier(4)->Range(kSmallest, kLargest)->Complexity();

void Growth_ActionTextOneLongCommand(benchmark::State& state)
{
    const std::string text = std::string(static_cast<std::size_t>(state.range(0)) / 2, '\x01')
        + "MESSAGE \"" + std::string(static_cast<std::size_t>(state.range(0)) / 2, 'a');
    CountingTarget target;
    for (auto _ : state) {
        executeActions(text, target);
        benchmark::DoNotOptimize(target.bytes);
    }
    finish(state, text.size());
}
BENCHMARK(Growth_ActionTextOneLongCommand)->RangeMultiplier(4)->Range(kSmallest, kLargest)->Complexity();

// A profile of many sections and keys, every key read back.
void Growth_Profile(benchmark::State& state)
{
    std::string text;
    for (int i = 0; text.size() < static_cast<std::size_t>(state.range(0)); ++i)
        text += "[S" + std::to_string(i % 64) + "]\r\nKey" + std::to_string(i) + " = 'value " + std::to_string(i) + "'\r\n";
    for (auto _ : state) {
        const Profile profile(text);
        std::size_t n = 0;
        for (int s = 0; s < 64; ++s) {
            const std::string section = "s" + std::to_string(s);
            for (const std::string& key : profile.keys(section))
                n += profile.value(section, key).size();
        }
        benchmark::DoNotOptimize(n);
    }
    finish(state, text.size());
}
BENCHMARK(Growth_Profile)->RangeMultiplier(4)->Range(kSmallest, kLargest)->Complexity();

// A menu definition of many menus, each with items, sub-items and actions.
void Growth_MenuModel(benchmark::State& state)
{
    std::string geral = "[GERAL]\r\n", menu = "[MENU]\r\n", subs = "[SUBMENUS]\r\n", actions = "[ACOES]\r\n";
    for (int i = 0; geral.size() + menu.size() + subs.size() + actions.size() < static_cast<std::size_t>(state.range(0)); ++i) {
        geral += menuCaptionKey(i) + "=Menu\r\n";
        menu += menuItemsKey(i) + "=One-@-Two-@-Three\r\n";
        subs += subItemsKey(i, 1) + "=A-@-B\r\n";
        actions += itemName(i, 0) + "=WEBHOME()\r\n" + subItemName(i, 1, 1) + "=WEBBACK()\r\n";
    }
    const std::string text = geral + menu + subs + actions;
    for (auto _ : state) {
        const MenuBar bar = buildMenuModel(Profile(text));
        benchmark::DoNotOptimize(bar.menus().size());
    }
    finish(state, text.size());
}
BENCHMARK(Growth_MenuModel)->RangeMultiplier(4)->Range(kSmallest, kLargest)->Complexity();

// Page paths up to the limit: pieces that are missing (the lookup stops
// looking) and pieces that all exist, one folder deeper each, written in the
// other letter case so that every level is listed.
void Growth_PagePathMissing(benchmark::State& state)
{
    const std::string relative = repeatTo("a\\", state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(resolveBookPath(scratch(), relative));
    finish(state, relative.size());
}
BENCHMARK(Growth_PagePathMissing)->RangeMultiplier(2)->Range(64, kMaxBookPathLength)->Complexity();

void Growth_PagePathDeepFolders(benchmark::State& state)
{
    static const fs::path deep = [] {
        fs::path p = scratch() / "deep";
        for (std::size_t i = 0; i < kMaxBookPathLength / 2; ++i)
            p /= "a";
        fs::create_directories(p);
        return scratch() / "deep";
    }();
    const std::string relative = repeatTo("A\\", state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(resolveBookPath(deep, relative));
    finish(state, relative.size());
}
BENCHMARK(Growth_PagePathDeepFolders)->RangeMultiplier(2)->Range(64, kMaxBookPathLength)->Complexity();

// Beyond the limit the path is refused without being looked at further.
void Growth_PagePathRefused(benchmark::State& state)
{
    const std::string relative = "C:\\Demo\\data\\" + repeatTo("a/", state.range(0) - 13);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(resolveBookPath(scratch(), relative));
        } catch (const Error& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
    finish(state, relative.size());
}
BENCHMARK(Growth_PagePathRefused)->RangeMultiplier(4)->Range(4 * kSmallest, kLargest)->Complexity();

// The index page path of the settings cut to its folder and file name.
void Growth_IndexPagePath(benchmark::State& state)
{
    const std::string path = "C:\\" + repeatTo("a\\", state.range(0) - 12) + "index.htm";
    for (auto _ : state)
        benchmark::DoNotOptimize(indexRelativePath(path));
    finish(state, path.size());
}
BENCHMARK(Growth_IndexPagePath)->RangeMultiplier(4)->Range(kSmallest, kLargest)->Complexity();

// Both code-page conversions; the UTF-8 side full of malformed sequences.
void Growth_CodePage(benchmark::State& state)
{
    const std::string book = repeatTo("T\xedtulo \x80 \xa9 ", state.range(0));
    const std::string utf8 = repeatTo("\xc3\xa9\xc0\xaf\xe2\x82\xac\xed\xa0\x80\xf0\x9f\x98\x80\x80\xe2\x82/", state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(cp1252ToUtf8(book));
        benchmark::DoNotOptimize(utf8ToCp1252(utf8));
    }
    finish(state, book.size() + utf8.size());
}
BENCHMARK(Growth_CodePage)->RangeMultiplier(4)->Range(kSmallest, kLargest)->Complexity();

} // namespace
