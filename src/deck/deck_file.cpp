// The deck loader and writer. The loader reads the file once, straight into the LineTable, and
// cuts it into cards in one pass; the writer formats the LineTable into one fixed buffer and
// hands it to the platform, which replaces the file atomically. Nothing is allocated.
#include "deck/deck_file.h"

#include <cstring>

#include "common/messages.h"
#include "common/shared.h"
#include "deck/deck_format.h"
#include "deck/deck_stream.h"
#include "schedule/history_marks.h"

namespace {

enum CardPhase : int { ExpectKeyword = 1, InQuestion = 2, InAnswer = 3, ExpectHistory = 4 };

constexpr unsigned EscapeKey = 27;

DeckStream deckStream;
// The length of each slot's text as read, so the block checks need not measure it again.
int slotLength[LineSlotCount];
// Every slot with each LF doubled into CR LF fits, whatever the slots hold.
char saveBuffer[LineSlotCount * LineSlotSize * 2];

// Fills the LineTable until the stream ends or all slots are used; true when a further read
// was still needed (the deck is too big for the table).
bool readSlots(DeckStream* s)
{
    lineCount = 0;
    while (!s->atEnd) {
        if (lineCount == LineSlotCount) return true;
        slotLength[lineCount] = deckStreamReadLine(s, lineTable[lineCount]);
        ++lineCount;
    }
    return false;
}

// The last slot never has an ending: a card still inside a block is reported, and a missing
// history line ending is supplied so the card can be studied.
void checkLastSlot(int phase, char* slot)
{
    if (phase == InQuestion || phase == InAnswer) {
        dataErrorShown = true;
        showMessage(OwnerNone, TextDataError, nullptr);
    } else if (phase == ExpectHistory) {
        std::strcat(slot, deckLineEnding);
    }
}

void takeHistoryLine(int j, unsigned triggerKey)
{
    char* slot = lineTable[j];
    if (cardCount < CardTableSize) {
        cardTable[cardCount].historyLine = j;
        cardTable[cardCount].priority = computePriority(slot);
        ++cardCount;
    }
    // Escape starts afresh: the priority above still comes from the old marks.
    if (triggerKey == EscapeKey && isHistoryLine(slot)) std::strcpy(slot, deckLineEnding);
}

void cutIntoCards(unsigned triggerKey)
{
    int phase = ExpectKeyword;
    cardCount = 0;
    for (int j = 0; j < lineCount; ++j) {
        if (j == lineCount - 1) checkLastSlot(phase, lineTable[j]);
        switch (phase) {
        case ExpectKeyword:
            if (cardCount < CardTableSize) cardTable[cardCount].firstLine = j;
            phase = InQuestion;
            break;
        case InQuestion:
        case InAnswer:
            if (isSentenceEndOfLength(lineTable[j], static_cast<size_t>(slotLength[j]))) ++phase;
            break;
        default:
            takeHistoryLine(j, triggerKey);
            phase = ExpectKeyword;
            break;
        }
    }
}

}  // namespace

LoadResult loadDeck(unsigned triggerKey)
{
    if (!deckStreamOpen(&deckStream, deckFileName)) {
        platformRequestClose();
        return LoadStopped;
    }
    if (!platformStampOf(deckStream.file, &deckStamp)) deckStamp = FileStamp{};
    bool tooBig = readSlots(&deckStream);
    if (tooBig) deckStreamScanRest(&deckStream);
    bool failed = deckStream.failed, hasNul = deckStream.sawNul;
    deckStamp.contentHash = deckStream.hash;  // the stream has read the whole file by now
    deckStreamClose(&deckStream);
    // A deck that could not be read whole is treated like one that could not be opened:
    // nothing of it is shown, and nothing is written back over it.
    if (failed) {
        platformRequestClose();
        return LoadStopped;
    }
    if (hasNul) {
        lineCount = 0;
        showMessage(OwnerMain, TextNulRefused, nullptr);
        return LoadRefused;
    }
    if (tooBig) {
        // The error file is not the file that was read: it is written without the stamp check.
        std::memcpy(deckFileName, ErrorFileName, std::strlen(ErrorFileName) + 1);
        deckStamp = FileStamp{};
    }
    if (lineCount == LineSlotCount) {
        showMessage(OwnerMain, TextTooBig, CaptionError);
        drillState = Aborted;
        platformRequestClose();
        return LoadStopped;
    }
    platformSeedRandom(platformTimeSeconds());
    rnChecker(lineTable[0], deckLineEnding);
    cutIntoCards(triggerKey);
    return LoadDone;
}

void saveDeck()
{
    if (drillState == ChoosingFile || drillState == FileChosen) return;
    size_t length = 0;
    for (int i = 0; i < lineCount; ++i)
        length = deckEncodeText(saveBuffer, length, sizeof saveBuffer, lineTable[i]);
    FileStamp written{};
    ReplaceResult result = platformReplaceFile(deckFileName, saveBuffer, length, &deckStamp, &written);
    if (result == ReplaceDone) {
        // A later save of the same load (a second lesson end, the close) compares with this.
        deckStamp = written;
    } else if (result == ReplaceChanged) {
        showMessage(OwnerNone, TextChangedElsewhere, nullptr, deckFileName);
    } else {
        showMessage(OwnerNone, TextSaveFailed, nullptr, deckFileName);
    }
}
