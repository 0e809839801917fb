// Deck encoding detection and the UTF-8 <-> CP932 converters over the program's own table.
// UTF-8 is read strictly: overlong forms, surrogates and values above U+10FFFF are invalid.
#include "deck/deck_encoding.h"

#include <cstring>

#include "deck/cp932_table.h"
#include "deck/deck_format.h"

namespace {

// How a byte starts a UTF-8 sequence: the continuation bytes it needs (-1: it starts none),
// the range of the first continuation byte and the value bits it carries.
struct Utf8Lead {
    int need;
    unsigned char lo, hi;
    uint32_t bits;
};

constexpr Utf8Lead utf8Lead(unsigned char b)
{
    if (b < 0x80) return {0, 0, 0, b};
    if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF, b & 0x1Fu};
    if (b == 0xE0) return {2, 0xA0, 0xBF, 0};
    if (b == 0xED) return {2, 0x80, 0x9F, b & 0x0Fu};
    if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF, b & 0x0Fu};
    if (b == 0xF0) return {3, 0x90, 0xBF, 0};
    if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF, b & 0x07u};
    if (b == 0xF4) return {3, 0x80, 0x8F, 4};
    return {-1, 0, 0, 0};
}

// A lead byte of three bytes whose continuations may be any of 0x80-0xBF (0xE0 rules out
// overlong forms and 0xED surrogates with narrower ranges).
constexpr bool isPlainLead3(unsigned char b) { return b >= 0xE1 && b <= 0xEF && b != 0xED; }

inline bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// utf8Lead of every byte, looked up once for each character of a deck.
struct LeadTable {
    Utf8Lead of[256];
};

constexpr LeadTable makeLeadTable()
{
    LeadTable table{};
    for (int b = 0; b < 256; ++b) table.of[b] = utf8Lead(static_cast<unsigned char>(b));
    return table;
}

constexpr LeadTable leads = makeLeadTable();

// The table row of a lead byte, or -1 for a byte that leads no pair.
int leadIndex(unsigned char b)
{
    if (!isLeadByte(b)) return -1;
    return b < 0xE0 ? b - 0x81 : b - 0xE0 + (0x9F - 0x81 + 1);
}

// The Unicode character of a lead/trail pair, or 0.
uint16_t decodePair(unsigned char lead, unsigned char trail)
{
    int row = leadIndex(lead);
    if (row < 0 || trail < Cp932TrailFirst || trail >= Cp932TrailFirst + Cp932TrailSpan) return 0;
    return cp932DoubleTable[row][trail - Cp932TrailFirst];
}

void fail(ConvertError* error, ConvertStatus status, uint32_t line, uint64_t offset)
{
    error->status = status;
    error->line = line;
    error->offset = offset;
}

// Room the UTF-8 converter keeps before it takes another byte: one character's CP932 form.
constexpr size_t Cp932CharMax = 2;
// Room the CP932 converter keeps: one BMP character's UTF-8 form.
constexpr size_t Utf8CharMax = 3;

// Every BMP character's CP932 code plus one (0: none), filled once from the sorted table, so
// that each character of a UTF-8 deck costs one lookup and no search. Static storage: nothing
// is allocated, and only the pages of the characters met are ever touched.
const uint16_t* encodeIndex()
{
    static uint16_t index[0x10000];
    static const bool filled = [] {
        // From the end, so that where a character is listed twice its first code wins.
        for (int i = cp932EncodeCount - 1; i >= 0; --i)
            index[cp932EncodeTable[i].unicode] = static_cast<uint16_t>(cp932EncodeTable[i].code + 1);
        return true;
    }();
    static_cast<void>(filled);
    return index;
}

}  // namespace

// ---- Single characters ---------------------------------------------------------------------

int32_t cp932CodeToUnicode(unsigned code)
{
    if (code < 0x100) {
        uint16_t u = cp932SingleTable[code];
        return u == Cp932NoSingle ? -1 : u;
    }
    if (code > 0xFFFF) return -1;
    uint16_t u = decodePair(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code));
    return u == 0 ? -1 : u;
}

int32_t unicodeToCp932Code(uint32_t codePoint)
{
    if (codePoint < 0x80) return static_cast<int32_t>(codePoint);
    if (codePoint > 0xFFFF) return -1;
    return encodeIndex()[codePoint] - 1;
}

bool cp932CodeRoundTrips(unsigned code)
{
    if (cp932CodeToUnicode(code) < 0) return false;
    int lo = 0, hi = cp932NoRoundTripCount;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (cp932NoRoundTrip[mid] < code) lo = mid + 1;
        else hi = mid;
    }
    return !(lo < cp932NoRoundTripCount && cp932NoRoundTrip[lo] == code);
}

// ---- Detection -----------------------------------------------------------------------------

namespace {

// The mark can only be the very first bytes; once it is whole the answer is known.
void matchBom(EncodingScan* s, const char* bytes, size_t n)
{
    for (size_t k = 0; k < n && s->offset + k < Utf8BomBytes; ++k) {
        if (s->bomMatched == static_cast<int>(s->offset + k) &&
            static_cast<unsigned char>(bytes[k]) == static_cast<unsigned char>(Utf8Bom[s->offset + k]))
            ++s->bomMatched;
    }
}

}  // namespace

void encodingScanStart(EncodingScan* s)
{
    *s = EncodingScan{};
}

void encodingScanFeed(EncodingScan* s, const char* bytes, size_t n)
{
    if (encodingScanDecided(s)) return;
    matchBom(s, bytes, n);
    if (encodingScanDecided(s)) return;
    // Only a broken sequence decides. The scan works on a copy, kept in registers.
    EncodingScan t = *s;
    size_t i = 0;
    for (; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (t.need == 0 && n - i >= 3 && isPlainLead3(b) && isContinuation(bytes[i + 1]) &&
            isContinuation(bytes[i + 2])) {
            // A whole character of three bytes, as kana and kanji are.
            t.sawLong = true;
            i += 2;
            continue;
        }
        if (t.need > 0) {
            if (b < t.lo || b > t.hi) {
                t.invalid = true;
                ++i;
                break;
            }
            t.lo = 0x80;
            t.hi = 0xBF;
            ++t.length;
            if (--t.need == 0 && t.length >= 3) t.sawLong = true;
        } else if (b >= 0x80) {
            const Utf8Lead& lead = leads.of[b];
            if (lead.need < 0) {
                t.invalid = true;
                ++i;
                break;
            }
            t.need = lead.need;
            t.length = 1;
            t.lo = lead.lo;
            t.hi = lead.hi;
        }
    }
    t.offset += i;
    *s = t;
}

void encodingScanFollow(EncodingScan* s, const char* bytes, size_t n, const Utf8ToCp932* conv)
{
    if (encodingScanDecided(s)) return;
    matchBom(s, bytes, n);
    if (encodingScanDecided(s)) return;
    s->offset += n;
    s->need = conv->need;
    s->length = conv->length;
    s->lo = conv->lo;
    s->hi = conv->hi;
    s->sawLong = conv->sawLong;
}

bool encodingScanDecided(const EncodingScan* s)
{
    return s->invalid || s->bomMatched == Utf8BomBytes;
}

DeckEncoding encodingScanResult(const EncodingScan* s)
{
    if (s->bomMatched == Utf8BomBytes) return DeckUtf8Bom;
    // A sequence cut by the end of the file is invalid too.
    if (s->invalid || s->need > 0 || !s->sawLong) return DeckCp932;
    return DeckUtf8;
}

DeckEncoding detectDeckEncoding(const char* bytes, size_t n)
{
    EncodingScan scan;
    encodingScanStart(&scan);
    encodingScanFeed(&scan, bytes, n);
    return encodingScanResult(&scan);
}

// ---- UTF-8 to CP932 ------------------------------------------------------------------------

void utf8ToCp932Start(Utf8ToCp932* c, bool dropBom)
{
    *c = Utf8ToCp932{};
    c->line = 1;
    c->dropBom = dropBom;
}

namespace {

constexpr uint64_t HighBits = 0x8080808080808080u;
constexpr uint64_t LowBits = 0x7F7F7F7F7F7F7F7Fu;

// LF bytes among the eight ASCII bytes of `word`: each byte equal to LF becomes 0x80 exactly.
inline uint32_t lfCount(uint64_t word)
{
    uint64_t x = word ^ 0x0A0A0A0A0A0A0A0Au;
    uint64_t zero = ~(((x & LowBits) + LowBits) | x | LowBits);
    return static_cast<uint32_t>(((zero >> 7) * 0x0101010101010101u) >> 56);
}

// The CP932 form of `u` from the index entry, stored without a branch on its length.
inline size_t putCode(char* out, unsigned entry)
{
    unsigned code = entry - 1;
    const bool pair = code > 0xFF;
    out[0] = static_cast<char>(pair ? code >> 8 : code);
    out[1] = static_cast<char>(code);
    return pair ? 2 : 1;
}

// What the fast way took, for the converter's state afterwards to be the one the byte-by-byte
// way leaves.
struct FastTaken {
    size_t lastAt;   // input position of the last character of two or three bytes
    int lastLength;  // its length; 0 when none was taken
    bool sawLong;    // one of three bytes was taken
};

// Takes, while the converter is between characters, runs of ASCII eight bytes at a time and
// whole characters of two and three bytes that CP932 holds, each one lookup in the index.
// Stops at the first byte that needs the byte-by-byte way: a character cut by the input's end,
// one that CP932 cannot hold, the mark, a lead byte with narrower continuations (0xE0, 0xED),
// one of four bytes, anything invalid, or too little room.
FastTaken takeFast(const unsigned char* in, size_t inLen, size_t* iAt, char* out, size_t outCap,
                   size_t* wAt, uint32_t* line)
{
    const uint16_t* index = encodeIndex();
    FastTaken taken{0, 0, false};
    size_t i = *iAt, w = *wAt;
    uint32_t lines = *line;
    while (i < inLen && outCap - w >= Cp932CharMax) {
        unsigned b = in[i];
        if (b < 0x80) {
            // The byte-by-byte way takes eight bytes only with room for one more character
            // before each of them.
            while (inLen - i >= 8 && outCap - w >= 8 + Cp932CharMax - 1) {
                uint64_t word;
                std::memcpy(&word, in + i, 8);
                if ((word & HighBits) != 0) break;
                std::memcpy(out + w, &word, 8);
                lines += lfCount(word);
                i += 8;
                w += 8;
            }
            while (i < inLen && outCap - w >= Cp932CharMax && in[i] < 0x80) {
                lines += in[i] == '\n';
                out[w++] = static_cast<char>(in[i++]);
            }
            continue;
        }
        if (b - 0xE1u <= 0xEFu - 0xE1u && b != 0xED) {
            // Kana and kanji: the length is known from the branch, not from a load.
            if (inLen - i < 3) break;
            unsigned c1 = in[i + 1] ^ 0x80u, c2 = in[i + 2] ^ 0x80u;
            if ((c1 | c2) >= 0x40) break;
            uint32_t u = (b & 0x0Fu) << 12 | c1 << 6 | c2;
            unsigned entry = index[u];
            // The mark is left to the byte-by-byte way, which drops it at the very start.
            if (entry == 0 || u == 0xFEFF) break;
            w += putCode(out + w, entry);
            taken.lastAt = i;
            taken.lastLength = 3;
            taken.sawLong = true;
            i += 3;
        } else if (b - 0xC2u <= 0xDFu - 0xC2u) {
            if (inLen - i < 2) break;
            unsigned c1 = in[i + 1] ^ 0x80u;
            if (c1 >= 0x40) break;
            unsigned entry = index[(b & 0x1Fu) << 6 | c1];
            if (entry == 0) break;
            w += putCode(out + w, entry);
            taken.lastAt = i;
            taken.lastLength = 2;
            i += 2;
        } else {
            break;
        }
    }
    *iAt = i;
    *wAt = w;
    *line = lines;
    return taken;
}

// The value of the whole, valid character of `length` bytes at `p`.
uint32_t codePointOf(const unsigned char* p, int length)
{
    if (length == 2) return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
}

}  // namespace

size_t utf8ToCp932(Utf8ToCp932* conv, const char* in, size_t inLen, size_t* used, char* out,
                   size_t outCap)
{
    // The state is worked on as a copy: `out` may alias anything, and every store to it would
    // otherwise send the state back to memory.
    Utf8ToCp932 c = *conv;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(in);
    size_t i = 0, w = 0;
    while (i < inLen && c.error.status == ConvertOk && outCap - w >= Cp932CharMax) {
        if (c.need == 0) {
            size_t from = i;
            FastTaken taken = takeFast(bytes, inLen, &i, out, outCap, &w, &c.line);
            if (taken.lastLength != 0) {
                c.start = c.offset + (taken.lastAt - from);
                c.codePoint = codePointOf(bytes + taken.lastAt, taken.lastLength);
                c.length = taken.lastLength;
                c.lo = 0x80;
                c.hi = 0xBF;
            }
            c.sawLong = c.sawLong || taken.sawLong;
            c.offset += i - from;
            if (i == inLen || outCap - w < Cp932CharMax) break;
        }
        // Between characters the fast way has taken every ASCII byte it had room for: what is
        // left starts a character of another kind, or breaks the text.
        unsigned char b = bytes[i];
        if (c.need == 0) {
            const Utf8Lead& lead = leads.of[b];
            if (lead.need < 0) {
                fail(&c.error, ConvertInvalidUtf8, c.line, c.offset);
                break;
            }
            c.start = c.offset;
            c.need = lead.need;
            c.length = 1;
            c.lo = lead.lo;
            c.hi = lead.hi;
            c.codePoint = lead.bits;
        } else {
            if (b < c.lo || b > c.hi) {
                fail(&c.error, ConvertInvalidUtf8, c.line, c.start);
                break;
            }
            c.codePoint = c.codePoint << 6 | (b & 0x3Fu);
            c.lo = 0x80;
            c.hi = 0xBF;
            ++c.length;
            if (--c.need == 0) {
                if (c.length >= 3) c.sawLong = true;
                if (c.dropBom && c.start == 0 && c.codePoint == 0xFEFF) {
                    // the mark gives nothing
                } else {
                    int32_t code = unicodeToCp932Code(c.codePoint);
                    if (code < 0) {
                        fail(&c.error, ConvertNotInCp932, c.line, c.start);
                        break;
                    }
                    if (code > 0xFF) out[w++] = static_cast<char>(code >> 8);
                    out[w++] = static_cast<char>(code);
                }
            }
        }
        ++i;
        ++c.offset;
    }
    *conv = c;
    *used = i;
    return w;
}

ConvertStatus utf8ToCp932Finish(Utf8ToCp932* c)
{
    if (c->error.status == ConvertOk && c->need > 0)
        fail(&c->error, ConvertInvalidUtf8, c->line, c->start);
    return c->error.status;
}

// ---- CP932 to UTF-8 ------------------------------------------------------------------------

void cp932ToUtf8Start(Cp932ToUtf8* c, bool refuseNoRoundTrip)
{
    *c = Cp932ToUtf8{};
    c->line = 1;
    c->refuseNoRoundTrip = refuseNoRoundTrip;
}

size_t cp932ToUtf8(Cp932ToUtf8* c, const char* in, size_t inLen, size_t* used, char* out,
                   size_t outCap)
{
    size_t i = 0, w = 0;
    while (i < inLen && c->error.status == ConvertOk && outCap - w >= Utf8CharMax) {
        unsigned char b = static_cast<unsigned char>(in[i]);
        unsigned code = b;
        if (c->held) {
            code = static_cast<unsigned>(c->lead) << 8 | b;
        } else if (leadIndex(b) >= 0) {
            c->lead = b;
            c->held = true;
            ++i;
            ++c->offset;
            continue;
        }
        uint64_t start = c->held ? c->offset - 1 : c->offset;
        int32_t u = cp932CodeToUnicode(code);
        if (u < 0) {
            fail(&c->error, ConvertInvalidCp932, c->line, start);
            break;
        }
        if (c->refuseNoRoundTrip && code > 0xFF && !cp932CodeRoundTrips(code)) {
            fail(&c->error, ConvertNoRoundTrip, c->line, start);
            break;
        }
        c->held = false;
        w += encodeUtf8(static_cast<uint32_t>(u), out + w);
        if (b == '\n' && code == b) ++c->line;
        ++i;
        ++c->offset;
    }
    *used = i;
    return w;
}

ConvertStatus cp932ToUtf8Finish(Cp932ToUtf8* c)
{
    if (c->error.status == ConvertOk && c->held)
        fail(&c->error, ConvertInvalidCp932, c->line, c->offset - 1);
    return c->error.status;
}
