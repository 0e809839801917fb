// The drill's state machine. Keys, clicks and wheel steps become key codes on one common path;
// the idle timer's expiries become synthetic clicks that drive the drill on by themselves (the
// automatic mode). While one of the program's message boxes is open, every event the box's own
// loop delivers is dropped: each event is handled to its end before the next one starts, so a
// tick can never start a second load under the loader's box.
#include "drill/controller.h"

#include "common/messages.h"
#include "common/shared.h"
#include "deck/deck_file.h"
#include "drill/deck_load.h"
#include "deck/deck_format.h"
#include "drill/file_chooser.h"
#include "platform/platform.h"
#include "schedule/history_marks.h"
#include "schedule/lesson.h"

namespace {

constexpr uint32_t KeyEnter = 13;  // also every left click
constexpr uint32_t KeyZ = 90;      // like Enter, and lessons go on afterwards
constexpr uint32_t KeyDown = 40;   // also the wheel toward the user
constexpr uint32_t KeyUp = 38;     // also the wheel away from the user
constexpr int MaxWheelFontSize = 99;
constexpr int MinWheelFontSize = 1;
constexpr int32_t WeakPriority = 99;  // below it the automatic mode shows the answer

bool boxOpen() { return modalDepth > 0; }

bool isKnownKey(uint32_t keyCode) { return keyCode == KeyEnter || keyCode == KeyZ; }

char* currentHistorySlot() { return lineTable[cardTable[currentCard].historyLine]; }

void endLesson()
{
    if (autoFlag || keepGoingFlag) {
        saveDeck();  // while the LineTable still holds the deck
        enterFileChooser();
    } else {
        platformRequestClose();  // the destroy handler saves the deck
    }
}

void advance()
{
    drillState = Question;
    if (advanceToNextCard() == LessonOver) endLesson();
}

void inChoosingFile(uint32_t keyCode, bool)
{
    if (isKnownKey(keyCode)) chooseFile();
    else if (keyCode == KeyDown) selectNextFile();
    else if (keyCode == KeyUp) selectPreviousFile();
}

// A deck refused while the automatic mode drives: the chooser would pick the same deck again
// and again, so the automatic mode ends and its ticks wait for the learner's next input.
void holdAutomaticMode(bool synthetic)
{
    if (!synthetic) return;
    autoFlag = false;
    ticksHeld = true;
}

// A deck that cannot be drilled now. After real input the learner is told why; in the automatic
// mode nobody may be there to read a box.
void refuseDeck(const char* text, const char* caption, bool synthetic)
{
    if (!synthetic) showMessage(OwnerMain, text, caption, deckFileName);
    holdAutomaticMode(synthetic);
    enterFileChooser();
}

void inFileChosen(uint32_t keyCode, bool synthetic)
{
    // Before the first read, held until the chooser is back: a deck that another program is
    // drilling is not touched here, or one of the two would lose its lesson at the save.
    if (platformLockDeck(deckFileName) == DeckInUse) {
        refuseDeck(TextDeckInUse, CaptionError, synthetic);
        return;
    }
    switch (loadDeck(keyCode)) {
    case LoadDone:
        if (cardCount > 0) {
            pickFirstCard();
            drillState = Question;
        } else {
            showMessage(OwnerMain, TextNoCard, nullptr);  // nothing to drill; nothing written
            enterFileChooser();
        }
        break;
    case LoadRefused:
        // The loader has told the user why, once: the bytes of the file will not change by
        // themselves.
        holdAutomaticMode(synthetic);
        enterFileChooser();
        break;
    case LoadStopped:
        break;  // the window is already closing
    }
}

void inQuestion(uint32_t keyCode, bool synthetic)
{
    if (isKnownKey(keyCode)) {
        if (!synthetic) recordMark(currentHistorySlot(), MarkCorrect);
        creditCurrentCard();
        advance();
    } else {
        drillState = Answer;
        if (!synthetic) recordMark(currentHistorySlot(), MarkWrong);
        queueMissedCard();
    }
}

void inAnswer(uint32_t, bool) { advance(); }

void inAborted(uint32_t, bool) {}

struct StateHandler {
    DrillState state;
    void (*handle)(uint32_t keyCode, bool synthetic);
};

const StateHandler stateHandlers[] = {
    {ChoosingFile, inChoosingFile}, {FileChosen, inFileChosen}, {Question, inQuestion},
    {Answer, inAnswer},             {Aborted, inAborted},
};

// The common input path of every key, click and wheel step that is not a font change.
void processInput(uint32_t keyCode, bool synthetic)
{
    if (!synthetic) {
        autoFlag = false;
        ticksHeld = false;
        platformArmTimer(settings.wait);
    }
    if (keyCode == KeyZ) keepGoingFlag = true;
    for (const StateHandler& h : stateHandlers) {
        if (h.state == drillState) {
            h.handle(keyCode, synthetic);
            break;
        }
    }
    platformRequestRepaint();
}

bool cardShown() { return drillState == Question || drillState == Answer; }

}  // namespace

void onKey(uint32_t keyCode)
{
    if (boxOpen()) return;
    processInput(keyCode, false);
}

void onLeftClick(uint32_t buttonWord)
{
    if (boxOpen()) return;
    keepGoingFlag = true;
    processInput(KeyEnter, buttonWord == 0);
}

void onRightClick(uint32_t buttonWord)
{
    if (boxOpen()) return;
    keepGoingFlag = true;
    processInput(buttonWord, buttonWord == 0);  // the word itself is the key code
}

// Only the sign of the delta counts. While a card is shown a step changes the font size, and
// at the size limits it is the arrow key instead (and so answers or advances).
void onWheel(uint32_t wheelWord)
{
    if (boxOpen()) return;
    int16_t delta = static_cast<int16_t>(static_cast<uint16_t>(wheelWord >> 16));
    if (delta < 0 && cardShown() && settings.fontSize < MaxWheelFontSize) {
        ++settings.fontSize;
        platformRequestRepaint();
    } else if (delta > 0 && cardShown() && settings.fontSize > MinWheelFontSize) {
        --settings.fontSize;
        platformRequestRepaint();
    } else {
        processInput(delta < 0 ? KeyDown : delta > 0 ? KeyUp : wheelWord, false);
    }
}

void onTimerTick()
{
    if (boxOpen() || ticksHeld) return;
    // A weak card is shown with its answer as long as no missed card has come back yet.
    bool showAnswer = drillState == Question && cardTable[currentCard].priority < WeakPriority &&
                      reviewCursor == 0;
    if (showAnswer) onRightClick(0);
    else onLeftClick(0);
    if (ticksHeld) return;  // the click met a refused deck: the automatic mode stays off
    platformArmTimer(settings.waitAuto);
    autoFlag = true;  // after the click, so the first click of a run still sees it clear
}

void onCreate() { enterFileChooser(); }

void onSessionEnd()
{
    saveDeck();
    platformUnlockDeck();
}

void onDestroy()
{
    onSessionEnd();
    platformPostQuit(0);
}

bool onCloseRequest() { return !boxOpen(); }

void onListSelectionChange()
{
    if (boxOpen() || drillState != ChoosingFile) return;
    chooseFile();
}
