// The start screen and the screen between lessons: the decks of the current directory in a
// list, the last chosen one highlighted. The names pass through the LineTable slots, so a deck
// in memory lives only until the chooser lists names over it.
#include "drill/file_chooser.h"

#include <cstdio>
#include <cstring>

#include "common/messages.h"
#include "common/shared.h"
#include "platform/platform.h"
#include "schedule/lesson.h"
#include "settings/settings_file.h"

namespace {

constexpr int ListX = 20, ListY = 20, ListWidth = 220, ListHeight = 320;

// Lists the decks the chooser can list, one per LineTable slot. Until the first listable name
// the table is not touched, so a deck in memory stays intact (and is still saved) when nothing
// can be listed. Returns the count listed.
int listDeckNames()
{
    int listed = forEachListableDeck([](const char* name, int index) {
        std::memcpy(lineTable[index], name, std::strlen(name) + 1);
        platformListAdd(lineTable[index]);
    });
    if (listed > 0) lineCount = listed;
    return listed;
}

void writeFileNumber()
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(settings.fileNumber));
    platformProfileWriteString("PrivateProfile", "FileNumber", text, SettingsFilePath);
}

}  // namespace

void enterFileChooser()
{
    platformListCreate(ListX, ListY, ListWidth, ListHeight);
    if (listDeckNames() == 0) {
        showMessage(OwnerMain, TextNoDeckFound, CaptionTitle);
        platformRequestClose();  // saves a deck still in memory, then the program ends
        return;
    }
    int count = platformListCount();
    if (settings.fileNumber >= count || settings.fileNumber < 0) settings.fileNumber = 0;
    if (count >= 1) platformListSetSelection(settings.fileNumber);
    // From a tick of the automatic mode the tick itself re-arms the timer right after; after a
    // refusal in the automatic mode the ticks wait for real input, which arms it anew.
    if (!autoFlag && !ticksHeld) platformArmTimer(settings.wait / 2);
    cardCount = 0;
    drillState = ChoosingFile;
    keepGoingFlag = false;
    resetLesson();
    platformUnlockDeck();  // no deck is in memory now: another program may drill it
}

void chooseFile()
{
    int index = platformListGetSelection();
    if (index < 0) return;  // nothing highlighted: nothing to choose
    settings.fileNumber = index;
    platformListGetText(index, deckFileName, DeckNameSize);
    platformSetWindowTitle(deckFileName);
    platformListDestroy();
    drillState = FileChosen;
    writeFileNumber();  // at every choice, also when the value is the same
}

void selectNextFile()
{
    int count = platformListCount();
    settings.fileNumber = platformListGetSelection() + 1;
    if (count <= 0) return;
    if (settings.fileNumber >= count) settings.fileNumber = 0;
    platformListSetSelection(settings.fileNumber);
}

void selectPreviousFile()
{
    int count = platformListCount();
    settings.fileNumber = platformListGetSelection() - 1;
    if (count <= 0) return;
    if (settings.fileNumber < 0) settings.fileNumber = count - 1;
    platformListSetSelection(settings.fileNumber);
}
