// The replay tool's view of the program-wide drill state, one line each.
#include "app/scripted/state_report.h"

#include "common/shared.h"

namespace {

const char* stateName(DrillState state)
{
    switch (state) {
    case ChoosingFile: return "ChoosingFile";
    case FileChosen: return "FileChosen";
    case Question: return "Question";
    case Answer: return "Answer";
    case Aborted: return "Aborted";
    }
    // A state that matches no case still gets a printable name, so the line keeps its shape.
    return "Unknown";
}

// The leading space belongs to the field, so calls can be chained with no separator:
// field("fontSize", 24) gives " fontSize=24".
std::string field(const char* name, long value) { return std::string(" ") + name + "=" + std::to_string(value); }

}  // namespace

namespace scripted {

std::string stateLine()
{
    return std::string("state ") + stateName(drillState) + field("currentCard", currentCard) +
           field("lessonCounter", lessonCounter) + field("missedLast", missedLast) +
           field("reviewCursor", reviewCursor) + field("cardCount", cardCount) +
           field("fontSize", settings.fontSize) + field("auto", autoFlag ? 1 : 0) +
           field("keepGoing", keepGoingFlag ? 1 : 0);
}

std::string prioritiesLine()
{
    std::string line = "priorities";
    // The second bound keeps the index inside cardTable should cardCount exceed it. With cardCount
    // 0 the result is the bare word "priorities".
    for (int i = 0; i < cardCount && i < CardTableSize; ++i)
        line += " " + std::to_string(cardTable[i].priority);
    return line;
}

}  // namespace scripted
