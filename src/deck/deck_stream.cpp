// The deck file layer: the whole-file read and the text-mode line reads from memory. The file's
// start is kept as read, so that a UTF-8 deck's unchanged lines can be written back as their
// very bytes; a file longer than that start is too big for the LineTable in either encoding.
#include "deck/deck_stream.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// While the scan may still find UTF-8, the conversion keeps pace with it: once the bytes have
// shown the file is CP932 there is nothing to convert.
bool mayBeUtf8(const DeckFile* f) { return !(f->scan.invalid && f->scan.bomMatched != Utf8BomBytes); }

// Takes `n` bytes of the file, converting them to `out` (which has room for n + 2).
void take(DeckFile* f, const char* bytes, int n, char* out, int* outLength)
{
    size_t length = static_cast<size_t>(n);
    if (std::memchr(bytes, '\0', length)) f->sawNul = true;
    bool scanning = !encodingScanDecided(&f->scan);
    if (mayBeUtf8(f) && f->toCp932.error.status == ConvertOk) {
        size_t used = 0;
        *outLength += static_cast<int>(utf8ToCp932(&f->toCp932, bytes, length, &used, out, length + 2));
        // Bytes the converter took without an error are valid UTF-8: the scan need not look
        // at them again. Where it stopped, the scan reads the bytes itself.
        if (scanning && f->toCp932.error.status == ConvertOk && used == length) {
            encodingScanFollow(&f->scan, bytes, length, &f->toCp932);
            scanning = false;
        }
    }
    if (scanning) encodingScanFeed(&f->scan, bytes, length);
}

}  // namespace

void deckFileRead(DeckFile* f, PlatformFile file)
{
    f->rawLength = f->textLength = 0;
    f->complete = f->failed = f->sawNul = false;
    encodingScanStart(&f->scan);
    utf8ToCp932Start(&f->toCp932, true);
    int n = 0;
    while (f->rawLength < DeckRawCapacity) {
        int room = DeckRawCapacity - f->rawLength;
        n = platformRead(file, f->raw + f->rawLength, room < DeckScanChunk ? room : DeckScanChunk);
        if (n <= 0) break;
        take(f, f->raw + f->rawLength, n, f->text + f->textLength, &f->textLength);
        f->rawLength += n;
    }
    // Beyond the start only the NUL search, the scan and the conversion's checks go on.
    bool beyond = false;
    while (n > 0 && (n = platformRead(file, f->chunk, DeckScanChunk)) > 0) {
        beyond = true;
        int spilled = 0;
        take(f, f->chunk, n, f->spill, &spilled);
    }
    f->failed = n < 0;
    f->complete = !beyond && !f->failed;
    f->encoding = encodingScanResult(&f->scan);
    if (f->encoding != DeckCp932) utf8ToCp932Finish(&f->toCp932);
}

const char* deckFileLines(const DeckFile* f, int* length)
{
    if (f->encoding == DeckCp932) {
        *length = f->rawLength;
        return f->raw;
    }
    *length = f->textLength;
    return f->text;
}

void deckStreamStart(DeckStream* s, const char* data, int len)
{
    s->data = data;
    s->pos = 0;
    s->len = len;
    s->atEnd = false;
}

namespace {

// Copies p[0, n) to `slot` up to and with its first LF, and returns where that LF is, or n when
// there is none (then all n bytes are copied). One pass: each block of bytes is loaded once,
// stored into the slot and looked at for an LF in registers, sixteen bytes at a time (byte by
// byte where the processor lacks SSE2), with no library call for each read. The slot may get
// up to 15 bytes beyond the LF, which its NUL then ends; n is at most one read and a byte, far
// below a slot.
int copyToLf(const char* p, int n, char* slot)
{
    int k = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    for (; n - k >= 16; k += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(slot + k), bytes);
        int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf));
        if (found != 0) return k + __builtin_ctz(static_cast<unsigned>(found));
    }
#endif
    for (; k < n; ++k) {
        slot[k] = p[k];
        if (p[k] == '\n') return k;
    }
    return n;
}

}  // namespace

int deckStreamReadLine(DeckStream* s, char* slot)
{
    const char* run = s->data + s->pos;
    int avail = s->len - s->pos;
    if (avail == 0) {
        s->atEnd = true;
        slot[0] = '\0';
        return 0;
    }
    // One byte more than a read holds: a CR LF pair gives one byte, so it may end right there.
    int scan = avail < ReadChunkBytes + 1 ? avail : ReadChunkBytes + 1;
    int i = copyToLf(run, scan, slot);
    int count;
    if (i < scan) {
        if (i >= 1 && run[i - 1] == '\r') {
            slot[i - 1] = '\n';
            s->pos += i + 1;
            count = i;
        } else {
            count = i < ReadChunkBytes ? i + 1 : ReadChunkBytes;
            s->pos += count;
        }
    } else {
        // A line longer than a read, or the last line without an ending: a CR at the very end
        // has nothing after it and stays a CR.
        count = scan > ReadChunkBytes ? ReadChunkBytes : avail;
        s->pos += count;
        // A read that wanted more than the file had has met the end.
        if (count < ReadChunkBytes) s->atEnd = true;
    }
    slot[count] = '\0';
    return count;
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
