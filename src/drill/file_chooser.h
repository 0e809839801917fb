// The start screen and the screen between lessons: the list of decks in the current directory.
#pragma once

#include <cstring>

#include "common/shared.h"
#include "platform/platform.h"

void enterFileChooser();
void chooseFile();
void selectNextFile();
void selectPreviousFile();

// Hands `take(name, index)` each deck the chooser lists, in the search's order: the names the
// deck search finds that deckFileName can hold, at most one for each LineTable slot. Returns
// how many it handed (0 when the folder cannot be searched or nothing can be listed).
// zelvo-deck lists a folder's decks through this as well, so both list the same decks.
template <typename Take>
int forEachListableDeck(Take take)
{
    if (!platformDeckSearchBegin()) return 0;
    int listed = 0;
    while (const char* name = platformDeckSearchNext()) {
        if (std::strlen(name) >= static_cast<size_t>(DeckNameSize) || listed >= LineSlotCount)
            continue;
        take(name, listed++);
    }
    platformDeckSearchEnd();
    return listed;
}
