// The cost of the drill as a user meets it: one whole lesson replayed event by event on the
// scripted back-end (choose, load, eleven answers, the save and the chooser again), and reading
// a complete settings file at start. Run in a temporary folder with real files, under
// $ZELVO_BENCH_DIR (default /tmp), so the same run on a disk and on tmpfs shows what the disk
// costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/scripted/scripted_platform.h"
#include "common/shared.h"
#include "drill/controller.h"
#include "settings/settings_file.h"

namespace {

const char* const FullSettings =
    "[PrivateProfile]\nFileNumber=0\nWait=30000\nWaitAuto=2000\nResultLength=10\nFontSize=20\n"
    "[Font]\nred=255\ngreen=255\nblue=255\n[Background]\nred=128\ngreen=128\nblue=128\n"
    "[Highlight]\nred=255\ngreen=0\nblue=0\n[Background2]\nred=1\ngreen=2\nblue=3\n"
    "[Background3]\nred=4\ngreen=5\nblue=6\n";

// A fresh folder as the current directory for the life of one benchmark.
struct TemporaryFolder {
    std::filesystem::path path;
    char previous[4096] = "";
    TemporaryFolder()
    {
        const char* base = std::getenv("ZELVO_BENCH_DIR");
        std::string pattern = std::string(base ? base : "/tmp") + "/zelvo-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
        if (!getcwd(previous, sizeof previous) || chdir(path.c_str()) != 0) std::abort();
    }
    ~TemporaryFolder()
    {
        if (chdir(previous) != 0) std::abort();
        std::filesystem::remove_all(path);
    }
};

void writeFile(const char* name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

// Thirty cards, each with a history of a few marks, so the load computes real priorities.
std::string thirtyCardDeck()
{
    std::string deck;
    for (int i = 0; i < 30; ++i)
        deck += "word" + std::to_string(i) + "\nA sentence with word" + std::to_string(i) +
                " in it.\nIts meaning.\n\x81\x9b\x81\x7e\x81\x9b\n";
    return deck;
}

void BM_WholeLesson(benchmark::State& state)
{
    TemporaryFolder folder;
    writeFile("ini.ini", FullSettings);
    writeFile("deck.txt", thirtyCardDeck());
    resetProgramState();
    scripted::reset();
    loadSettings();
    onCreate();
    int64_t events = 0;
    for (auto _ : state) {
        onKey(90);  // Z chooses, so the lesson ends back in the chooser
        onKey(90);  // loads
        events += 2;
        while (drillState == Question || drillState == Answer) {
            onKey(90);
            ++events;
        }
        scripted::effects().clear();
        scripted::boxes().clear();
    }
    state.counters["events"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeLesson)->Unit(benchmark::kMicrosecond);

void BM_LoadSettingsFullFile(benchmark::State& state)
{
    TemporaryFolder folder;
    writeFile("ini.ini", FullSettings);
    resetProgramState();
    scripted::reset();
    for (auto _ : state) {
        loadSettings();
        benchmark::DoNotOptimize(settings.background3Color);
    }
    scripted::effects().clear();
}
BENCHMARK(BM_LoadSettingsFullFile)->Unit(benchmark::kMicrosecond);

}  // namespace
