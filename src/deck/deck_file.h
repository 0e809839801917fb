// Writing the LineTable back to the deck file.
#pragma once

// Writes the LineTable back to deckFileName while a deck is loaded (Question, Answer, Aborted).
void saveDeck();
