// The program's deck load: the parse, then its notes shown as boxes in the order they were met,
// the error file chosen for a deck too big, and the close that the refusals ask for.
#pragma once

enum LoadResult : int {
    LoadDone = 0,     // the deck is in memory (cardCount may still be 0)
    LoadStopped = 1,  // loading stopped and the close of the main window was requested
    LoadRefused = 2,  // the deck was refused with a message; nothing changed on disk
};

// Loads deckFileName. `triggerKey` is the key code of the input that started the load;
// 27 (Escape) clears every valid history line in memory.
LoadResult loadDeck(unsigned triggerKey);
