// Menu bar benchmark: a bar of 10 menus x 200 items x 10 sub-items, built
// from its menu file; the first opening of one menu; and action texts of 20
// menu-item commands run against the built bar, with the resident size of
// the process before and after many rounds of them.
//
//   palomith_bench_menus [--rounds N]   (default 200 rounds of each text)
//
// Run it on a display (Xvfb will do): the bar is shown in a real window.

#include "core/actions.h"
#include "support/counting_target.h"
#include "core/menu.h"
#include "core/profile.h"
#include "viewer/bookmenubar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kMenus = 10;
constexpr int kItems = 200;
constexpr int kSubItems = 10;

// Processor time of this thread: unlike the wall clock it does not count
// the time other programs on a loaded machine take from it.
double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The menu definition, every item with sub-items and an action.
std::string definition()
{
    std::string text = "[GERAL]\r\n";
    for (int m = 0; m < kMenus; ++m)
        text += "MENU_" + std::to_string(m) + "=Menu " + std::to_string(m) + "\r\n";
    text += "[MENU]\r\n";
    for (int m = 0; m < kMenus; ++m) {
        // Short captions: a value is read up to 2,047 characters.
        text += "ITENS_" + std::to_string(m) + "=";
        for (int i = 0; i < kItems; ++i)
            text += (i ? "-@-I" : "I") + std::to_string(i);
        text += "\r\n";
    }
    text += "[SUBMENUS]\r\n";
    for (int m = 0; m < kMenus; ++m) {
        for (int i = 0; i < kItems; ++i) {
            text += "ITENS-|" + std::to_string(m) + "." + std::to_string(i) + "|=";
            for (int s = 0; s < kSubItems; ++s)
                text += (s ? "-@-S" : "S") + std::to_string(s);
            text += "\r\n";
        }
    }
    text += "[ACOES]\r\n";
    for (int m = 0; m < kMenus; ++m) {
        for (int i = 0; i < kItems; ++i)
            text += "MENUx" + std::to_string(m) + "_" + std::to_string(i) + "=HIDESTATUSBAR()\r\n";
    }
    return text;
}

// Runs the menu-item commands on the bar; everything else only counts.
class MenuTarget : public palomith::bench::CountingTarget {
public:
    explicit MenuTarget(BookMenuBar& bar)
        : m_bar(bar)
    {
    }
    void disableMenuByName(const std::string& name) override { m_bar.disableByName(name); }
    void setMenuItemEnabled(const std::vector<int>& p, bool e) override { m_bar.setItemEnabled(p, e); }
    void renameMenuItem(const std::vector<int>& p, const std::string& c) override { m_bar.renameItem(p, c); }
    void deleteMenuItem(const std::vector<int>& p) override { m_bar.deleteItem(p); }

private:
    BookMenuBar& m_bar;
};

std::string itemName(int m, int i)
{
    return "MENUx" + std::to_string(m) + "_" + std::to_string(i);
}

// 20 commands spread over the whole bar: items of the opened menu and of
// menus never opened, sub-items, by position and by name.
std::string commands(bool enable)
{
    std::string text;
    auto add = [&](const std::string& command) { text += (text.empty() ? "" : "-@-") + command; };
    for (int k = 0; k < 20; ++k) {
        const int m = k % kMenus;
        const int i = (k * 37) % kItems;
        const std::string item = k % 4 == 3 ? itemName(m, i) + "_" + std::to_string(k % kSubItems) : itemName(m, i);
        add((enable ? "ENABLEMENUITEM \"" : "DISABLEMENUITEM \"") + item + "\"");
    }
    return text;
}

std::string mixed(int round)
{
    std::string text;
    auto add = [&](const std::string& command) { text += (text.empty() ? "" : "-@-") + command; };
    for (int k = 0; k < 5; ++k) {
        const int m = (k * 3) % kMenus;
        const int i = (k * 41 + round) % kItems;
        add("DISABLEMENUITEM \"" + itemName(m, i) + "\"");
        add("ENABLEMENUITEM \"" + itemName(m, i) + "\"");
        add("RENAMEMENUITEM \"" + itemName(m, (i + 1) % kItems) + "\"==\"R" + std::to_string(round % 7) + "\"");
        add("DESABILITARMENU \"" + itemName(m, (i + 2) % kItems) + "_1\"");
    }
    return text;
}

struct Figures {
    double totalMs = 0;
    double worstMs = 0;
    std::vector<double> runs;
    std::vector<double> cpuMs;
    double cpuMedian()
    {
        std::sort(cpuMs.begin(), cpuMs.end());
        return cpuMs.empty() ? 0 : cpuMs[cpuMs.size() / 2];
    }
    double median()
    {
        std::sort(runs.begin(), runs.end());
        return runs.empty() ? 0 : runs[runs.size() / 2];
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int rounds = 200;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new BookMenuBar;
    layout->addWidget(bar);
    layout->addStretch();
    window.resize(800, 600);
    window.show();
    app.processEvents();

    bar->setFileStem("palomith-bench-menus-" + std::to_string(QCoreApplication::applicationPid()));
    {
        QFile file(bar->filePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(bar->filePath()));
            return 1;
        }
        file.write(QByteArray::fromStdString(definition()));
    }

    // The menu file read and its model made, alone, as a part of the build.
    // (Processor time: these parts are a few milliseconds each, which a
    // loaded machine's wall clock blurs.)
    QElapsedTimer timer;
    double cpu = threadMs();
    const palomith::Profile profile = palomith::Profile::load(bar->filePath().toStdString());
    const double loadMs = threadMs() - cpu;
    cpu = threadMs();
    const std::size_t menuCount = palomith::buildMenuModel(profile).menus().size();
    const double modelMs = threadMs() - cpu;

    const long rssStart = residentKiB();
    timer.restart();
    const double cpuStart = threadMs();
    bar->build();
    const double buildCpuMs = threadMs() - cpuStart;
    const double buildMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    app.processEvents();
    const double shownMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const long rssBuilt = residentKiB();

    // The same bar built again in the same process: the first build also
    // pays for what Qt sets up once for the first menus of a program.
    timer.restart();
    const double againCpuStart = threadMs();
    bar->build();
    const double againCpuMs = threadMs() - againCpuStart;
    const double againMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    app.processEvents();

    // The first menu and one item's sub-menu opened, as a reader would.
    QMenu* first = bar->actions().first()->menu();
    timer.restart();
    first->popup(window.mapToGlobal(QPoint(0, 30)));
    const double openMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    QMenu* sub = first->actions().at(5)->menu();
    timer.restart();
    sub->popup(window.mapToGlobal(QPoint(200, 30)));
    const double openSubMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    app.processEvents();
    sub->hide();
    first->hide();
    app.processEvents();

    MenuTarget target(*bar);
    auto measure = [&](auto textOf) {
        Figures f;
        for (int r = 0; r < rounds; ++r) {
            const std::string text = textOf(r);
            timer.restart();
            const double cpu = threadMs();
            palomith::executeActions(text, target);
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            f.cpuMs.push_back(threadMs() - cpu);
            app.processEvents();
            f.runs.push_back(ms);
            f.totalMs += ms;
            f.worstMs = std::max(f.worstMs, ms);
        }
        return f;
    };

    const long rssBefore = residentKiB();
    Figures toggles = measure([](int r) { return commands(r % 2 == 1); });
    const long rssAfterToggles = residentKiB();
    Figures changes = measure(mixed);
    const long rssAfter = residentKiB();

    std::printf("bar of %d menus x %d items x %d sub-items (%d nodes)\n", kMenus, kItems, kSubItems,
                kMenus * (1 + kItems * (1 + kSubItems)));
    std::printf("build: %.2f ms wall, %.2f ms processor (shown, events handled: %.2f ms); of it reading the menu file %.2f ms "
                "processor, making the model of %zu menus %.2f ms processor\n",
                buildMs, buildCpuMs, shownMs, loadMs, menuCount, modelMs);
    std::printf("built again: %.2f ms wall, %.2f ms processor\n", againMs, againCpuMs);
    std::printf("first opening of a menu of %d items: %.2f ms; of one sub-menu: %.2f ms\n", kItems, openMs, openSubMs);
    std::printf("20 DISABLE/ENABLEMENUITEM in one text, %d rounds: median %.3f ms (processor %.3f ms), worst %.3f ms\n",
                rounds, toggles.median(), toggles.cpuMedian(), toggles.worstMs);
    std::printf("20 mixed commands (disable, enable, rename, by name) in one text, %d rounds: median %.3f ms (processor "
                "%.3f ms), worst %.3f ms\n",
                rounds, changes.median(), changes.cpuMedian(), changes.worstMs);
    std::printf("RSS: start %ld KiB, built %ld KiB, before commands %ld KiB, after toggles %ld KiB, after mixed %ld "
                "KiB\n",
                rssStart, rssBuilt, rssBefore, rssAfterToggles, rssAfter);
    bar->removeFile();
    return 0;
}
