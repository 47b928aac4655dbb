// Start-up benchmark: a real book, started as a reader starts it (the book
// executable as a separate process), against a bare QWebEngineView program
// loading the same page. Both processes end themselves at the same moment of
// the page's life: its onload handler navigates to "ACTION:APPLICATIONEXIT()",
// which the book runs as a command and the bare program takes as its cue to
// quit. So "start to exit" is start-up, first page load and shutdown, and the
// difference between the two is what the viewer adds.
//
// "First script" is the moment that address reaches the program: both write
// it (PALOMITH_STARTUP_TRACE, see viewer/startuptrace.h) on the monotonic
// clock, which this program shares, so it is measured from the spawn without
// the shutdown. The other moments they write are reported as medians too.
// "Processor" is the user and system time of the program and its helpers,
// which a loaded machine disturbs less than the elapsed time.
//
//   palomith_bench_startup [--runs N] [--keep] [--baseline VIEWER]
//       measure (default 7 runs of each); --keep leaves the books made for
//       it; --baseline also runs the book made with another build of the
//       viewer, alternately with the others
//   palomith_bench_startup --bare PAGE  the bare program (used by the above)
//
// Memory: the web engine runs helper processes, so the whole process tree is
// sampled every 20 ms from /proc (this program is made a child subreaper so
// that helpers stay in its tree). Two figures per run: the sum over every
// process of its own peak resident size (VmHWM), and the largest sum of the
// current resident sizes (VmRSS) seen in one sample. Both count pages shared
// between processes (the engine's libraries) once per process.

#include "ordinarybook.h"
#include "viewer/startuptrace.h"

#include <QApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// ---- The bare program ----

// Quits when the page asks for an action address, exactly where the book
// would run it.
class ExitOnActionPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (url.toString().contains(QLatin1String("ACTION:"), Qt::CaseInsensitive)) {
            traceStartup("first action address");
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return false;
        }
        return true;
    }
};

// A scheme the engine knows nothing of never reaches the navigation check;
// registered with a handler, it does.
class RefuseHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

int runBare(int argc, char** argv, const QString& pagePath)
{
    traceStartup("main");
    // Without it the engine would never ask about "ACTION:" addresses.
    QWebEngineUrlScheme scheme("action");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);

    QApplication app(argc, argv);
    traceStartup("application made");
    QWebEngineView view;
    auto* page = new ExitOnActionPage(&view);
    page->profile()->installUrlSchemeHandler("action", new RefuseHandler(page->profile()));
    view.setPage(page);
    view.resize(800, 600);
    QObject::connect(&view, &QWebEngineView::loadFinished, [] { traceStartup("first page loaded"); });
    view.load(QUrl::fromLocalFile(pagePath));
    traceStartup("index page asked for");
    view.show();
    traceStartup("shown");
    QMetaObject::invokeMethod(&app, [] { traceStartup("event loop"); }, Qt::QueuedConnection);
    return app.exec();
}

// ---- Processes ----

struct RunResult {
    bool ok = false;
    double ms = 0;
    double sumOfPeaksMiB = 0;
    double peakOfSumMiB = 0;
    // Processor time of the program and its helpers, user and system.
    double cpuMs = 0;
    // The moments the program traced, in ms from its start, in the order
    // written.
    std::vector<std::pair<std::string, double>> trace;
    std::string problem;
};

// The "palomith-trace <ms> <what>" lines of a run's log, as ms after `startMs`.
std::vector<std::pair<std::string, double>> readTrace(const fs::path& log, double startMs)
{
    std::vector<std::pair<std::string, double>> out;
    std::ifstream in(log);
    std::string line;
    const std::string mark = "palomith-trace ";
    while (std::getline(in, line)) {
        if (line.rfind(mark, 0) != 0)
            continue;
        std::istringstream fields(line.substr(mark.size()));
        double ms = 0;
        std::string what;
        if (fields >> ms && std::getline(fields >> std::ws, what))
            out.emplace_back(what, ms - startMs);
    }
    return out;
}

double traced(const RunResult& r, const std::string& what)
{
    for (const auto& [name, ms] : r.trace)
        if (name == what)
            return ms;
    return -1;
}

std::vector<char*> cStrings(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    for (std::string& t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

pid_t spawn(std::vector<std::string> argv, const fs::path& log)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> args = cStrings(argv);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Runs a program to its end (for palomith-book); returns its exit code.
int runToEnd(std::vector<std::string> argv, const fs::path& log)
{
    const pid_t pid = spawn(std::move(argv), log);
    if (pid < 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<pid_t> childrenOf(pid_t pid)
{
    std::vector<pid_t> out;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "children");
        pid_t child;
        while (in >> child)
            out.push_back(child);
    }
    return out;
}

// Every process below this one.
std::vector<pid_t> descendants()
{
    std::vector<pid_t> out;
    std::vector<pid_t> todo = childrenOf(getpid());
    std::set<pid_t> seen;
    while (!todo.empty()) {
        const pid_t p = todo.back();
        todo.pop_back();
        if (!seen.insert(p).second)
            continue;
        out.push_back(p);
        for (pid_t c : childrenOf(p))
            todo.push_back(c);
    }
    return out;
}

// VmRSS and VmHWM of a process in KiB; false when it is gone or a zombie.
bool residentSizes(pid_t pid, long* rss, long* hwm)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool haveRss = false;
    bool haveHwm = false;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            *rss = std::strtol(line.c_str() + 6, nullptr, 10);
            haveRss = true;
        } else if (line.rfind("VmHWM:", 0) == 0) {
            *hwm = std::strtol(line.c_str() + 6, nullptr, 10);
            haveHwm = true;
        }
    }
    return haveRss && haveHwm;
}

// Reaps what is left of a run: helpers the engine leaves behind are ours as
// the subreaper; they get a few seconds to go, then are killed.
void reapLeftovers()
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        int status = 0;
        const pid_t p = waitpid(-1, &status, WNOHANG);
        if (p > 0)
            continue;
        if (p < 0 && errno == ECHILD)
            return;
        if (Clock::now() > deadline) {
            for (pid_t left : childrenOf(getpid()))
                kill(left, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

RunResult measure(const std::vector<std::string>& argv, const fs::path& log, int timeoutSeconds)
{
    RunResult result;
    std::atomic<bool> stop{false};
    std::map<pid_t, long> peaks;
    long peakOfSum = 0;

    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    const auto start = Clock::now();
    const pid_t pid = spawn(argv, log);
    if (pid < 0) {
        result.problem = "cannot start " + argv[0];
        return result;
    }
    std::atomic<bool> timedOut{false};
    const auto deadline = start + std::chrono::seconds(timeoutSeconds);
    std::thread sampler([&] {
        while (!stop.load()) {
            long sum = 0;
            for (pid_t p : descendants()) {
                long rss = 0;
                long hwm = 0;
                if (!residentSizes(p, &rss, &hwm))
                    continue;
                sum += rss;
                long& peak = peaks[p];
                peak = std::max(peak, hwm);
            }
            peakOfSum = std::max(peakOfSum, sum);
            if (!timedOut.load() && Clock::now() > deadline) {
                timedOut = true;
                kill(pid, SIGKILL);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const auto end = Clock::now();
    stop = true;
    sampler.join();
    reapLeftovers();
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    result.cpuMs = ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);

    result.ms = std::chrono::duration<double, std::milli>(end - start).count();
    result.trace = readTrace(log, std::chrono::duration<double, std::milli>(start.time_since_epoch()).count());
    long sumOfPeaks = 0;
    for (const auto& [p, kib] : peaks)
        sumOfPeaks += kib;
    result.sumOfPeaksMiB = sumOfPeaks / 1024.0;
    result.peakOfSumMiB = peakOfSum / 1024.0;
    if (timedOut)
        result.problem = argv[0] + " did not end within " + std::to_string(timeoutSeconds) + " s";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.problem = argv[0] + " ended with status " + std::to_string(status);
    result.ok = result.problem.empty();
    return result;
}

// ---- The measured book ----

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string settingsText()
{
    const std::vector<std::string> l =
        testbook::ordinarySettings("Palomith start-up benchmark", "C:\\Bench\\data\\index.htm", 800, 600);
    std::string text;
    for (const std::string& line : l)
        text += line + "\r\n";
    return text;
}

// A page of ordinary size: styled text, a table, a few dozen paragraphs.
std::string indexPage()
{
    std::ostringstream html;
    html << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Benchmark</title><style>"
            "body{font-family:sans-serif;margin:2em;line-height:1.5;color:#222}"
            "h1{color:#1f3347}table{border-collapse:collapse}td{border:1px solid #ccc;padding:.3em}"
            "</style></head><body onload=\"location.href='ACTION:APPLICATIONEXIT()'\">"
            "<h1>Start-up benchmark</h1><table>";
    for (int r = 0; r < 10; ++r) {
        html << "<tr>";
        for (int c = 0; c < 4; ++c)
            html << "<td>Cell " << r << "." << c << "</td>";
        html << "</tr>";
    }
    html << "</table>";
    for (int p = 0; p < 40; ++p)
        html << "<p>Paragraph " << p << ": the quick brown fox jumps over the lazy dog, "
             << "and the lazy dog lets it, for this is only a benchmark page.</p>";
    html << "</body></html>";
    return html.str();
}

// An index page whose ten frames each send a hundred command links, a
// thousand in all: the engine limits how fast one frame may navigate, so the
// links are spread over frames to reach the viewer without being dropped.
// Once every frame has sent its share, the page ends the program.
std::string floodIndexPage()
{
    std::ostringstream html;
    html << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Flood</title></head><body>"
            "<script>var done=0;function sent(){if(++done==10)"
            "setTimeout(function(){location.href='ACTION:APPLICATIONEXIT()';},500);}</script>";
    for (int f = 0; f < 10; ++f)
        html << "<iframe src=\"flood.htm\" width=\"40\" height=\"20\"></iframe>";
    html << "</body></html>";
    return html.str();
}

std::string floodFramePage()
{
    return "<!DOCTYPE html><html><body><a id=\"a\" href=\"ACTION:SHOWSTATUSBAR()\">a</a><script>"
           "var a=document.getElementById('a');for(var i=0;i<100;++i)a.click();parent.sent();"
           "</script></body></html>";
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series {
    Series(std::string n, std::vector<std::string> a)
        : name(std::move(n))
        , argv(std::move(a))
    {
    }
    std::string name;
    std::vector<std::string> argv;
    std::vector<double> ms, sumOfPeaks, peakOfSum, firstScript, cpu;
    // Every traced moment, by name, over the runs.
    std::vector<std::pair<std::string, std::vector<double>>> moments;
};

void keepMoments(Series& s, const RunResult& r)
{
    for (const auto& [name, ms] : r.trace) {
        auto it = std::find_if(s.moments.begin(), s.moments.end(), [&](const auto& m) { return m.first == name; });
        if (it == s.moments.end()) {
            s.moments.push_back({name, {}});
            it = s.moments.end() - 1;
        }
        it->second.push_back(ms);
    }
}

int runBenchmark(int runs, bool keep, const std::string& baselineViewer)
{
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1); // the engine's sandbox cannot start as root
    // Both programs write the moments of their start-up, the page's first
    // script among them (its onload asking for an action address).
    setenv("PALOMITH_STARTUP_TRACE", "1", 1);
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        std::cerr << "note: cannot become a subreaper; helpers that outlive their parent are not counted\n";

    char pattern[] = "/tmp/palomith-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::cerr << "cannot make a temporary folder\n";
        return 2;
    }
    const fs::path dir = pattern;
    writeFile(dir / "src" / "settings.txt", settingsText());
    writeFile(dir / "src" / "data" / "index.htm", indexPage());
    fs::create_directories(dir / "book");
    const fs::path book = dir / "book" / "bench-book";
    if (runToEnd({PALOMITH_BOOK_TOOL_PATH, "make", "--viewer", PALOMITH_RUNTIME_PATH, "--settings",
                  (dir / "src" / "settings.txt").string(), "--pages", (dir / "src" / "data").string(), "--out",
                  book.string()},
                 dir / "make.log")
        != 0) {
        std::cerr << "palomith-book make failed; see " << (dir / "make.log") << '\n';
        return 2;
    }
    const fs::path page = dir / "book" / "data" / "index.htm";

    // The same viewer with a page that sends a thousand command links.
    writeFile(dir / "flood-src" / "data" / "index.htm", floodIndexPage());
    writeFile(dir / "flood-src" / "data" / "flood.htm", floodFramePage());
    fs::create_directories(dir / "flood");
    const fs::path floodBook = dir / "flood" / "bench-book";
    if (runToEnd({PALOMITH_BOOK_TOOL_PATH, "make", "--viewer", PALOMITH_RUNTIME_PATH, "--settings",
                  (dir / "src" / "settings.txt").string(), "--pages", (dir / "flood-src" / "data").string(), "--out",
                  floodBook.string()},
                 dir / "make.log")
        != 0) {
        std::cerr << "palomith-book make failed; see " << (dir / "make.log") << '\n';
        return 2;
    }

    // The same book made with another build of the viewer, to set two
    // builds side by side in one session.
    const fs::path baselineBook = dir / "baseline" / "bench-book";
    if (!baselineViewer.empty()) {
        fs::create_directories(dir / "baseline");
        if (runToEnd({PALOMITH_BOOK_TOOL_PATH, "make", "--viewer", baselineViewer, "--settings",
                      (dir / "src" / "settings.txt").string(), "--pages", (dir / "src" / "data").string(), "--out",
                      baselineBook.string()},
                     dir / "make.log")
            != 0) {
            std::cerr << "palomith-book make with " << baselineViewer << " failed; see " << (dir / "make.log") << '\n';
            return 2;
        }
    }

    std::vector<Series> series = {
        {"book (palomith)", {book.string()}},
        {"bare QWebEngineView", {fs::canonical("/proc/self/exe").string(), "--bare", page.string()}},
        {"book, 1000 commands", {floodBook.string()}},
    };
    if (!baselineViewer.empty())
        series.push_back({"book, baseline viewer", {baselineBook.string()}});

    std::cout << "Start-up to first page and exit, " << runs << " runs of each, alternating, after one warm-up run of each\n";
    for (int run = -1; run < runs; ++run) {
        // Each round starts with the next program, so that each follows
        // every other one (the flood's heavy exit among them) as often.
        for (std::size_t k = 0; k < series.size(); ++k) {
            Series& s = series[(k + static_cast<std::size_t>(std::max(run, 0))) % series.size()];
            const RunResult r = measure(s.argv, dir / "run.log", 120);
            if (!r.ok) {
                std::cerr << s.name << ": " << r.problem << "; see " << (dir / "run.log") << '\n';
                return 1;
            }
            if (run < 0)
                continue; // warm-up: fills the disk cache
            s.ms.push_back(r.ms);
            s.sumOfPeaks.push_back(r.sumOfPeaksMiB);
            s.peakOfSum.push_back(r.peakOfSumMiB);
            s.firstScript.push_back(traced(r, "first action address"));
            s.cpu.push_back(r.cpuMs);
            keepMoments(s, r);
            std::printf("  run %d  %-22s %8.1f ms   first script %8.1f ms   processor %7.1f ms   sum of peaks %7.1f MiB   peak of sum %7.1f MiB\n",
                        run + 1, s.name.c_str(), r.ms, s.firstScript.back(), r.cpuMs, r.sumOfPeaksMiB, r.peakOfSumMiB);
        }
    }

    std::printf("\nMedian moments of start-up, ms from the program's start:\n");
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (i == 2)
            continue; // the flood's moments say nothing of start-up
        std::printf("  %s\n", series[i].name.c_str());
        for (const auto& [name, values] : series[i].moments)
            std::printf("    %8.1f  %s\n", median(values), name.c_str());
    }

    std::printf("\n%-22s %12s %10s %10s %12s %12s %16s %16s\n", "", "to exit ms", "min ms", "max ms", "1st script ms",
                "processor ms", "sum of peaks MiB", "peak of sum MiB");
    for (const Series& s : series) {
        std::printf("%-22s %12.1f %10.1f %10.1f %12.1f %12.1f %16.1f %16.1f\n", s.name.c_str(), median(s.ms),
                    *std::min_element(s.ms.begin(), s.ms.end()), *std::max_element(s.ms.begin(), s.ms.end()),
                    median(s.firstScript), median(s.cpu), median(s.sumOfPeaks), median(s.peakOfSum));
    }
    const auto ratios = [&](const char* label, const Series& a, const Series& b) {
        std::printf("%-22s %12.3f %10s %10s %12.3f %12.3f %16.3f %16.3f\n", label, median(a.ms) / median(b.ms), "", "",
                    median(a.firstScript) / median(b.firstScript), median(a.cpu) / median(b.cpu),
                    median(a.sumOfPeaks) / median(b.sumOfPeaks), median(a.peakOfSum) / median(b.peakOfSum));
    };
    ratios("ratio 1000 cmds / book", series[2], series[0]);
    ratios("ratio book / bare", series[0], series[1]);
    if (series.size() > 3) {
        ratios("ratio baseline / bare", series[3], series[1]);
        ratios("ratio book / baseline", series[0], series[3]);
    }

    // The same ratios taken round by round (the two runs of a round follow
    // each other), then their median: what the machine does over the
    // session weighs less than in the ratio of the medians.
    const auto paired = [](const std::vector<double>& a, const std::vector<double>& b) {
        std::vector<double> r;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            r.push_back(a[i] / b[i]);
        return median(r);
    };
    const auto pairedRatios = [&](const char* label, const Series& a, const Series& b) {
        std::printf("%-22s %12.3f %10s %10s %12.3f %12.3f %16.3f %16.3f\n", label, paired(a.ms, b.ms), "", "",
                    paired(a.firstScript, b.firstScript), paired(a.cpu, b.cpu), paired(a.sumOfPeaks, b.sumOfPeaks),
                    paired(a.peakOfSum, b.peakOfSum));
    };
    std::printf("\nMedian of the ratios of each round:\n");
    pairedRatios("book / bare", series[0], series[1]);
    if (series.size() > 3) {
        pairedRatios("baseline / bare", series[3], series[1]);
        pairedRatios("book / baseline", series[0], series[3]);
    }

    if (keep) {
        std::printf("\nThe books are kept in %s\n", dir.c_str());
        return 0;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv, QString::fromLocal8Bit(argv[2]));
    int runs = 7;
    bool keep = false;
    std::string baseline;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--keep") == 0) {
            keep = true;
        } else if (std::strcmp(argv[i], "--baseline") == 0 && i + 1 < argc) {
            baseline = fs::absolute(argv[++i]).string();
        } else {
            std::cerr << "usage: palomith_bench_startup [--runs N] [--keep] [--baseline VIEWER]\n"
                         "       palomith_bench_startup --bare PAGE\n"
                         "  --keep      keep the books made for the runs and print where they are\n"
                         "  --baseline  also run the book made with VIEWER (another build of\n"
                         "              palomith_runtime), alternately with the others\n";
            return 2;
        }
    }
    return runBenchmark(runs, keep, baseline);
}
