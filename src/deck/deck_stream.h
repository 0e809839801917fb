// The deck file layer: text-mode reading and writing over the platform's binary file services.
// Reading turns each CR LF pair into LF (a lone CR, also one at the very end, is an ordinary
// byte), one line read stores at most ReadChunkBytes bytes and stops after an LF, and the end
// of the stream is reached only by a read that finds nothing. 0x1A is an ordinary byte.
// Writing turns each LF into CR LF.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

constexpr int DeckStreamBufferSize = 65536;  // raw bytes fetched per platform read

struct DeckStream {
    PlatformFile file;
    int pos, len;      // unread raw bytes are buffer[pos, len)
    bool rawEnd;       // the platform reported the end of the file
    bool atEnd;        // a line read has found nothing more (the stream's end)
    bool failed;       // a platform read failed; the stream ends there
    bool sawNul;       // a NUL byte was among the raw bytes fetched so far
    uint64_t hash;     // contentHash() of the raw bytes fetched so far
    char buffer[DeckStreamBufferSize];
};

// Opens `name` for reading; false when it cannot be opened (or is no regular file).
bool deckStreamOpen(DeckStream* stream, const char* name);
// Reads one line into `slot`: at most ReadChunkBytes bytes and a NUL; stops after an LF.
// Stores nothing (the empty string) when nothing is left. Returns the bytes stored.
int deckStreamReadLine(DeckStream* stream, char* slot);
// Fetches the rest of the file only to learn whether it holds a NUL byte.
void deckStreamScanRest(DeckStream* stream);
void deckStreamClose(DeckStream* stream);

// Appends `text` to out[at, capacity) with each LF written as CR LF; returns the new length.
// Stops early, without overrunning, when the room runs out.
size_t deckEncodeText(char* out, size_t at, size_t capacity, const char* text);
