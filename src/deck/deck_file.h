// Reading a deck file into the LineTable and CardTable, and writing it back.
#pragma once

enum LoadResult : int {
    LoadDone = 0,     // the deck is in memory (cardCount may still be 0)
    LoadStopped = 1,  // loading stopped and the close of the main window was requested
    LoadRefused = 2,  // the deck was refused with a message; nothing changed on disk
};

// Loads deckFileName. `triggerKey` is the key code of the input that started the load;
// 27 (Escape) clears every valid history line in memory.
LoadResult loadDeck(unsigned triggerKey);
// Writes the LineTable back to deckFileName while a deck is loaded (Question, Answer, Aborted).
void saveDeck();
