// Parsing and dispatching action texts against a target that only counts,
// so the figure is the interpreter's own cost per command.

#include "core/actions.h"
#include "support/counting_target.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using palomith::bench::CountingTarget;


std::string repeatCommands(const std::string& pattern, int patternCommands, int total)
{
    std::string text;
    for (int i = 0; i < total / patternCommands; ++i) {
        if (!text.empty())
            text += "-@-";
        text += pattern;
    }
    return text;
}

void runText(benchmark::State& state, const std::string& text, int commands)
{
    CountingTarget target;
    for (auto _ : state) {
        palomith::executeActions(text, target);
        benchmark::DoNotOptimize(target.bytes);
    }
    state.SetItemsProcessed(state.iterations() * commands);
}

// Word-only commands and one with a quoted argument: what pages and menus
// send most.
void BM_ExecuteActions_SimpleCommands(benchmark::State& state)
{
    const std::string text = repeatCommands(
        R"(SHOWSTATUSBAR()-@-HIDESTATUSBAR()-@-ENABLEBUTTONNAVIGATION "BUTTON_HOME"-@-webhome())", 4, 100);
    runText(state, text, 100);
}
BENCHMARK(BM_ExecuteActions_SimpleCommands);

// Commands with two arguments, menu addresses and placeholders.
void BM_ExecuteActions_ArgumentCommands(benchmark::State& state)
{
    const std::string text = repeatCommands(
        R"(MESSAGE "Notice"=="Chapter two is ready" -@- RENAMEMENUITEM "MENUx0_1"=="&Open"-@-)"
        R"(LOADHTML "C:\Books\Site\data\pages\p2.htm"-@-EXECUTEOROPENFILE "[Dir]tools\run.exe"=="-x")",
        4, 100);
    runText(state, text, 100);
}
BENCHMARK(BM_ExecuteActions_ArgumentCommands);

// Words that are not in the table, and empty pieces: only parsing.
void BM_ExecuteActions_UnknownAndEmpty(benchmark::State& state)
{
    const std::string text = repeatCommands("  NOTACOMMAND \"x\" -@- -@-WEBHOME", 3, 99);
    runText(state, text, 99);
}
BENCHMARK(BM_ExecuteActions_UnknownAndEmpty);

} // namespace
