// Fuzz target for the deck: the input bytes become a deck file, which is loaded (the first byte
// picks the history length and whether the load clears histories), checked line by line, given
// marks, and saved. A first byte of 1 to 8 writes the bytes in UTF-8 instead (read as CP932 as
// far as they go; with the byte-order mark when it is odd) and leaves the choice to the second
// byte. A deck read as UTF-8 is never written back as anything but UTF-8. Program state and the scripted back-end start afresh for every input.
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
#include "deck/deck_encoding.h"
#include "deck/deck_format.h"
#include "deck/deck_utf8.h"
#include "fuzz_folder.h"
#include "schedule/history_marks.h"

namespace {

// Aborts, so libFuzzer reports the input, when a property of a loaded deck does not hold.
void require(bool property)
{
    if (!property) std::abort();
}

void writeDeck(const uint8_t* data, size_t size)
{
    fuzz_folder::writeFile("deck.txt", data, size);
}

// The deck's bytes in UTF-8: the CP932 text as far as it converts, then the rest as it stands.
void writeDeckInUtf8(const uint8_t* data, size_t size, bool withBom)
{
    static char utf8[3 * (1 << 20) + 8];
    size_t at = 0;
    if (withBom) {
        std::memcpy(utf8, Utf8Bom, Utf8BomBytes);
        at = Utf8BomBytes;
    }
    size = size > (1 << 20) ? 1 << 20 : size;
    Cp932ToUtf8 conv;
    cp932ToUtf8Start(&conv, false);
    size_t used = 0;
    at += cp932ToUtf8(&conv, reinterpret_cast<const char*>(data), size, &used, utf8 + at, 3 * size);
    std::memcpy(utf8 + at, data + used, size - used);
    writeDeck(reinterpret_cast<const uint8_t*>(utf8), at + size - used);
}

// A file that is missing, or holds valid UTF-8.
bool missingOrUtf8(const char* name)
{
    FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return true;
    static char bytes[1 << 22];
    size_t n = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    EncodingScan scan;
    encodingScanStart(&scan);
    encodingScanFeed(&scan, bytes, n);
    return !scan.invalid && scan.need == 0;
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
    fuzz_folder::make("zelvo-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_folder::enter();
    resetProgramState();
    scripted::reset();
    const bool inUtf8 = size > 0 && data[0] >= 1 && data[0] <= 8;
    uint8_t control = size > 0 ? data[inUtf8 && size > 1 ? 1 : 0] : 0;
    setResultLength(&settings, static_cast<int32_t>(1 + control % 48));
    unsigned key = (control & 0x80) ? 27 : 13;
    if (inUtf8) writeDeckInUtf8(data, size, data[0] % 2 == 1);
    else writeDeck(data, size);
    std::snprintf(deckFileName, sizeof deckFileName, "deck.txt");
    drillState = FileChosen;
    LoadResult result = loadDeck(key);
    if (result == LoadDone) exerciseLoadedDeck();
    if (result != LoadRefused && deckSource.file.encoding != DeckCp932)
        require(missingOrUtf8("deck.txt") && missingOrUtf8(ErrorFileName));
    unlink("deck.txt");
    unlink(ErrorFileName);
    fuzz_folder::leave();
    return 0;
}
