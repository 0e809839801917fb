// Reading a deck file into the LineTable and CardTable without showing anything. The parse
// notes, in the order it meets them, every card it forms and every check that fails, with the
// slot it failed on; the caller decides what to show. The program's load (drill/deck_load.h)
// reports the notes as boxes; a tool can print them or count them instead.
//
// A UTF-8 deck is converted to CP932 as it is read, so every rule counts CP932 bytes; the
// file's own bytes stay in deckSource for the write-back.
//
// The parse reads deckFileName, fills lineTable, lineCount, cardTable, cardCount,
// deckLineEnding and deckStamp exactly as the program's load does, and consumes draws of the
// generator only through `priorityOf`, one history line after the other, in deck order.
#pragma once

#include <cstdint>

#include "common/shared.h"
#include "deck/deck_format.h"

// What the file as a whole turned out to be.
enum DeckOutcome : int {
    DeckCut = 0,         // read whole and cut into cards; the notes say what the checks met
    DeckUnreadable = 1,  // could not be opened, is no regular file, or a read failed
    DeckHasNul = 2,      // holds a NUL byte: nothing is kept (lineCount is 0)
    DeckTooBig = 3,      // needs every slot of the LineTable: read, but not cut into cards
    DeckNotInCp932 = 4,  // a UTF-8 deck holds a character CP932 cannot hold: nothing is kept
    DeckBadUtf8 = 5,     // a deck that starts with the UTF-8 mark is no valid UTF-8: nothing kept
};

enum DeckNoteKind : int {
    NoteNoEnding = 0,    // `slot` was examined and has no line ending (once per examination)
    NoteNotMarks = 1,    // the history line in `slot` holds a pair that is no mark
    NoteOpenBlock = 2,   // the deck ends inside a question or answer block; `slot` is the last
    NoteCard = 3,        // card `card` is complete; its history line is `slot`
};

struct DeckNote {
    DeckNoteKind kind;
    int32_t slot;  // LineTable index the note is about
    int32_t card;  // CardTable index for NoteCard, else -1
};

// Every slot gives at most four notes (a history slot: no ending, no marks, its card, and no
// ending again when cleared), and slot 0 and the last slot one more each.
constexpr int DeckNoteCapacity = 4 * LineSlotCount + 2;

struct DeckParse {
    DeckOutcome outcome;
    bool overflowed;    // DeckTooBig: a further read was still needed after the last slot
    int32_t errorLine;  // DeckNotInCp932, DeckBadUtf8: the file's line, counted by LF from 1
    int32_t noteCount;  // notes in use, in the order the parse met them
    DeckNote notes[DeckNoteCapacity];
};

// Computes a card's priority from its history line, drawing as it needs and showing nothing.
using PriorityFunction = int (*)(const char* historyLine, HistoryNotes* notes);

// Parses deckFileName into `result`. `clearHistory` (a load started with Escape) clears every
// history line that is a row of marks once its priority is taken, so the deck starts afresh.
// The generator is seeded with the clock right before the cards are cut.
void parseDeck(bool clearHistory, PriorityFunction priorityOf, DeckParse* result);
