// Program-wide types and state shared by every part of the core.
// Everything lives in fixed storage for the whole run: nothing is allocated per deck or card.
// Deck text and the program's messages are CP932 byte strings; file names are in the
// platform's file-name form (UTF-8 on both platforms).
#pragma once

#include <cstdint>

#include "platform/platform.h"

// ---- Fixed sizes ---------------------------------------------------------------------------

constexpr int LineSlotCount = 500;   // slots of the LineTable; a deck needing 500 reads is refused
constexpr int LineSlotSize = 1000;   // bytes of one slot, NUL included
constexpr int CardTableSize = 200;   // entries of the CardTable (a loadable deck has at most 124)
constexpr int DeckNameSize = 100;    // deckFileName: at most 99 bytes and a NUL
constexpr int LineEndingSize = 3;    // "\n" or "\r\n" and a NUL
constexpr int MissedListSize = 11;   // entries 0 to 10
constexpr int ReadChunkBytes = 98;   // one read of a deck file stores at most this many bytes

// ---- Shared types --------------------------------------------------------------------------

using LineSlot = char[LineSlotSize];

struct CardEntry {
    int32_t firstLine;    // slot index of the keyword line
    int32_t historyLine;  // slot index of the history line
    int32_t priority;     // lower is presented sooner
};

enum DrillState : int32_t {
    ChoosingFile = 0,
    FileChosen = 1,
    Question = 2,
    Answer = 3,
    Aborted = 99,  // a deck too big; the program is closing
};

struct Settings {
    int32_t fileNumber;       // index of the last chosen deck in the chooser's list
    int32_t wait;             // ms of idle time before the automatic mode starts
    int32_t waitAuto;         // ms between two steps of the automatic mode
    int32_t resultLength;     // marks kept in a history line (at most 48 in memory)
    int32_t markBytes;        // 2 * resultLength
    int32_t fontSize;         // font and row height of the card view, in pixels
    Color fontColor;          // normal text
    Color backgroundColor;    // window background
    Color highlightColor;     // keyword text, and the bar over a masked keyword
    Color background2Color;   // behind normal text
    Color background3Color;   // behind the keyword
};

// ---- Deck (loader and writer) --------------------------------------------------------------

extern LineSlot lineTable[LineSlotCount];  // deck reads, or the chooser's file names
extern int32_t lineCount;                  // slots in use
extern CardEntry cardTable[CardTableSize];
extern int32_t cardCount;                  // entries in use
extern char deckFileName[DeckNameSize];    // chosen deck, relative to the current directory
extern char deckLineEnding[LineEndingSize];  // ending of the deck's first line; "\n" at start
extern bool dataErrorShown;                // "data error" or "data error B" shown this run
extern FileStamp deckStamp;                // the loaded deck file as it was read
extern bool deckSaveDropped;               // the load left its slots nowhere safe to go:
                                           // saveDeck writes nothing

// ---- Lesson ---------------------------------------------------------------------------------

extern int32_t currentCard;   // CardTable index of the card being presented
extern int32_t minPriority;   // lowest priority of the last search
extern int32_t MissedList[MissedListSize];  // cards missed in this lesson, in order of the misses
extern int32_t missedLast;    // last valid MissedList entry; -1 when empty
extern int32_t reviewCursor;  // next MissedList entry to present again
extern int32_t lessonCounter; // presentations so far in the selection phase
extern bool doneFlag;         // the lesson has ended

// ---- Drill -----------------------------------------------------------------------------------

extern DrillState drillState;
extern bool autoFlag;       // the automatic mode runs: set by every tick, cleared by real input
extern bool keepGoingFlag;  // a click or Z since the chooser was entered: lessons go on
extern int32_t modalDepth;  // message boxes of the program open right now
extern bool ticksHeld;     // the automatic mode ran into a refused deck: ticks wait for real input

// ---- Settings --------------------------------------------------------------------------------

extern Settings settings;

// Puts every program-wide variable back to its value at program start (used by tests).
void resetProgramState();
