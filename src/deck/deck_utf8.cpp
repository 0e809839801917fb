// Where each read of a UTF-8 deck came from, and its write-back. A read of the LineTable may
// end between the two bytes of a CP932 character; that character's bytes in the file then
// belong to neither read alone, and the write-back puts them out once, with the read that
// still holds what they stand for.
#include "deck/deck_utf8.h"

#include <cstring>

#include "deck/deck_encoding.h"
#include "deck/deck_format.h"

DeckSource deckSource;

namespace {

struct Writer {
    const char* raw;
    char* out;
    size_t capacity, at;
    bool ok;
};

void put(Writer* w, char c)
{
    if (w->at == w->capacity) {
        w->ok = false;
        return;
    }
    w->out[w->at++] = c;
}

// The file's own bytes [from, to), with the writer's line-ending rule: an LF that had no CR in
// front of it in the file gets one, as reading it and writing it again would give.
void putRaw(Writer* w, int from, int to)
{
    for (int k = from; k < to; ++k) {
        if (w->raw[k] == '\n' && (k == 0 || w->raw[k - 1] != '\r')) put(w, '\r');
        put(w, w->raw[k]);
    }
}

// CP932 bytes of a changed slot, converted, with each LF written as CR LF.
void putConverted(Writer* w, Cp932ToUtf8* conv, const char* bytes, size_t n)
{
    char utf8[3 * LineSlotSize];
    size_t used = 0;
    size_t made = cp932ToUtf8(conv, bytes, n, &used, utf8, sizeof utf8);
    if (conv->error.status != ConvertOk || used != n) w->ok = false;
    for (size_t i = 0; i < made; ++i) {
        if (utf8[i] == '\n') put(w, '\r');
        put(w, utf8[i]);
    }
}

// Is slot j still what its read gave?
bool unchanged(const DeckSource* source, int j)
{
    int length = 0;
    const char* text = deckFileLines(&source->file, &length);
    DeckStream stream;
    deckStreamStart(&stream, text, length);
    stream.pos = source->readStart[j];
    char original[LineSlotSize];
    deckStreamReadLine(&stream, original);
    return std::strcmp(original, lineTable[j]) == 0;
}

}  // namespace

void findSlotOrigins(DeckSource* source, int count)
{
    const DeckFile& f = source->file;
    Utf8ToCp932 conv;
    utf8ToCp932Start(&conv, false);
    int rawPos = f.encoding == DeckUtf8Bom ? Utf8BomBytes : 0, textPos = 0, j = 0;
    while (j <= count) {
        while (j <= count && source->readStart[j] <= textPos) {
            source->origins[j] = SlotOrigin{rawPos, rawPos};
            ++j;
        }
        if (j > count || rawPos >= f.rawLength) break;
        int length = utf8SequenceLength(static_cast<unsigned char>(f.raw[rawPos]));
        if (length > f.rawLength - rawPos) length = f.rawLength - rawPos;
        char cp932[4];
        size_t used = 0;
        int made = static_cast<int>(
            utf8ToCp932(&conv, f.raw + rawPos, static_cast<size_t>(length), &used, cp932, sizeof cp932));
        if (made == 2 && source->readStart[j] == textPos + 1) {
            source->origins[j] = SlotOrigin{rawPos, rawPos + length};
            ++j;
        }
        textPos += made;
        rawPos += length;
    }
    for (; j <= count; ++j) source->origins[j] = SlotOrigin{rawPos, rawPos};
}

void settleSlotOrigins(DeckSource* source)
{
    if (!source->originsPending) return;
    findSlotOrigins(source, source->originsCount);
    source->originsPending = false;
}

bool writeUtf8Deck(const DeckSource* source, int count, char* out, size_t capacity, size_t* length)
{
    Writer w{source->file.raw, out, capacity, 0, true};
    putRaw(&w, 0, source->origins[0].start);  // the byte-order mark, if the deck had one
    Cp932ToUtf8 conv;
    cp932ToUtf8Start(&conv, false);
    bool converting = false;  // the slot before was converted (conv may wait for a trail byte)
    for (int j = 0; j < count && w.ok; ++j) {
        const SlotOrigin& o = source->origins[j];
        const bool split = o.splitEnd != o.start;
        const char* slot = lineTable[j];
        if (unchanged(source, j)) {
            int from = o.start;
            if (converting && conv.held) {
                // The changed slot before ends in a lead byte: only this slot's first byte, the
                // character's own second byte, completes it.
                if (!split) w.ok = false;
                putConverted(&w, &conv, slot, 1);
                from = o.splitEnd;
            }
            // A split character whose first half the changed slot before no longer holds is
            // written whole, as the file had it.
            converting = false;
            putRaw(&w, from, source->origins[j + 1].start);
        } else {
            if (!converting) {
                cp932ToUtf8Start(&conv, false);
                // The slot before went out as the file's bytes, up to the character it began.
                if (split) putConverted(&w, &conv, lineTable[j - 1] + slotLength(lineTable[j - 1]) - 1, 1);
            }
            putConverted(&w, &conv, slot, slotLength(slot));
            converting = true;
        }
    }
    if (converting && conv.held) w.ok = false;
    *length = w.at;
    return w.ok;
}
