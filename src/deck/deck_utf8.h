// A deck as its last load read it, and the write-back of a UTF-8 deck. The LineTable holds a
// UTF-8 deck in CP932 like any other; the file keeps its own bytes. The write-back puts every
// run of slots the program did not change back as the very bytes that were read (so a
// character with two Unicode forms keeps the one it had) and converts only the changed slots.
// Line endings follow the writer's rule for every deck: each LF is written as CR LF.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/shared.h"
#include "deck/deck_stream.h"

// Where one read of a UTF-8 deck begins in the file.
struct SlotOrigin {
    int32_t start;     // file offset of the first character the read holds a byte of
    int32_t splitEnd;  // when the read begins with the second byte of a CP932 character that
                       // began in the read before: the end of that character's bytes; else start
};

struct DeckSource {
    DeckFile file;                           // the file as the last load read it
    bool hashPending;                        // deckStamp's content hash is still to be taken
                                             // from file.raw (the whole file)
    bool originsPending;                     // UTF-8 decks: origins are still to be found for
    int originsCount;                        // this many reads (the load's lineCount)
    int32_t readStart[LineSlotCount + 1];    // text offset of each read, then where the next
                                             // read would begin
    SlotOrigin origins[LineSlotCount + 1];   // UTF-8 decks: where each of those begins in the file
};

extern DeckSource deckSource;

// Fills origins[0, count] from readStart[0, count] of a UTF-8 deck whose reading succeeded.
void findSlotOrigins(DeckSource* source, int count);
// Finds the origins of the last load's reads, if that is still to be done. Only a write-back
// needs them, so a load leaves them to the first save.
void settleSlotOrigins(DeckSource* source);
// Writes slots 0 to count - 1 of lineTable back as UTF-8 into out[0, capacity). False, with
// nothing promised in `out`, when a changed slot holds a byte that is no CP932 character or
// the room runs out: such a deck is not written.
bool writeUtf8Deck(const DeckSource* source, int count, char* out, size_t capacity,
                   size_t* length);
