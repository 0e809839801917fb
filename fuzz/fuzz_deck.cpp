// Fuzz target for the deck: the input bytes become a deck file, which is loaded (the first byte
// picks the history length and whether the load clears histories), checked line by line, given
// marks, and saved. Program state and the scripted back-end start afresh for every input.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/scripted/scripted_platform.h"
#include "common/messages.h"
#include "common/shared.h"
#include "deck/deck_file.h"
#include "drill/deck_load.h"
#include "deck/deck_format.h"
#include "schedule/history_marks.h"

namespace {

// Aborts, so libFuzzer reports the input, when a property of a loaded deck does not hold.
void require(bool property)
{
    if (!property) std::abort();
}

char folder[64];
int startFolder = -1;  // libFuzzer's own paths are relative to it

void removeFolder() { rmdir(folder); }

void writeDeck(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen("deck.txt", "wb");
    require(file != nullptr);
    require(size == 0 || std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
}

void exerciseLoadedDeck()
{
    require(lineCount >= 1 && lineCount < LineSlotCount && cardCount <= 124);
    for (int i = 0; i < lineCount; ++i) {
        require(std::strlen(lineTable[i]) <= ReadChunkBytes + 2);
        char ending[3] = "";
        lineEndingOf(lineTable[i], std::strlen(lineTable[i]), ending);
        isSentenceEnd(lineTable[i]);
        isHistoryLine(lineTable[i]);
    }
    for (int c = 0; c < cardCount; ++c) {
        const CardEntry& card = cardTable[c];
        require(card.firstLine + 3 <= card.historyLine && card.historyLine < lineCount);
        require(card.priority >= 0 && card.priority <= 100);
        computePriority(lineTable[card.historyLine]);
        recordMark(lineTable[card.historyLine], c % 2 ? MarkWrong : MarkCorrect);
    }
    drillState = Question;
    saveDeck();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A folder of its own; tmpfs where there is one, so that every save's flush is cheap.
    std::snprintf(folder, sizeof folder, "/dev/shm/zelvo-fuzz-XXXXXX");
    if (mkdtemp(folder) == nullptr) {
        std::snprintf(folder, sizeof folder, "/tmp/zelvo-fuzz-XXXXXX");
        if (mkdtemp(folder) == nullptr) std::abort();
    }
    startFolder = open(".", O_RDONLY | O_DIRECTORY);
    if (startFolder < 0) std::abort();
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The core works in the current directory: the fuzzer's folder while an input runs.
    if (chdir(folder) != 0) std::abort();
    resetProgramState();
    scripted::reset();
    uint8_t control = size > 0 ? data[0] : 0;
    setResultLength(&settings, static_cast<int32_t>(1 + control % 48));
    unsigned key = (control & 0x80) ? 27 : 13;
    writeDeck(data, size);
    std::snprintf(deckFileName, sizeof deckFileName, "deck.txt");
    drillState = FileChosen;
    LoadResult result = loadDeck(key);
    if (result == LoadDone) exerciseLoadedDeck();
    unlink("deck.txt");
    unlink(ErrorFileName);
    if (fchdir(startFolder) != 0) std::abort();
    return 0;
}
