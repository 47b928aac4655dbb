// Parsing and dispatching action texts against a target that only counts,
// so the figure is the interpreter's own cost per command.

#include "core/actions.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using palomith::ActionTarget;

class CountingTarget : public ActionTarget {
public:
    long long calls = 0;
    std::size_t bytes = 0;

    void showMessage(const std::string& title, const std::string& text) override { note(title.size() + text.size()); }
    void setApplicationTitle(const std::string& title) override { note(title.size()); }
    void closeMainWindow() override { note(0); }
    void maximizeWindow() override { note(0); }
    void minimizeApplication() override { note(0); }
    void navigate(const std::string& path) override { note(path.size()); }
    std::string indexPath() const override { return "C:\\Books\\Site\\data\\index.htm"; }
    void disableMenuByName(const std::string& name) override { note(name.size()); }
    void clickButton(Button) override { note(0); }
    bool isButtonEnabled(Button) const override { return true; }
    void setButtonEnabled(Button, bool) override { note(0); }
    bool isBarVisible(Bar) const override { return m_visible; }
    void setBarVisible(Bar, bool visible) override
    {
        m_visible = visible;
        note(0);
    }
    void webStop() override { note(0); }
    void webPrintPreview() override { note(0); }
    void webPageSetup() override { note(0); }
    void setMenuItemEnabled(const std::vector<int>& position, bool) override { note(position.size()); }
    void renameMenuItem(const std::vector<int>& position, const std::string& caption) override
    {
        note(position.size() + caption.size());
    }
    void deleteMenuItem(const std::vector<int>& position) override { note(position.size()); }
    void openWebLink(const std::string& address) override { note(address.size()); }
    void sendEmail(const std::string& address) override { note(address.size()); }
    void executeOrOpenFile(const std::string& file, const std::string& parameters) override
    {
        note(file.size() + parameters.size());
    }
    std::string executableFolder() const override { return "C:\\Books\\Site\\"; }
    std::string windowsFolder() const override { return "C:\\WINDOWS"; }
    std::string systemFolder() const override { return "C:\\WINDOWS\\system32"; }

private:
    void note(std::size_t n)
    {
        ++calls;
        bytes += n;
    }
    bool m_visible = true;
};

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
