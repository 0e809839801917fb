// zelvo-replay: runs the real core on the scripted back-end in the current directory. It starts
// as the program starts (settings, then window creation), reads one event a line from standard
// input and prints every effect as it happens, one a line, until the quit or the end of input.
// A line it cannot read stops it with exit code 2 and a note on standard error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/scripted/scripted_platform.h"
#include "app/scripted/state_report.h"
#include "drill/controller.h"
#include "settings/settings_file.h"
#include "view/card_view.h"

namespace {

using Words = std::vector<std::string>;

void printLine(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

bool parseNumber(const std::string& word, long long low, long long high, long long* value)
{
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n < low || n > high) return false;
    *value = n;
    return true;
}

// One event and the number of words after its name (-1: any number, at least one).
struct Event {
    const char* name;
    int arguments;
    long long low, high;
    void (*run)(const std::vector<long long>& values);
};

void runDraws(const std::vector<long long>& v)
{
    std::vector<uint32_t> draws(v.begin(), v.end());
    scripted::queueDraws(draws);
}
void runKey(const std::vector<long long>& v) { onKey(static_cast<uint32_t>(v[0])); }
void runLeft(const std::vector<long long>& v) { onLeftClick(static_cast<uint32_t>(v[0])); }
void runRight(const std::vector<long long>& v) { onRightClick(static_cast<uint32_t>(v[0])); }
void runWheel(const std::vector<long long>& v)
{
    uint32_t delta = static_cast<uint16_t>(static_cast<int16_t>(v[0]));
    onWheel(delta << 16);
}
void runTick(const std::vector<long long>&) { onTimerTick(); }
void runSelect(const std::vector<long long>& v) { scripted::selectOnList(static_cast<int>(v[0])); }
void runClose(const std::vector<long long>&) { scripted::closeByUser(); }
void runCloseInBox(const std::vector<long long>&) { scripted::closeDuringNextBox(); }
void runPaint(const std::vector<long long>&) { paintCardView(); }
void runState(const std::vector<long long>&)
{
    printLine(scripted::stateLine());
    printLine(scripted::prioritiesLine());
}

constexpr long long MaxWord = 4294967295LL;

const Event events[] = {
    {"draws", -1, 0, MaxWord, runDraws},   {"key", 1, 0, MaxWord, runKey},
    {"left", 1, 0, MaxWord, runLeft},      {"right", 1, 0, MaxWord, runRight},
    {"wheel", 1, -32768, 32767, runWheel}, {"tick", 0, 0, 0, runTick},
    {"select", 1, -1000000, 1000000, runSelect}, {"close", 0, 0, 0, runClose},
    {"paint", 0, 0, 0, runPaint},          {"state", 0, 0, 0, runState},
    {"close-in-box", 0, 0, 0, runCloseInBox},
};

Words split(const std::string& line)
{
    Words words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Runs one event line; false with a note in `problem` when the line is no event.
bool runLine(const Words& words, std::string* problem)
{
    for (const Event& e : events) {
        if (words[0] != e.name) continue;
        int given = static_cast<int>(words.size()) - 1;
        if (e.arguments >= 0 ? given != e.arguments : given < 1) {
            *problem = "wrong number of values for " + words[0];
            return false;
        }
        std::vector<long long> values;
        for (size_t i = 1; i < words.size(); ++i) {
            long long n = 0;
            if (!parseNumber(words[i], e.low, e.high, &n)) {
                *problem = "bad value \"" + words[i] + "\" for " + words[0];
                return false;
            }
            values.push_back(n);
        }
        e.run(values);
        return true;
    }
    *problem = "unknown event \"" + words[0] + "\"";
    return false;
}

}  // namespace

int main()
{
    scripted::reset();
    scripted::effectSink = printLine;
    loadSettings();
    onCreate();
    std::string line;
    for (int number = 1; !scripted::quitPosted() && std::getline(std::cin, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Words words = split(line);
        if (words.empty() || words[0][0] == '#') continue;
        std::string problem;
        if (!runLine(words, &problem)) {
            std::fflush(stdout);
            std::fprintf(stderr, "zelvo-replay: line %d: %s\n", number, problem.c_str());
            return 2;
        }
    }
    std::fflush(stdout);
    return 0;
}
