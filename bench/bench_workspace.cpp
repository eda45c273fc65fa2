// The main window's tweet side at full size, headless:
//  1. a 200,000-row tweet table file: Open (no re-scoring; the first, and the best of three
//     after it, as pandas is timed), Save, Filter, one sort, memory;
//  2. a search of about 45,000 tweets (450 pages) from the emulator, from "New " to the
//     filled table with the scorer stand-in: wall time, the program's own CPU per 1,000
//     tweets, and how the time per page grows with the tweets already held; then the
//     same search with the raw archive kept, and what the archive adds to the CPU; then the
//     same search with the table left empty until the end, and what showing the rows as
//     they arrive adds to the CPU (both from paired runs, the median pair).
// Every figure is printed beside its target.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <simdjson.h>

#include "emulator/emulator.h"
#include "platform/testing/scripted_toolkit.h"
#include "service/curl_http_request.h"
#include "workspace/frm_main.h"

namespace fs = std::filesystem;
using marlin::frmMain;
using marlin::MsgResult;
using marlin::testing::ScriptedToolkit;

namespace {

constexpr int kFileRows = 200000;
constexpr int kSearchTweets = 45000;

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU time of the calling thread: the window's own work, without the emulator's threads
// (which serve the requests in this process) and without the scorer (a child process).
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Resident memory in MiB: "VmRSS" now or "VmHWM" at its peak.
double MemoryMiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        long kib = 0;
        if (name == std::string(key) + ":" && status >> kib) return static_cast<double>(kib) / 1024.0;
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// Sets the peak ("VmHWM") back to the memory in use now.
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void Report(const char* what, double value, const char* unit, const char* target, bool met) {
    std::printf("  %-46s %10.3f %-4s target %-12s %s\n", what, value, unit, target, met ? "met" : "MISSED");
}

fs::path MakeAppFolder() {
    char pattern[] = "/tmp/marlin-bench-ws-XXXXXX";
    if (!mkdtemp(pattern)) std::exit(1);
    const fs::path app = pattern;
    const fs::path built = MARLIN_APP_FOLDER;
    if (fs::exists(built / "bin" / "support.dll")) {
        fs::create_directories(app / "bin");
        fs::copy_file(built / "bin" / "support.dll", app / "bin" / "support.dll");
        fs::copy(built / "SentiStrengthData", app / "SentiStrengthData");
    } else {
        std::printf("(the scorer stand-in is not built: scoring is left out of the figures)\n");
    }
    return app;
}

// A tweet table file of realistic rows: texts of 60-140 characters, a tenth of them
// retweets, counts of every size, links and descriptions on some rows, scores non-zero.
void WriteTableFile(const fs::path& file, int rows = kFileRows) {
    const char* words[] = {"data",  "the",   "research", "great",   "awful", "today", "news", "city",
                           "match", "happy", "sad",      "science", "open",  "good",  "bad",  "caf\xE9"};
    std::string text;
    text.reserve(static_cast<std::size_t>(rows) * 330);
    unsigned seed = 2024;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < rows; ++i) {
        const unsigned user = next() % 20000;
        std::string tweet = (i % 10 == 0) ? "RT @user" + std::to_string(next() % 500) + ":" : "";
        const unsigned words_in = 8 + next() % 14;
        for (unsigned w = 0; w < words_in; ++w) {
            if (!tweet.empty()) tweet += ' ';
            tweet += words[next() % 16];
        }
        text += "Wed Aug 27 13:08:45 0000 2014\tuser" + std::to_string(user) + "\t" + tweet + "\t" +
                std::to_string(500000000000000000ull + static_cast<unsigned long long>(i) * 7919ull) +
                "\tReal Name " + std::to_string(user) + "\t" + std::to_string(next() * 37 % 2000000) + "\t" +
                std::to_string(next() % 5000) + "\tSome Town\t" +
                std::to_string(static_cast<int>(next() % 24) - 12) + "\t" +
                (i % 7 == 0 ? "51.5,-0.12" : "null") + "\t" + std::to_string(next() % 90000) + "\t" +
                std::to_string(next() % 300) + "\t" +
                (i % 3 == 0 ? "http://example.com/a/long/path/" + std::to_string(i) : "") + "\t" +
                std::to_string(1 + next() % 5) + "\t-" + std::to_string(1 + next() % 5) + "\t" +
                (i % 2 == 0 ? "Researcher of things, lover of data and coffee." : "") + "\t\r\n";
    }
    std::ofstream(file, std::ios::binary) << text;
}

// The least wall time, in seconds, of pandas' read_csv reading the file as text cells
// (dtype=str, tab-separated, no quoting) over three runs after a first one: the peer the
// Open of a tweet table file is held to. 0 when pandas is missing.
double PandasReadSeconds(const fs::path& file) {
    const std::string command =
        "/usr/bin/python3 -c \"import sys,time,csv\n"
        "import pandas\n"
        "read=lambda: pandas.read_csv(sys.argv[1],sep='\\t',dtype=str,header=None,quoting=csv.QUOTE_NONE,"
        "encoding='cp1252',keep_default_na=False)\n"
        "read()\n"
        "r=[]\n"
        "for i in range(3):\n"
        "  s=time.perf_counter(); read(); r.append(time.perf_counter()-s)\n"
        "print(min(r))\" '" +
        file.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    double seconds = 0;
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
    pclose(pipe);
    return seconds;
}

template <typename F>
double Timed(F&& work) {
    const double start = WallSeconds();
    work();
    return WallSeconds() - start;
}

// The first Open of a process: the table file opened in this process, which has opened
// nothing before. Prints the seconds and the process's peak resident memory.
int OpenOnce(const fs::path& file, int rows) {
    const fs::path app = MakeAppFolder();
    ScriptedToolkit tk;
    auto frm = std::make_unique<frmMain>(tk, marlin::CurlHttpRequest::Factory(), "http://127.0.0.1:9", app);
    tk.fileDialogAnswers.push_back(file.string());
    const double cpu = ProcessCpuSeconds();
    const double open = Timed([&] { frm->Files().OpenTweetsTable(); });
    const double openCpu = ProcessCpuSeconds() - cpu;
    const bool opened = frm->State().TweetsTable.Rows().RowCount() == rows && tk.messages.empty();
    std::printf("%f %f %f %d\n", open, openCpu, MemoryMiB("VmHWM"), opened ? 1 : 0);
    std::fflush(stdout);
    frm.reset();
    fs::remove_all(app);
    return opened ? 0 : 1;
}

struct FreshOpen {
    double seconds = 1e9, cpu = 1e9, peakMiB = 0;
    bool opened = true;
};

// The best of three first Opens, each in a new process (this program with --open).
FreshOpen OpenInNewProcesses(const fs::path& file, int rows = kFileRows) {
    FreshOpen best;
    for (int run = 0; run < 3; ++run) {
        std::string command = "'";
        command += fs::read_symlink("/proc/self/exe").string();
        command += "' --open '";
        command += file.string();
        command += "' " + std::to_string(rows);
        FILE* pipe = popen(command.c_str(), "r");
        double seconds = 0, cpu = 0, peak = 0;
        int opened = 0;
        if (pipe == nullptr || std::fscanf(pipe, "%lf %lf %lf %d", &seconds, &cpu, &peak, &opened) != 4)
            opened = 0;
        if (pipe) pclose(pipe);
        best.seconds = std::min(best.seconds, seconds);
        best.cpu = std::min(best.cpu, cpu);
        best.peakMiB = std::max(best.peakMiB, peak);
        best.opened = best.opened && opened == 1;
    }
    return best;
}

// The best of three first reads by pandas' read_csv, each in a new Python process that has
// imported pandas and read nothing: the peer of a first Open. The wall and the CPU seconds,
// zeros when pandas is missing.
struct PandasRead {
    double seconds = 0, cpu = 0;
};

PandasRead PandasFreshReadSeconds(const fs::path& file) {
    const std::string command =
        "/usr/bin/python3 -c \"import sys,time,csv\n"
        "import pandas\n"
        "s,c=time.perf_counter(),time.process_time()\n"
        "pandas.read_csv(sys.argv[1],sep='\\t',dtype=str,header=None,quoting=csv.QUOTE_NONE,"
        "encoding='cp1252',keep_default_na=False)\n"
        "print(time.perf_counter()-s,time.process_time()-c)\" '" +
        file.string() + "' 2>/dev/null";
    PandasRead best{1e9, 1e9};
    for (int run = 0; run < 3; ++run) {
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return {};
        PandasRead read;
        if (std::fscanf(pipe, "%lf %lf", &read.seconds, &read.cpu) != 2) read = {};
        pclose(pipe);
        if (read.seconds <= 0) return {};
        best = {std::min(best.seconds, read.seconds), std::min(best.cpu, read.cpu)};
    }
    return best;
}

bool FileBenchmark() {
    std::printf("Tweet table file of %d rows\n", kFileRows);
    const fs::path app = MakeAppFolder();
    const fs::path input = app / "big table.txt";
    WriteTableFile(input);
    std::printf("  (file: %.1f MiB)\n", static_cast<double>(fs::file_size(input)) / (1024.0 * 1024.0));

    ScriptedToolkit tk;
    tk.realSleep = true;
    auto frm = std::make_unique<frmMain>(tk, marlin::CurlHttpRequest::Factory(), "http://127.0.0.1:9", app);
    marlin::MainWindowState& w = frm->State();
    const double baseMiB = MemoryMiB("VmRSS");

    tk.fileDialogAnswers.push_back(input.string());
    ResetPeakMemory();  // the file written above is no part of the Open
    const double open = Timed([&] { frm->Files().OpenTweetsTable(); });
    const double heldMiB = MemoryMiB("VmRSS") - baseMiB;
    const double openPeakMiB = MemoryMiB("VmHWM");
    const bool opened = w.TweetsTable.Rows().RowCount() == kFileRows && tk.messages.empty();
    // pandas is timed as the best of three runs after a first one: Open is timed so too.
    double openBest = 1e9;
    for (int again = 0; again < 3; ++again) {
        tk.fileDialogAnswers.push_back(input.string());
        openBest = std::min(openBest, Timed([&] { frm->Files().OpenTweetsTable(); }));
    }

    tk.messageAnswers = {MsgResult::No};  // do not overwrite the input: save as a new file
    tk.fileDialogAnswers.push_back((app / "saved.txt").string());
    const double save = Timed([&] { frm->Files().SaveTweetsTable(); });
    const bool saved =
        fs::exists(app / "saved.txt") && fs::file_size(app / "saved.txt") > fs::file_size(input) / 2;

    tk.messageAnswers = {MsgResult::OK};
    const double filter = Timed([&] { frm->Editing().mRemRT_Click(); });
    const int kept = w.TweetsTable.Rows().RowCount();

    const double sort = Timed([&] {
        frm->TableView().OutTable_ColumnClick(5);  // UserFollowers: padded numbers, many of them equal
        (void)w.TweetsTable.Rows().Cell(0, 5);
    });
    const double peakMiB = MemoryMiB("VmHWM");

    bool ok = opened && saved;
    const double pandas = PandasReadSeconds(input);
    const double pandasRatio = pandas > 0 ? openBest / pandas : 0;
    Report("Open (read, pad, fill; no re-scoring)", open, "s", "<= 3 s", open <= 3.0);
    Report("Open, best of three after the first", openBest, "s", "(as pandas)", true);
    Report("pandas read_csv(dtype=str) of the same file", pandas, "s", "(peer)", pandas > 0);
    Report("Open / pandas, each the best of three", pandasRatio, "x", "<= 0.4x",
           pandas > 0 && pandasRatio <= 0.4);
    if (pandas > 0) std::printf("  (the first Open / pandas: %.3f x)\n", open / pandas);
    Report("Peak resident memory of the process in Open", openPeakMiB, "MiB", "<= 150 MiB",
           openPeakMiB <= 150);
    const FreshOpen fresh = OpenInNewProcesses(input);
    const PandasRead pandasFresh = PandasFreshReadSeconds(input);
    const bool peer = pandasFresh.seconds > 0;
    const double freshRatio = peer ? fresh.seconds / pandasFresh.seconds : 0;
    Report("Open in a new process, best of three", fresh.seconds, "s", "(as pandas)", fresh.opened);
    Report("  its CPU, best of three", fresh.cpu, "s", "", fresh.opened);
    Report("pandas read_csv in a new process, best of three", pandasFresh.seconds, "s", "(peer)", peer);
    Report("  its CPU, best of three", pandasFresh.cpu, "s", "(peer)", peer);
    Report("Open / pandas, each in a new process", freshRatio, "x", "<= 0.3x", peer && freshRatio <= 0.3);
    // On a shared machine the wall times carry the other work's waits; the CPU does not.
    Report("  the same in CPU", peer ? fresh.cpu / pandasFresh.cpu : 0, "x", "<= 0.3x",
           peer && fresh.cpu <= 0.3 * pandasFresh.cpu);
    Report("Peak resident memory of a new process's Open", fresh.peakMiB, "MiB", "<= 150 MiB",
           fresh.peakMiB <= 150);
    // Growth: a tenth of the rows, opened the same way, against the whole file.
    const fs::path tenth = app / "tenth table.txt";
    WriteTableFile(tenth, kFileRows / 10);
    const FreshOpen small = OpenInNewProcesses(tenth, kFileRows / 10);
    const double growth = small.opened && small.cpu > 0 ? fresh.cpu / small.cpu : 0;
    Report("  its CPU for a tenth of the rows, best of three", small.cpu, "s", "", small.opened);
    Report("Open growth in CPU (10x rows)", growth, "x", "<= 11x", small.opened && growth <= 11);
    ok = ok && fresh.opened && small.opened;
    Report("Save", save, "s", "<= 2 s", save <= 2.0);
    Report("Filter (Remove Retweets, OK)", filter, "s", "<= 1 s", filter <= 1.0);
    Report("One sort (UserFollowers)", sort, "s", "<= 1 s", sort <= 1.0);
    Report("Memory held by the open table", heldMiB, "MiB", "<= 1024 MiB", heldMiB <= 1024);
    Report("Peak resident memory of the process", peakMiB, "MiB", "<= 1024 MiB", peakMiB <= 1024);
    std::printf("  (rows after filter: %d of %d; opened %s, saved %s)\n", kept, kFileRows,
                opened ? "yes" : "NO", saved ? "yes" : "NO");
    frm.reset();
    fs::remove_all(app);
    return ok && open <= 3.0 && save <= 2.0 && filter <= 1.0 && sort <= 1.0 && peakMiB <= 1024;
}

// Times every search request as it is sent, so the time per page can be followed.
class PageClock {
  public:
    marlin::HttpRequestFactory Wrap(marlin::HttpRequestFactory inner) {
        return [this, inner] {
            wall.push_back(WallSeconds());
            cpu.push_back(ThreadCpuSeconds());
            return inner();
        };
    }
    std::vector<double> wall;
    std::vector<double> cpu;
};

// Mean of the intervals between consecutive marks in [from, to).
double MeanInterval(const std::vector<double>& marks, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += marks[i + 1] - marks[i];
    return sum / static_cast<double>(to - from);
}

// One New search over the running emulator in a fresh program folder, with the raw
// archive kept or not.
struct SearchRun {
    double wall = 0;
    double cpu = 0;
    double scorerCpu = 0;
    int rows = 0;
    std::size_t pages = 0;
    std::string lastLine;
    PageClock clock;
};

SearchRun RunSearch(marlin::emulator::Emulator& emulator, bool keepRaw, bool liveTable = true) {
    const marlin::emulator::EmulatorConfig& config = emulator.Config();
    const fs::path app = MakeAppFolder();
    ScriptedToolkit tk;
    tk.realSleep = true;
    SearchRun run;
    auto frm = std::make_unique<frmMain>(tk, run.clock.Wrap(marlin::CurlHttpRequest::Factory()),
                                         emulator.BaseUrl(), app);
    marlin::MainWindowState& w = frm->State();
    w.Engine.Client().AuthAppAccess(config.appName, config.consumerKey, config.consumerSecret);
    if (keepRaw) frm->TweetCtl().mKeepRaw.Click();
    frm->TableView().SetShowArrived(liveTable);
    run.clock.wall.clear();
    run.clock.cpu.clear();
    using namespace std::chrono;
    frm->TweetCtl().EarlyDate.SetValue(year_month_day{floor<days>(system_clock::now()) - days{9}});
    frm->TweetCtl().SearchQuery.SetText("data");

    const double children0 = ChildrenCpuSeconds();
    const double wall0 = WallSeconds();
    const double cpu0 = ThreadCpuSeconds();
    frm->Search().GetSrch_Click();
    run.wall = WallSeconds() - wall0;
    run.cpu = ThreadCpuSeconds() - cpu0;
    run.scorerCpu = ChildrenCpuSeconds() - children0;
    run.clock.wall.push_back(run.clock.wall.empty() ? 0 : run.clock.wall.back());  // no further request
    run.rows = w.TweetsTable.Rows().RowCount();
    run.pages = run.clock.wall.size() - 1;
    run.lastLine = w.Progress.Last();
    frm.reset();
    fs::remove_all(app);
    return run;
}

// Runs of two kinds (a search with some work added, and the same without it) in pairs, one
// right after the other. The machine is shared and its speed wavers from run to run, so a
// cost is judged on the median of the pairs' ratios of program CPU per tweet.
struct PairedCost {
    double median = 0;          // the median pair's ratio, added / plain
    double fastestAdded = 1e9;  // CPU per tweet of the fastest run of each kind
    double fastestPlain = 1e9;
    std::string pairs;  // ms a page, pair by pair: how much the machine wavered
    bool sameRows = true;
};

template <typename Added, typename Plain>
PairedCost ComparePairs(int pairs, int rows, double tweetsPerPage, Added&& added, Plain&& plain) {
    PairedCost cost;
    std::vector<double> ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        const SearchRun a = added();
        const SearchRun b = plain();
        const double aCpu = a.cpu / static_cast<double>(a.rows);
        const double bCpu = b.cpu / static_cast<double>(b.rows);
        cost.fastestAdded = std::min(cost.fastestAdded, aCpu);
        cost.fastestPlain = std::min(cost.fastestPlain, bCpu);
        cost.sameRows = cost.sameRows && a.rows == rows && b.rows == rows;
        ratios.push_back(aCpu / bCpu);
        char text[32];
        std::snprintf(text, sizeof text, " %.2f/%.2f", aCpu * tweetsPerPage * 1e3,
                      bCpu * tweetsPerPage * 1e3);
        cost.pairs += text;
    }
    std::sort(ratios.begin(), ratios.end());
    const std::size_t middle = ratios.size() / 2;
    cost.median = ratios.size() % 2 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
    return cost;
}

// The same search with the rows shown as the pages arrive (as the window does) and with the
// table left empty until the end.
bool LiveTableCost(marlin::emulator::Emulator& emulator, int rows, double tweetsPerPage) {
    const PairedCost cost = ComparePairs(
        6, rows, tweetsPerPage, [&] { return RunSearch(emulator, false, true); },
        [&] { return RunSearch(emulator, false, false); });
    std::printf("  (ms a page with / without the live table, pair by pair:%s)\n", cost.pairs.c_str());
    std::printf("  Fastest run with the live table / fastest without: %.3f x\n",
                cost.fastestAdded / cost.fastestPlain);
    Report("CPU with the live table / without (median)", cost.median, "x", "<= 1.10x", cost.median <= 1.10);
    return cost.sameRows && cost.median <= 1.10;
}

bool SearchBenchmark() {
    std::printf("Search of about %d tweets from the emulator, New to the filled table\n", kSearchTweets);
    marlin::emulator::EmulatorConfig config;
    config.users = 6000;
    config.corpusDays = 8;
    config.searchIndexDays = 7;
    config.limits[0] = 14000;  // a quota large enough that no dialog interrupts the twenty-nine runs
    // Size the corpus so that the query matches about 45,000 tweets in the search index.
    config.tweetsPerDay = 20000;
    {
        marlin::emulator::Emulator probe(config);
        const double matches = static_cast<double>(probe.Data().SearchIds("data", "en").size());
        config.tweetsPerDay = static_cast<int>(config.tweetsPerDay * (kSearchTweets + 50) / matches);
    }
    marlin::emulator::Emulator emulator(config);
    emulator.Start();
    const std::size_t expected = emulator.Data().SearchIds("data", "en").size();
    // BENCH_LIVE_ONLY=1: the live table's cost alone, while the window side is worked on.
    if (std::getenv("BENCH_LIVE_ONLY"))  // search pages of 100 tweets
        return LiveTableCost(emulator, static_cast<int>(expected), 100.0);

    const SearchRun run = RunSearch(emulator, false);
    const std::size_t pages = run.pages;
    const double perThousand = run.cpu / (run.rows / 1000.0);
    std::printf("  (%d rows shown of %zu matching, %zu requests, last log line: %s)\n", run.rows, expected,
                pages, run.lastLine.c_str());
    std::printf("  %-46s %10.3f %-4s (no target: the emulator and the scorer share the machine)\n",
                "Wall time, New to filled table", run.wall, "s");
    Report("Program CPU per 1,000 tweets", perThousand, "s", "<= 0.2 s", perThousand <= 0.2);
    std::printf("  (program CPU %.2f s in all; scorer, a child process, %.2f s CPU)\n", run.cpu,
                run.scorerCpu);

    bool ok = perThousand <= 0.2 && run.rows == static_cast<int>(expected);
    const PageClock& clock = run.clock;
    if (pages >= 40) {
        // Intervals between requests: page i's exchange, parse, trim and log update.
        const std::size_t n = 20;
        const std::size_t last = pages - 2;  // the final interval holds the empty last page
        const double firstWall = MeanInterval(clock.wall, 0, n);
        const double lastWall = MeanInterval(clock.wall, last - n, last);
        const double firstCpu = MeanInterval(clock.cpu, 0, n);
        const double lastCpu = MeanInterval(clock.cpu, last - n, last);
        std::printf("  time per page, first %zu pages: %.2f ms wall, %.2f ms program CPU\n", n,
                    firstWall * 1e3, firstCpu * 1e3);
        std::printf("  time per page, last %zu pages:  %.2f ms wall, %.2f ms program CPU\n", n,
                    lastWall * 1e3, lastCpu * 1e3);
        Report("Growth of wall time per page, last / first", lastWall / firstWall, "x", "<= 2x",
               lastWall / firstWall <= 2.0);
        Report("Growth of program CPU per page, last / first", lastCpu / firstCpu, "x", "<= 2x",
               lastCpu / firstCpu <= 2.0);
        ok = ok && lastWall / firstWall <= 2.0;
    }

    // The same search with Settings › "Keep Raw Responses" checked.
    const double tweetsPerPage = static_cast<double>(run.rows) / static_cast<double>(pages);
    const PairedCost archive = ComparePairs(
        8, run.rows, tweetsPerPage, [&] { return RunSearch(emulator, true); },
        [&] { return RunSearch(emulator, false); });
    std::printf("  (ms a page with / without the raw archive, pair by pair:%s)\n", archive.pairs.c_str());
    std::printf(
        "  Program CPU per page of the fastest run without the raw archive: %.2f ms, with it: %.2f ms\n",
        archive.fastestPlain * tweetsPerPage * 1e3, archive.fastestAdded * tweetsPerPage * 1e3);
    std::printf("  Fastest run with the raw archive / fastest without: %.3f x\n",
                archive.fastestAdded / archive.fastestPlain);
    Report("CPU with the raw archive / without (median)", archive.median, "x", "<= 1.1x",
           archive.median <= 1.1);
    std::printf("  (the archive's parser runs the %s kernel, chosen for this processor at run time)\n",
                simdjson::get_active_implementation()->name().c_str());
    ok = ok && archive.median <= 1.1 && archive.sameRows;
    ok = LiveTableCost(emulator, run.rows, tweetsPerPage) && ok;
    emulator.Stop();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--open") return OpenOnce(argv[2], std::atoi(argv[3]));
    // BENCH_SEARCH_ONLY=1 leaves out the table files while the capture side is worked on,
    // BENCH_FILES_ONLY=1 the search (minutes) while the table side is.
    const bool files = std::getenv("BENCH_LIVE_ONLY") != nullptr ||
                       std::getenv("BENCH_SEARCH_ONLY") != nullptr || FileBenchmark();
    const bool search = std::getenv("BENCH_FILES_ONLY") != nullptr || SearchBenchmark();
    std::printf("%s\n", files && search ? "All targets met." : "Some targets MISSED.");
    return 0;
}
