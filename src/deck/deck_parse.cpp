// The deck parse: the file is read once, straight into the LineTable, and cut into cards in one
// pass. Nothing is allocated and nothing is shown; what the checks meet goes into the notes.
#include "deck/deck_parse.h"

#include <cstring>

#include "deck/deck_stream.h"
#include "deck/deck_utf8.h"
#include "platform/platform.h"

namespace {

enum CardPhase : int { ExpectKeyword = 1, InQuestion = 2, InAnswer = 3, ExpectHistory = 4 };

DeckStream deckStream;
// The length of each slot's text as read, so the block checks need not measure it again.
int readLength[LineSlotCount];

void note(DeckParse* r, DeckNoteKind kind, int slot, int card = -1)
{
    if (r->noteCount < DeckNoteCapacity) r->notes[r->noteCount++] = DeckNote{kind, slot, card};
}

// Fills the LineTable until the stream ends or all slots are used; true when a further read
// was still needed (the deck is too big for the table). Notes where each read began, and where
// the next one would.
bool readSlots(DeckStream* s)
{
    lineCount = 0;
    while (!s->atEnd) {
        deckSource.readStart[lineCount] = s->pos;
        if (lineCount == LineSlotCount) return true;
        readLength[lineCount] = deckStreamReadLine(s, lineTable[lineCount]);
        ++lineCount;
    }
    deckSource.readStart[lineCount] = s->pos;
    return false;
}

// Reads the whole file into deckSource; false when it cannot be opened or read whole.
bool readFile()
{
    // No earlier load's bytes may stand for this file's.
    deckSource.hashPending = false;
    deckSource.originsPending = false;
    PlatformFile file = platformOpenRead(deckFileName);
    if (file == NoFile) return false;
    if (!platformStampOf(file, &deckStamp)) deckStamp = FileStamp{};
    deckFileRead(&deckSource.file, file);
    platformCloseRead(file);
    // The bytes stay in memory: their hash is taken when a save first needs it. A file not
    // held whole is only ever refused, or written to the error file without a check.
    deckSource.hashPending = deckSource.file.complete;
    return !deckSource.file.failed;
}

// A UTF-8 deck that cannot become CP932 text: which refusal, and on which line.
bool refusedAsUtf8(DeckParse* r)
{
    const DeckFile& f = deckSource.file;
    if (f.encoding == DeckCp932 || f.toCp932.error.status == ConvertOk) return false;
    r->outcome = f.toCp932.error.status == ConvertNotInCp932 ? DeckNotInCp932 : DeckBadUtf8;
    r->errorLine = static_cast<int32_t>(f.toCp932.error.line);
    return true;
}

// The last slot never has an ending: a card still inside a block is noted, and a missing
// history line ending is supplied so the card can be studied.
void checkLastSlot(int phase, int j, DeckParse* r)
{
    if (phase == InQuestion || phase == InAnswer) note(r, NoteOpenBlock, j);
    else if (phase == ExpectHistory) std::strcat(lineTable[j], deckLineEnding);
}

void takeHistoryLine(int j, bool clearHistory, PriorityFunction priorityOf, DeckParse* r)
{
    char* slot = lineTable[j];
    if (cardCount < CardTableSize) {
        HistoryNotes found;
        cardTable[cardCount].historyLine = j;
        cardTable[cardCount].priority = priorityOf(slot, &found);
        if (found.noEnding) note(r, NoteNoEnding, j);
        if (found.notMarks) note(r, NoteNotMarks, j);
        note(r, NoteCard, j, cardCount);
        ++cardCount;
    }
    if (!clearHistory) return;
    // Starting afresh: the priority above still comes from the old marks.
    bool noEnding = false;
    bool marks = isRowOfMarks(slot, &noEnding);
    if (noEnding) note(r, NoteNoEnding, j);
    if (marks) std::strcpy(slot, deckLineEnding);
}

void cutIntoCards(bool clearHistory, PriorityFunction priorityOf, DeckParse* r)
{
    int phase = ExpectKeyword;
    cardCount = 0;
    for (int j = 0; j < lineCount; ++j) {
        if (j == lineCount - 1) checkLastSlot(phase, j, r);
        bool noEnding = false;
        switch (phase) {
        case ExpectKeyword:
            if (cardCount < CardTableSize) cardTable[cardCount].firstLine = j;
            phase = InQuestion;
            break;
        case InQuestion:
        case InAnswer:
            if (closesBlock(lineTable[j], static_cast<size_t>(readLength[j]), &noEnding)) ++phase;
            if (noEnding) note(r, NoteNoEnding, j);
            break;
        default:
            takeHistoryLine(j, clearHistory, priorityOf, r);
            phase = ExpectKeyword;
            break;
        }
    }
}

}  // namespace

void parseDeck(bool clearHistory, PriorityFunction priorityOf, DeckParse* r)
{
    r->outcome = DeckCut;
    r->overflowed = false;
    r->errorLine = 0;
    r->noteCount = 0;
    if (!readFile()) {
        r->outcome = DeckUnreadable;
        return;
    }
    if (deckSource.file.sawNul) {
        lineCount = 0;
        r->outcome = DeckHasNul;
        return;
    }
    if (refusedAsUtf8(r)) {
        lineCount = 0;
        return;
    }
    int length = 0;
    const char* text = deckFileLines(&deckSource.file, &length);
    deckStreamStart(&deckStream, text, length);
    r->overflowed = readSlots(&deckStream);
    // Where each read began in the file matters only to a write-back: the first save finds it.
    if (deckSource.file.encoding != DeckCp932) {
        deckSource.originsPending = true;
        deckSource.originsCount = lineCount;
    }
    if (lineCount == LineSlotCount) {
        r->outcome = DeckTooBig;
    } else {
        platformSeedRandom(platformTimeSeconds());
        char* first = lineTable[0];
        if (lineEndingOf(first, static_cast<size_t>(readLength[0]), deckLineEnding) == 0)
            note(r, NoteNoEnding, 0);
        cutIntoCards(clearHistory, priorityOf, r);
    }
}
