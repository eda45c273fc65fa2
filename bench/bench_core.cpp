// Times the JSON scan and TweetSet::SetData on pages built from the recorded
// responses: a 100-tweet search page, a 200-tweet timeline page, and pages ten times
// larger of each kind (to show the cost grows in step with the text). Then measures the
// peak memory SetData takes on 30 MB pages of small objects.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/json_deserializer.h"
#include "core/tweet_set.h"
#include "platform/testing/scripted_toolkit.h"

// Every heap block of the program goes through these, so the memory a piece of work takes
// is the rise of the bytes in use while it runs. A block counts with malloc's own header.
namespace {
std::size_t g_heapInUse = 0;
std::size_t g_heapPeak = 0;

std::size_t BlockBytes(void* block) {
    return malloc_usable_size(block) + sizeof(std::size_t);
}
}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    g_heapInUse += BlockBytes(block);
    g_heapPeak = std::max(g_heapPeak, g_heapInUse);
    return block;
}

void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    g_heapInUse -= BlockBytes(block);
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

namespace {

// Processor time of this thread: the machine is shared, and wall time would measure
// the other programs running beside the benchmark as well.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(MARLIN_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The texts of the tweets of a recorded page (without their braces).
std::vector<std::string> TweetTexts(const std::string& page, bool search) {
    marlin::testing::ScriptedToolkit toolkit;
    marlin::JSONDeserializer reader(toolkit.Yielder());
    reader.Read(page, false);
    const int tweetLevel = search ? 2 : 1;
    std::vector<std::string> tweets;
    for (int k = 1; k <= reader.ObjectCount(); ++k) {
        if (reader.ObjectLevel(k) == tweetLevel && (!search || reader.ObjectName(k) == "statuses")) {
            tweets.push_back(reader.ObjectText(k));
        }
    }
    return tweets;
}

// Gives a tweet text a new id (its leading "id" and "id_str").
std::string WithId(std::string tweet, const std::string& id) {
    const std::size_t idAt = tweet.find("\"id\":");
    if (idAt != std::string::npos) {
        const std::size_t end = tweet.find(',', idAt);
        tweet.replace(idAt + 5, end - idAt - 5, id);
    }
    const std::size_t strAt = tweet.find("\"id_str\":\"");
    if (strAt != std::string::npos) {
        const std::size_t end = tweet.find('"', strAt + 10);
        tweet.replace(strAt + 10, end - strAt - 10, id);
    }
    return tweet;
}

std::string BuildPage(const std::vector<std::string>& tweets, int count, bool search) {
    std::string page = search ? "{\"statuses\":[" : "[";
    long long id = 1500000000000000000LL;
    for (int i = 0; i < count; ++i) {
        if (i > 0) page += ',';
        page += '{' + WithId(tweets[i % tweets.size()], std::to_string(id - i)) + '}';
    }
    page += ']';
    if (search) {
        page +=
            ",\"search_metadata\":{\"completed_in\":0.057,\"max_id\":0,\"max_id_str\":\"0\",\"query\":\"q\","
            "\"count\":" +
            std::to_string(count) + "}}";
    }
    return page;
}

// Pushes the page out of the processor caches, so that every run, on a small page or a
// large one, starts as a page fresh from the network would.
void EvictCaches() {
    static std::vector<char> scratch(64 << 20);
    for (std::size_t i = 0; i < scratch.size(); i += 64) scratch[i] = static_cast<char>(scratch[i] + 1);
}

// Median of several runs, in seconds.
template <typename Work>
double Time(Work work, int runs) {
    std::vector<double> seconds;
    for (int r = 0; r < runs; ++r) {
        EvictCaches();
        const double start = CpuSeconds();
        work();
        seconds.push_back(CpuSeconds() - start);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

struct Figures {
    double bytes;
    double readMBs;
    double fullReadMBs;  // the scan plus the own text of every object
    double setDataMs;
};

Figures Measure(const std::string& page, bool search, int runs) {
    marlin::testing::ScriptedToolkit toolkit;
    const double read = Time(
        [&] {
            marlin::JSONDeserializer reader(toolkit.Yielder());
            reader.Read(page, search);
        },
        runs);
    // Own texts are cut out when first searched; this shows the cost of all of them.
    const double fullRead = Time(
        [&] {
            marlin::JSONDeserializer reader(toolkit.Yielder());
            reader.Read(page, search);
            for (int k = 1; k <= reader.ObjectCount(); ++k) reader.OwnText(k);
        },
        runs);
    marlin::TweetSet tweets(toolkit.Yielder());
    const double setData = Time([&] { tweets.SetData(page, false, search); }, runs);
    return {static_cast<double>(page.size()), page.size() / read / 1e6, page.size() / fullRead / 1e6,
            setData * 1e3};
}

bool Report(const char* kind, int tweets, const std::string& page, const std::string& bigPage, bool search) {
    const Figures one = Measure(page, search, 21);
    const Figures ten = Measure(bigPage, search, 5);
    const double growth = ten.setDataMs / one.setDataMs;
    for (const auto& [count, f] : {std::pair{tweets, one}, std::pair{tweets * 10, ten}}) {
        std::printf(
            "%s page, %d tweets: %.0f bytes, Read %.0f MB/s (target >= 100; with every own text %.0f MB/s), "
            "SetData %.2f ms\n",
            kind, count, f.bytes, f.readMBs, f.fullReadMBs, f.setDataMs);
    }
    std::printf("%s page: 10x the text costs %.1fx the time (target <= 11x)\n\n", kind, growth);
    return one.fullReadMBs >= 100 && ten.fullReadMBs >= 100 && growth <= 11;
}

// The most heap the work holds at once beyond what was in use before it.
template <typename Work>
double PeakBytes(Work work) {
    const std::size_t before = g_heapInUse;
    g_heapPeak = before;
    work();
    return static_cast<double>(g_heapPeak - before);
}

// Runs of each side on a recorded page, the fastest counting. A page takes our side a tenth
// of a millisecond or less, so a hundred runs in a row can all fall in one busy moment of
// the other programs on the machine: ours run in rounds spread over a second.
constexpr int kRecordedPageRuns = 1001;
constexpr int kRunsPerRound = 100;

// The least processor time of CPython's json.loads on the fixture over many runs, in ms: the peer the
// page processing is held to, measured in the same run on the same text.
double JsonLoadsMs(const std::string& name) {
    const std::string command =
        "python3 -c \"import json,sys,time\n"
        "t=open(sys.argv[1],'rb').read().decode()\n"
        "r=[]\n"
        "for i in range(" +
        std::to_string(kRecordedPageRuns) +
        "):\n"
        "  s=time.process_time(); json.loads(t); r.append(time.process_time()-s)\n"
        "print(min(r)*1e3)\" '" +
        std::string(MARLIN_FIXTURES_DIR) + "/" + name + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    double ms = 0;
    if (std::fscanf(pipe, "%lf", &ms) != 1) ms = 0;
    pclose(pipe);
    return ms;
}

// SetData of each recorded page beside json.loads of it: the fastest of many runs each, as
// the machine is shared and slower runs measure the other programs; neither side empties
// the caches.
bool ReportRecordedPages() {
    marlin::testing::ScriptedToolkit toolkit;
    bool met = true;
    for (const auto& [name, search, target] :
         {std::tuple{"search_tweets_page.json", true, 0.2}, std::tuple{"user_timeline_page.json", false, 0.2},
          std::tuple{"home_timeline_page_geo_2012.json", false, 0.2}}) {
        const std::string page = ReadFixture(name);
        marlin::TweetSet tweets(toolkit.Yielder());
        std::vector<double> seconds;
        for (int r = 0; r < kRecordedPageRuns; ++r) {
            if (r % kRunsPerRound == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const double start = CpuSeconds();
            tweets.SetData(page, false, search);
            seconds.push_back(CpuSeconds() - start);
        }
        std::sort(seconds.begin(), seconds.end());
        const double ours = seconds.front() * 1e3;
        const double peer = JsonLoadsMs(name);
        const double ratio = peer > 0 ? ours / peer : 0;
        std::printf("%s (%zu bytes): SetData %.3f ms, json.loads %.3f ms = %.2fx (target <= %.2fx)\n", name,
                    page.size(), ours, peer, ratio, target);
        met = met && peer > 0 && ratio <= target;
    }
    std::printf("\n");
    return met;
}

// Ten tweets whose texts hold every "\uXXXX" code: the escapes are cleaned in one pass.
bool ReportEveryEscape() {
    std::string text;
    char code[8];
    for (unsigned v = 0; v <= 0xFFFF; ++v) {
        std::snprintf(code, sizeof code, "\\u%04x", v);
        text += code;
    }
    std::string page = "[";
    for (int i = 0; i < 10; ++i) {
        if (i > 0) page += ',';
        page +=
            "{\"id_str\":\"" + std::to_string(100 + i) + "\",\"text\":\"" + text + "\",\"retweet_count\":0}";
    }
    page += ']';
    marlin::testing::ScriptedToolkit toolkit;
    marlin::TweetSet tweets(toolkit.Yielder());
    const double seconds = Time([&] { tweets.SetData(page, false, false); }, 3);
    std::printf("SetData of 10 tweets holding every \\u code (%.1f MB): %.3f s (target <= 0.2 s)\n\n",
                page.size() / 1e6, seconds);
    return seconds <= 0.2;
}

// Pages of about 30 MB of small objects, ten million empty objects: inside one tweet of
// a search page (the reader's own cost), and as the tweets of a timeline page.
bool ReportMemory() {
    constexpr int kObjects = 10'000'000;
    std::string objects;
    objects.reserve(3 * kObjects);
    for (int i = 0; i < kObjects; ++i) objects += i == 0 ? "{}" : ",{}";
    const std::string nested = "{\"statuses\":[{\"text\":\"x\",\"entities\":{\"urls\":[" + objects +
                               "]}}],\"search_metadata\":{\"count\":1}}";
    const std::string flat = "[" + objects + "]";
    objects = std::string();

    marlin::testing::ScriptedToolkit toolkit;
    bool met = true;
    for (const auto& [kind, page, search] :
         {std::tuple{"objects nested in one tweet", &nested, true},
          std::tuple{"objects as the tweets of a timeline page", &flat, false}}) {
        const double peak = PeakBytes([&] {
            marlin::TweetSet tweets(toolkit.Yielder());
            tweets.SetData(*page, false, search);
        });
        const double ratio = peak / static_cast<double>(page->size());
        std::printf("SetData memory, %s: page %.1f MB, peak %.1f MB = %.1fx the page (target <= 20x)\n", kind,
                    page->size() / 1e6, peak / 1e6, ratio);
        met = met && ratio <= 20;
    }
    return met;
}

}  // namespace

int main() {
    std::printf(
        "Processor time per run: the recorded pages the fastest of many runs, the built pages the\n"
        "median with caches emptied before each run.\n\n");
    const auto searchTweets = TweetTexts(ReadFixture("search_tweets_page.json"), true);
    const auto timelineTweets = TweetTexts(ReadFixture("user_timeline_page.json"), false);
    if (searchTweets.empty() || timelineTweets.empty()) {
        std::fprintf(stderr, "recorded pages not found under %s\n", MARLIN_FIXTURES_DIR);
        return 1;
    }
    if (std::getenv("BENCH_PAGES_ONLY") != nullptr) return ReportRecordedPages() ? 0 : 1;
    bool met = ReportRecordedPages();
    met = ReportEveryEscape() && met;
    met = Report("search", 100, BuildPage(searchTweets, 100, true), BuildPage(searchTweets, 1000, true),
                 true) &&
          met;
    met = Report("timeline", 200, BuildPage(timelineTweets, 200, false),
                 BuildPage(timelineTweets, 2000, false), false) &&
          met;

    // The one absolute time target: a 100-tweet search page within 10 ms.
    const Figures search = Measure(BuildPage(searchTweets, 100, true), true, 21);
    std::printf("SetData of a 100-tweet search page: %.2f ms (target <= 10 ms)\n", search.setDataMs);
    met = met && search.setDataMs <= 10;
    std::printf("\n");
    met = ReportMemory() && met;
    std::printf("%s\n", met ? "all targets met" : "TARGETS MISSED");
    return met ? 0 : 1;
}
