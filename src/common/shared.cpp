// Definitions of the program-wide variables declared in shared.h.
#include "common/shared.h"

#include <cstring>

LineSlot lineTable[LineSlotCount];
int32_t lineCount = 0;
CardEntry cardTable[CardTableSize];
int32_t cardCount = 0;
char deckFileName[DeckNameSize];
char deckLineEnding[LineEndingSize] = "\n";
bool dataErrorShown = false;
FileStamp deckStamp;
bool deckSaveDropped = false;

int32_t currentCard = 0;
int32_t minPriority = 200;
int32_t MissedList[MissedListSize];
int32_t missedLast = -1;
int32_t reviewCursor = 0;
int32_t lessonCounter = 1;
bool doneFlag = false;

DrillState drillState = ChoosingFile;
bool autoFlag = false;
bool keepGoingFlag = false;
int32_t modalDepth = 0;
bool ticksHeld = false;

Settings settings;

void resetProgramState()
{
    std::memset(lineTable, 0, sizeof lineTable);
    lineCount = 0;
    std::memset(cardTable, 0, sizeof cardTable);
    cardCount = 0;
    std::memset(deckFileName, 0, sizeof deckFileName);
    std::strcpy(deckLineEnding, "\n");
    dataErrorShown = false;
    deckStamp = FileStamp{};
    deckSaveDropped = false;
    currentCard = 0;
    minPriority = 200;
    std::memset(MissedList, 0, sizeof MissedList);
    missedLast = -1;
    reviewCursor = 0;
    lessonCounter = 1;
    doneFlag = false;
    drillState = ChoosingFile;
    autoFlag = false;
    keepGoingFlag = false;
    modalDepth = 0;
    ticksHeld = false;
    settings = Settings{0, 30000, 2000, 10, 20, 20, 0xFFFFFF, 0x808080, 0x0000FF, 0x808080, 0x808080};
}
