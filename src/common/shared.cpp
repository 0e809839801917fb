// The one instance of each program-wide record declared in shared.h.
#include "common/shared.h"

#include <cstring>

namespace {

void resetDeckState()
{
    std::memset(&deckState, 0, sizeof deckState);
    std::strcpy(deckState.deckLineEnding, "\n");  // a recorded or cleared line always ends
}

}  // namespace

DeckState deckState;
LessonState lessonState;
DrillStatus drillStatus;
Settings settings = DefaultSettings;

// Zero, then what differs from zero: the same as the start of the run.
static const bool deckStateReady = (resetDeckState(), true);

void resetProgramState()
{
    resetDeckState();
    lessonState = LessonState{};
    drillStatus = DrillStatus{};
    settings = DefaultSettings;
}
