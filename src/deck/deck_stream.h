// The deck file layer. A load reads the whole file once: its start into fixed memory (enough
// for every read a deck can take, in either encoding), the rest only scanned; meanwhile it
// learns whether the file holds a NUL and its encoding, and converts a UTF-8 deck to the CP932
// text the program works on. The content hash of a save's check is taken from the bytes in
// memory only when a save needs it. Lines are then read from memory in text mode:
// each CR LF pair becomes LF (a lone CR, also one at the very end, is an ordinary byte), one
// line read stores at most ReadChunkBytes bytes and stops after an LF, and the end of the
// stream is reached only by a read that finds nothing. 0x1A is an ordinary byte.
// Writing turns each LF into CR LF.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/shared.h"
#include "deck/deck_encoding.h"
#include "platform/platform.h"

// Raw bytes of a file's start held in memory: more than the reads of a full LineTable and the
// start of one more can take, even when each CP932 byte came from three bytes of UTF-8.
constexpr int DeckRawCapacity = (LineSlotCount + 1) * 3 * ReadChunkBytes + Utf8BomBytes;
constexpr int DeckScanChunk = 65536;  // bytes fetched per platform read

struct DeckFile {
    int rawLength;          // bytes of the file's start in raw
    bool complete;          // raw holds the whole file
    bool failed;            // a platform read failed; the file was not read whole
    bool sawNul;            // the file holds a NUL byte
    DeckEncoding encoding;  // as the whole file's bytes say
    EncodingScan scan;      // the detection, fed with every byte
    Utf8ToCp932 toCp932;    // the UTF-8 reading; its error says where a UTF-8 deck fails
    int textLength;         // CP932 bytes in text, converted from raw (UTF-8 decks)
    char raw[DeckRawCapacity];
    char text[DeckRawCapacity + 4];
    char chunk[DeckScanChunk];      // the bytes beyond raw, one platform read at a time
    char spill[DeckScanChunk + 4];  // their conversion, kept only for its checks
};

// Reads the open `file` whole into `f`, closes nothing. A UTF-8 deck's text is in f->text,
// unless f->toCp932.error says where its reading failed.
void deckFileRead(DeckFile* f, PlatformFile file);
// The CP932 text the lines come from: the raw bytes of a CP932 deck, the converted text of a
// UTF-8 one.
const char* deckFileLines(const DeckFile* f, int* length);

struct DeckStream {
    const char* data;  // the text being read
    int pos, len;      // unread bytes are data[pos, len)
    bool atEnd;        // a line read has found nothing more (the stream's end)
};

// Starts reading lines from data[0, len).
void deckStreamStart(DeckStream* stream, const char* data, int len);
// Reads one line into `slot`: at most ReadChunkBytes bytes and a NUL; stops after an LF.
// Stores nothing (the empty string) when nothing is left. Returns the bytes stored.
int deckStreamReadLine(DeckStream* stream, char* slot);

// Appends `text` to out[at, capacity) with each LF written as CR LF; returns the new length.
// Stops early, without overrunning, when the room runs out.
size_t deckEncodeText(char* out, size_t at, size_t capacity, const char* text);
