// Deck load and save beside the plain file operations on the same bytes, in the same run:
// the load (read, cut into cards, priorities) against open + read + close of the deck file, and
// the save (format, atomic replacement) against a plain temporary file, write, fsync, rename.
// The deck needs 499 reads, the most a loadable deck can need; a sweep of Japanese decks in CP932
// and UTF-8 goes from one card to the most that load. The folder is a fresh one under
// $ZELVO_BENCH_DIR (default /tmp), so the flushes cost what they cost on that file system.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/scripted/scripted_platform.h"
#include "common/shared.h"
#include "deck/deck_encoding.h"
#include "deck/deck_file.h"
#include "drill/deck_load.h"
#include "deck/deck_stream.h"

namespace {

constexpr int CardsInDeck = 124;

// 124 cards of four lines, two of them with a question on two lines: 498 lines and the final
// read that finds nothing.
std::string benchDeck()
{
    std::string deck;
    for (int c = 0; c < CardsInDeck; ++c) {
        std::string word = "word" + std::to_string(c);
        deck += word + "\r\n";
        if (c < 2) deck += "A question that runs on\r\n";
        deck += "Do you know how to use " + word + " in a sentence like this one?\r\n";
        deck += "The answer to card " + std::to_string(c) + " is a short translation.\r\n";
        for (int m = 0; m < 10; ++m) deck += (c + m) % 3 ? "\x81\x9b" : "\x81\x7e";
        deck += "\r\n";
    }
    return deck;
}

const std::string& deckBytes()
{
    static const std::string bytes = benchDeck();
    return bytes;
}

// Creates the folder, enters it and writes the deck once for the whole run.
void enterBenchFolder()
{
    static bool done = false;
    if (done) return;
    done = true;
    const char* base = std::getenv("ZELVO_BENCH_DIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/zelvo-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) std::abort();
    FILE* file = std::fopen("deck.txt", "wb");
    if (!file || std::fwrite(deckBytes().data(), 1, deckBytes().size(), file) != deckBytes().size())
        std::abort();
    std::fclose(file);
}

void startLoad()
{
    std::snprintf(deckFileName, sizeof deckFileName, "deck.txt");
    drillState = FileChosen;
}

void BM_DeckLoad(benchmark::State& state)
{
    enterBenchFolder();
    resetProgramState();
    scripted::reset();
    for (auto _ : state) {
        startLoad();
        benchmark::DoNotOptimize(loadDeck(13));
    }
    // The deck must be what it claims to be, or the figure means nothing.
    if (lineCount != 499 || cardCount != CardsInDeck || !scripted::boxes().empty())
        state.SkipWithError("the bench deck did not load cleanly");
}

// The file layer alone: the whole-file read and the reads into the slots, without cutting
// them into cards.
void BM_DeckReadSlots(benchmark::State& state)
{
    enterBenchFolder();
    static DeckFile file;
    DeckStream stream;
    for (auto _ : state) {
        PlatformFile f = platformOpenRead("deck.txt");
        if (f == NoFile) state.SkipWithError("open failed");
        deckFileRead(&file, f);
        platformCloseRead(f);
        int length = 0;
        const char* text = deckFileLines(&file, &length);
        deckStreamStart(&stream, text, length);
        int slots = 0;
        while (!stream.atEnd && slots < LineSlotCount) deckStreamReadLine(&stream, lineTable[slots++]);
        benchmark::DoNotOptimize(slots);
    }
}

// The clean-up of stale temporary files that each load runs first: a look at the link, then
// the deck's folder listed once.
void BM_StaleTempScan(benchmark::State& state)
{
    enterBenchFolder();
    for (auto _ : state) platformClearStaleTempFiles("deck.txt");
}

void BM_PlainRead(benchmark::State& state)
{
    enterBenchFolder();
    static char buffer[1 << 16];
    for (auto _ : state) {
        int fd = open("deck.txt", O_RDONLY);
        ssize_t total = 0;
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) total += n;
        close(fd);
        benchmark::DoNotOptimize(total);
    }
}

// The plain read and then one scan for each line's LF, with nothing stored: the least that any
// reading line by line adds to the plain read.
void BM_PlainReadLineScan(benchmark::State& state)
{
    enterBenchFolder();
    static char buffer[1 << 16];
    for (auto _ : state) {
        int fd = open("deck.txt", O_RDONLY);
        ssize_t total = 0;
        for (ssize_t n; (n = read(fd, buffer + total, sizeof buffer - total)) > 0;) total += n;
        close(fd);
        int lines = 0;
        for (const char* p = buffer; p < buffer + total; ++lines) {
            const void* lf = std::memchr(p, '\n', static_cast<size_t>(buffer + total - p));
            p = lf ? static_cast<const char*>(lf) + 1 : buffer + total;
        }
        benchmark::DoNotOptimize(lines);
    }
}

// The save of the loaded deck: with state.range(0) unset the deck is saved as it was read,
// which writes nothing; with it set, the first mark of the first card changes between ○ and ×
// before each save, so that every save replaces the file.
void BM_DeckSave(benchmark::State& state)
{
    enterBenchFolder();
    resetProgramState();
    scripted::reset();
    startLoad();
    if (loadDeck(13) != LoadDone) state.SkipWithError("the bench deck did not load");
    drillState = Question;
    char* mark = lineTable[cardTable[0].historyLine];
    bool changeMark = state.range(0) != 0;
    for (auto _ : state) {
        if (changeMark) mark[1] = mark[1] == '\x7e' ? '\x9b' : '\x7e';
        saveDeck();
    }
    if (!scripted::boxes().empty()) state.SkipWithError("a save failed");
}

// The plain atomic write; with state.range(0) set, also the flush of the folder after the
// rename, which the save does so that the rename itself survives a crash.
void BM_PlainAtomicWrite(benchmark::State& state)
{
    enterBenchFolder();
    const std::string& bytes = deckBytes();
    bool flushFolder = state.range(0) != 0;
    for (auto _ : state) {
        int fd = open("plain.tmp", O_WRONLY | O_CREAT | O_EXCL, 0644);
        bool ok = fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                  fsync(fd) == 0;
        close(fd);
        if (!ok || rename("plain.tmp", "plain.txt") != 0) state.SkipWithError("plain write failed");
        if (flushFolder) {
            int folder = open(".", O_RDONLY | O_DIRECTORY);
            fsync(folder);
            close(folder);
        }
    }
}

// The sweep: Japanese decks from the smallest to the largest that loads (124 cards, two of them
// with a question on two lines: 499 reads), each in CP932 (through the program's own table) and
// in UTF-8, loaded beside a plain read of the very same file.
std::string japaneseDeck(int cards, bool utf8)
{
    std::string text;
    for (int c = 0; c < cards; ++c) {
        text += "\xE5\x8D\x98\xE8\xAA\x9E" + std::to_string(c) + "\r\n";  // 単語N
        if (c < 2) text += "\xE4\xBA\x8C\xE8\xA1\x8C\xE3\x81\xAE\xE5\x95\x8F\xE3\x81\x84\r\n";  // 二行の問い
        text += "\xE3\x81\x93\xE3\x81\xAE\xE5\x8D\x98\xE8\xAA\x9E\xE3\x82\x92"
                "\xE4\xBD\xBF\xE3\x81\x86\xE6\x96\x87\xE3\x82\x92\xE6\x9B\xB8\xE3\x81\x8F?\r\n";
        text += "Write a sentence with word " + std::to_string(c) + ".\r\n";
        for (int m = 0; m < 10; ++m) text += (c + m) % 3 ? "\xE2\x97\x8B" : "\xC3\x97";  // ○ ×
        text += "\r\n";
    }
    if (utf8) return text;
    std::string cp932(text.size() + 2, '\0');
    Utf8ToCp932 conv;
    utf8ToCp932Start(&conv, false);
    size_t used = 0;
    cp932.resize(utf8ToCp932(&conv, text.data(), text.size(), &used, &cp932[0], cp932.size()));
    if (conv.error.status != ConvertOk || used != text.size()) std::abort();
    return cp932;
}

// Reads a deck of the sweep needs: four for each card, two more for the two-line questions, and
// the last read that finds nothing.
int sweepReads(int cards) { return 4 * cards + (cards < 2 ? cards : 2) + 1; }

// Writes the deck of the arguments (0 CP932, 1 UTF-8; the cards) once; returns its name.
std::string sweepDeckFile(const benchmark::State& state)
{
    enterBenchFolder();
    bool utf8 = state.range(0) != 0;
    int cards = static_cast<int>(state.range(1));
    std::string name = std::string(utf8 ? "ja-utf8-" : "ja-cp932-") + std::to_string(cards) + ".txt";
    if (access(name.c_str(), F_OK) == 0) return name;
    std::string bytes = japaneseDeck(cards, utf8);
    FILE* file = std::fopen(name.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
    std::fclose(file);
    return name;
}

void BM_DeckLoadSweep(benchmark::State& state)
{
    std::string name = sweepDeckFile(state);
    resetProgramState();
    scripted::reset();
    for (auto _ : state) {
        std::snprintf(deckFileName, sizeof deckFileName, "%s", name.c_str());
        drillState = FileChosen;
        benchmark::DoNotOptimize(loadDeck(13));
    }
    int cards = static_cast<int>(state.range(1));
    if (cardCount != cards || lineCount != sweepReads(cards) || !scripted::boxes().empty())
        state.SkipWithError("the sweep deck did not load cleanly");
}

void BM_PlainReadSweep(benchmark::State& state)
{
    std::string name = sweepDeckFile(state);
    static char buffer[1 << 16];
    for (auto _ : state) {
        int fd = open(name.c_str(), O_RDONLY);
        ssize_t total = 0;
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) total += n;
        close(fd);
        benchmark::DoNotOptimize(total);
    }
}

}  // namespace

BENCHMARK(BM_DeckLoad);
BENCHMARK(BM_DeckReadSlots);
BENCHMARK(BM_StaleTempScan);
BENCHMARK(BM_PlainRead);
BENCHMARK(BM_PlainReadLineScan);
BENCHMARK(BM_DeckSave)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainAtomicWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// Arguments: 0 CP932, 1 UTF-8; the number of cards (124 is the most a deck that loads holds).
BENCHMARK(BM_DeckLoadSweep)->ArgsProduct({{0, 1}, {1, 10, 30, 60, 100, 124}});
BENCHMARK(BM_PlainReadSweep)->ArgsProduct({{0, 1}, {1, 10, 30, 60, 100, 124}});
