// Card selection within a lesson: the first card of a fresh load, the weakest card not yet
// missed, then the missed cards again in the order of the misses, and the end of the lesson.
#include "schedule/lesson.h"

#include "common/shared.h"
#include "platform/platform.h"

namespace {

constexpr int FirstCardDecrements = 10;  // random nudges that vary the order between loads
constexpr int SearchBound = 200;         // a card at this priority or above is never found
constexpr int PresentableLimit = 100;    // a card found must be at most this
constexpr int SelectionLength = 11;      // presentations plus misses that end the selection
constexpr int RightAnswerCredit = 100;

bool isMissed(int card)
{
    for (int k = 0; k <= missedLast; ++k)
        if (MissedList[k] == card) return true;
    return false;
}

// The weakest card outside the MissedList; the first one wins a tie. Returns its priority,
// or SearchBound when there is none (currentCard is then left as it was).
int searchWeakestCard()
{
    int bound = SearchBound;
    for (int i = 0; i < cardCount; ++i) {
        if (cardTable[i].priority < bound && !isMissed(i)) {
            bound = cardTable[i].priority;
            currentCard = i;
        }
    }
    minPriority = bound;
    return bound;
}

NextCard reviewNextMissed()
{
    if (reviewCursor > missedLast) return LessonOver;
    currentCard = MissedList[reviewCursor];
    ++reviewCursor;
    return NextCardChosen;
}

}  // namespace

void resetLesson()
{
    minPriority = SearchBound;
    missedLast = -1;
    reviewCursor = 0;
    lessonCounter = 1;
}

void pickFirstCard()
{
    if (cardCount < 1) return;  // callers never load a deck without a card into a lesson
    for (int n = 0; n < FirstCardDecrements; ++n)
        cardTable[platformNextRandom() % static_cast<uint32_t>(cardCount)].priority -= 1;
    // Unlike the later searches, the last card of the lowest priority wins here.
    int bound = minPriority;
    for (int i = 0; i < cardCount; ++i) {
        if (cardTable[i].priority <= bound) {
            bound = cardTable[i].priority;
            currentCard = i;
        }
    }
    minPriority = bound;
}

void creditCurrentCard() { cardTable[currentCard].priority += RightAnswerCredit; }

void queueMissedCard()
{
    if (missedLast >= MissedListSize - 1) return;  // a full list takes no more misses
    ++missedLast;
    MissedList[missedLast] = currentCard;
}

NextCard advanceToNextCard()
{
    // Each pass that finds nothing presentable still counts, so the selection phase ends no
    // later than when the presentations and the misses add up to SelectionLength.
    for (;;) {
        ++lessonCounter;
        if (SelectionLength - lessonCounter <= missedLast) return reviewNextMissed();
        if (searchWeakestCard() <= PresentableLimit) return NextCardChosen;
        if (missedLast == -1) return LessonOver;
    }
}
