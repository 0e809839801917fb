// The deck file layer over the platform's binary reads. The translation works on the byte
// stream, not on lines, so a CR LF pair split across two platform reads or two line reads is
// still one LF, exactly as a text-mode runtime stream delivers it.
#include "deck/deck_stream.h"

#include <cstring>

#include "common/shared.h"

namespace {

// Makes at least one raw byte available; false when the file has none left.
bool fill(DeckStream* s)
{
    if (s->pos < s->len) return true;
    if (s->rawEnd || s->failed) return false;
    int n = platformRead(s->file, s->buffer, DeckStreamBufferSize);
    if (n <= 0) {
        if (n < 0) s->failed = true;
        s->rawEnd = true;
        return false;
    }
    s->pos = 0;
    s->len = n;
    if (std::memchr(s->buffer, '\0', static_cast<size_t>(n))) s->sawNul = true;
    return true;
}

// The next byte as text mode delivers it, or -1 at the end. The caller has just seen fill().
int nextByte(DeckStream* s)
{
    char c = s->buffer[s->pos++];
    if (c != '\r') return static_cast<unsigned char>(c);
    if (fill(s) && s->buffer[s->pos] == '\n') {
        ++s->pos;
        return '\n';
    }
    return '\r';
}

}  // namespace

bool deckStreamOpen(DeckStream* s, const char* name)
{
    s->file = platformOpenRead(name);
    s->pos = s->len = 0;
    s->rawEnd = s->atEnd = s->failed = s->sawNul = false;
    return s->file != NoFile;
}

int deckStreamReadLine(DeckStream* s, char* slot)
{
    int count = 0;
    while (count < ReadChunkBytes) {
        if (!fill(s)) {
            s->atEnd = true;
            break;
        }
        // Copy the run of plain bytes at once; CR and LF need a closer look.
        const char* run = s->buffer + s->pos;
        int room = s->len - s->pos;
        if (room > ReadChunkBytes - count) room = ReadChunkBytes - count;
        int i = 0;
        while (i < room && run[i] != '\n' && run[i] != '\r') ++i;
        std::memcpy(slot + count, run, static_cast<size_t>(i));
        count += i;
        s->pos += i;
        if (i == room) continue;
        int c = nextByte(s);
        slot[count++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    slot[count] = '\0';
    return count;
}

void deckStreamScanRest(DeckStream* s)
{
    s->pos = s->len;
    while (!s->sawNul && fill(s)) s->pos = s->len;
}

void deckStreamClose(DeckStream* s)
{
    if (s->file != NoFile) platformCloseRead(s->file);
    s->file = NoFile;
}

size_t deckEncodeText(char* out, size_t at, size_t capacity, const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) {
        size_t need = *p == '\n' ? 2 : 1;
        if (at + need > capacity) break;
        if (*p == '\n') out[at++] = '\r';
        out[at++] = *p;
    }
    return at;
}
