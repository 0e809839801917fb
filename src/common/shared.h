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
    int32_t markBytes;        // 2 * resultLength, set with it (setResultLength)
    int32_t fontSize;         // font and row height of the card view, in pixels
    Color fontColor;          // normal text
    Color backgroundColor;    // window background
    Color highlightColor;     // keyword text, and the bar over a masked keyword
    Color background2Color;   // behind normal text
    Color background3Color;   // behind the keyword
};

// Sets the history length, and the bytes of marks that follow from it, together.
inline void setResultLength(Settings* s, int32_t marks)
{
    s->resultLength = marks;
    s->markBytes = 2 * marks;
}

// The settings before ini.ini is read, and the fall-backs the settings reader gives (and
// writes back) for keys that are missing or refused: one table for every reader of them.
inline constexpr Settings DefaultSettings = {
    0,         // fileNumber
    30000,     // wait
    2000,      // waitAuto
    10,        // resultLength
    20,        // markBytes: 2 * resultLength
    20,        // fontSize
    0xFFFFFF,  // fontColor: white
    0x808080,  // backgroundColor: grey
    0x0000FF,  // highlightColor: red
    0x808080,  // background2Color: the background's grey
    0x808080,  // background3Color: the same
};

// ---- Program-wide state, one record per subsystem ---------------------------------------------

// The deck in memory: what the loader read and the writer writes back.
struct DeckState {
    LineSlot lineTable[LineSlotCount];    // deck reads, or the chooser's file names
    int32_t lineCount;                    // slots in use
    CardEntry cardTable[CardTableSize];   // the cards of the deck in memory
    int32_t cardCount;                    // entries in use
    char deckFileName[DeckNameSize];      // chosen deck, relative to the current directory
    char deckLineEnding[LineEndingSize];  // ending of the deck's first line; "\n" at start
    bool dataErrorShown;                  // "data error" or "data error B" shown this run
    FileStamp deckStamp;                  // the loaded deck file as it was read
    bool deckSaveDropped;                 // the load left its slots nowhere safe to go:
                                          // saveDeck writes nothing
};

// The lesson under way: the card shown and the misses to present again.
struct LessonState {
    int32_t currentCard = 0;                // CardTable index of the card being presented
    int32_t minPriority = 200;              // lowest priority of the last search
    int32_t MissedList[MissedListSize] = {};  // cards missed in this lesson, in order of the misses
    int32_t missedLast = -1;                // last valid MissedList entry; -1 when empty
    int32_t reviewCursor = 0;               // next MissedList entry to present again
    int32_t lessonCounter = 1;              // presentations so far in the selection phase
};

// The drill controller's state.
struct DrillStatus {
    DrillState drillState = ChoosingFile;
    bool autoFlag = false;       // the automatic mode runs: set by every tick, cleared by real input
    bool keepGoingFlag = false;  // a click or Z since the chooser was entered: lessons go on
    int32_t modalDepth = 0;      // message boxes of the program open right now
    bool ticksHeld = false;      // the automatic mode ran into a refused deck: ticks wait for real
                                 // input
};

extern DeckState deckState;
extern LessonState lessonState;
extern DrillStatus drillStatus;
extern Settings settings;  // read from ini.ini at start; fontSize changes with the wheel

// The names the program uses for the fields above (the chooser borrows the deck's LineTable
// for its file names).
inline LineSlot (&lineTable)[LineSlotCount] = deckState.lineTable;
inline int32_t& lineCount = deckState.lineCount;
inline CardEntry (&cardTable)[CardTableSize] = deckState.cardTable;
inline int32_t& cardCount = deckState.cardCount;
inline char (&deckFileName)[DeckNameSize] = deckState.deckFileName;
inline char (&deckLineEnding)[LineEndingSize] = deckState.deckLineEnding;
inline bool& dataErrorShown = deckState.dataErrorShown;
inline FileStamp& deckStamp = deckState.deckStamp;
inline bool& deckSaveDropped = deckState.deckSaveDropped;

inline int32_t& currentCard = lessonState.currentCard;
inline int32_t& minPriority = lessonState.minPriority;
inline int32_t (&MissedList)[MissedListSize] = lessonState.MissedList;
inline int32_t& missedLast = lessonState.missedLast;
inline int32_t& reviewCursor = lessonState.reviewCursor;
inline int32_t& lessonCounter = lessonState.lessonCounter;

inline DrillState& drillState = drillStatus.drillState;
inline bool& autoFlag = drillStatus.autoFlag;
inline bool& keepGoingFlag = drillStatus.keepGoingFlag;
inline int32_t& modalDepth = drillStatus.modalDepth;
inline bool& ticksHeld = drillStatus.ticksHeld;

// Puts every program-wide variable back to its value at program start (used by tests).
void resetProgramState();
