// The deck file layer over the platform's binary reads. The translation works on the byte
// stream, not on lines, so a CR LF pair split across two platform reads or two line reads is
// still one LF, exactly as a text-mode runtime stream delivers it.
#include "deck/deck_stream.h"

#include <cstring>

#include "common/content_hash.h"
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
    s->hash = contentHash(s->hash, s->buffer, static_cast<size_t>(n));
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

// Takes what the buffer holds of the current line, at most `want` bytes as text mode delivers
// them. Returns the bytes stored; sets *done when the line is complete (its LF or the limit).
int takeFromBuffer(DeckStream* s, char* out, int want, bool* done)
{
    const char* run = s->buffer + s->pos;
    int avail = s->len - s->pos;
    // One raw byte more than wanted: a CR LF pair gives one byte, so it may end right there.
    int scan = avail < want + 1 ? avail : want + 1;
    const void* lf = std::memchr(run, '\n', static_cast<size_t>(scan));
    if (lf) {
        int i = static_cast<int>(static_cast<const char*>(lf) - run);
        *done = true;
        if (i >= 1 && run[i - 1] == '\r') {
            std::memcpy(out, run, static_cast<size_t>(i - 1));
            out[i - 1] = '\n';
            s->pos += i + 1;
            return i;
        }
        int take = i < want ? i + 1 : want;
        std::memcpy(out, run, static_cast<size_t>(take));
        s->pos += take;
        return take;
    }
    if (scan > want) {
        *done = true;
        std::memcpy(out, run, static_cast<size_t>(want));
        s->pos += want;
        return want;
    }
    // The buffer ends inside the line. A CR at its very end waits: its LF may come next.
    int take = run[avail - 1] == '\r' ? avail - 1 : avail;
    std::memcpy(out, run, static_cast<size_t>(take));
    s->pos += take;
    return take;
}

}  // namespace

bool deckStreamOpen(DeckStream* s, const char* name)
{
    s->file = platformOpenRead(name);
    s->pos = s->len = 0;
    s->rawEnd = s->atEnd = s->failed = s->sawNul = false;
    s->hash = ContentHashStart;
    return s->file != NoFile;
}

int deckStreamReadLine(DeckStream* s, char* slot)
{
    int count = 0;
    bool done = false;
    while (!done && count < ReadChunkBytes) {
        // With two raw bytes or more at hand the buffer needs no refill and holds no lone CR
        // at its end: the usual case goes straight to the scan.
        if (s->len - s->pos < 2) {
            if (!fill(s)) {
                s->atEnd = true;
                break;
            }
            if (s->buffer[s->pos] == '\r' && s->len - s->pos == 1) {
                // A CR that ended the previous buffer: pair it with what the next one begins with.
                int c = nextByte(s);
                slot[count++] = static_cast<char>(c);
                done = c == '\n';
                continue;
            }
        }
        count += takeFromBuffer(s, slot + count, ReadChunkBytes - count, &done);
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
