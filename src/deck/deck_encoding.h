// Which encoding a deck file is in, and conversion between UTF-8 and CP932 at the file edge.
//
// The program works on CP932 bytes throughout. A deck is UTF-8 when it starts with the UTF-8
// byte-order mark, or, without the mark, when every byte of it is valid UTF-8 and it holds at
// least one sequence of three or more bytes (kana and kanji are three bytes in UTF-8; a CP932
// deck of half-width katakana alone can look like valid two-byte UTF-8). Every other deck is
// CP932; a pure ASCII deck reads the same either way.
//
// Everything here works in fixed storage: the scan and the converters are small structs the
// caller owns, fed with chunks of any size (a sequence split across two chunks is carried
// over), with no allocation. All conversions use the program's own table (cp932_table.cpp), so
// every platform and tool accepts and refuses the same characters. Characters with two Unicode
// forms for one CP932 code (wave dash and full-width tilde, and the like) encode from either.
#pragma once

#include <cstddef>
#include <cstdint>

enum DeckEncoding : int {
    DeckCp932 = 0,    // the bytes are the deck's text as the program holds it
    DeckUtf8 = 1,     // UTF-8 without a byte-order mark
    DeckUtf8Bom = 2,  // UTF-8 after a byte-order mark (which is no part of the first line)
};

inline constexpr char Utf8Bom[4] = "\xEF\xBB\xBF";
constexpr int Utf8BomBytes = 3;

// ---- Detection -----------------------------------------------------------------------------

struct Utf8ToCp932;

struct EncodingScan {
    uint64_t offset;     // bytes fed so far
    int bomMatched;      // leading bytes that matched the byte-order mark
    int need;            // continuation bytes the current sequence still needs
    int length;          // bytes of the current sequence
    unsigned char lo;    // range of the next continuation byte (rules out overlong forms,
    unsigned char hi;    //   surrogates and values above U+10FFFF)
    bool invalid;        // a byte broke UTF-8 (without a mark the deck is CP932)
    bool sawLong;        // a complete sequence of three or four bytes was seen
};

void encodingScanStart(EncodingScan* scan);
// Feeds the next `n` bytes of the file.
void encodingScanFeed(EncodingScan* scan, const char* bytes, size_t n);
// True once more bytes cannot change the answer (a mark was seen, or UTF-8 broke).
bool encodingScanDecided(const EncodingScan* scan);
// Feeds the next `n` bytes, which the converter `conv` has just taken whole without an error:
// it reads UTF-8 by the same rules, so the scan's state follows from the converter's, with no
// second look at each byte. `conv` must have converted every byte fed so far.
void encodingScanFollow(EncodingScan* scan, const char* bytes, size_t n, const Utf8ToCp932* conv);
// The encoding, once every byte of the file was fed (or the scan is decided).
DeckEncoding encodingScanResult(const EncodingScan* scan);
// The encoding of a whole file held in memory.
DeckEncoding detectDeckEncoding(const char* bytes, size_t n);

// ---- Conversion ----------------------------------------------------------------------------

enum ConvertStatus : int {
    ConvertOk = 0,
    ConvertInvalidUtf8 = 1,    // UTF-8 input broke (also a sequence cut by the end of the input)
    ConvertNotInCp932 = 2,     // a valid character that CP932 cannot hold
    ConvertInvalidCp932 = 3,   // CP932 input holds a byte or pair that is no character
    ConvertNoRoundTrip = 4,    // a CP932 code that would come back as another code (if refused)
};

// Where a conversion stopped. Lines are counted by LF from 1; the offset counts input bytes.
struct ConvertError {
    ConvertStatus status;  // ConvertOk while nothing went wrong
    uint32_t line;         // 1-based line of the offending character
    uint64_t offset;       // input offset of its first byte
};

struct Utf8ToCp932 {
    ConvertError error;
    uint64_t offset;          // input bytes taken so far
    uint64_t start;           // input offset of the sequence being read
    uint32_t line;            // 1-based line of the next input byte
    uint32_t codePoint;       // the sequence's value so far
    int need;                 // continuation bytes the sequence still needs
    int length;               // bytes of the sequence so far
    unsigned char lo, hi;     // range of the next continuation byte
    bool dropBom;             // drop a byte-order mark at offset 0
    bool sawLong;             // a sequence of three or four bytes was taken whole
};

// `dropBom`: a byte-order mark at the very start is taken and gives nothing.
void utf8ToCp932Start(Utf8ToCp932* conv, bool dropBom);
// Converts in[0, inLen) into out[0, outCap). Returns the bytes written and sets *used to the
// input bytes taken: all of them, unless the output ran short or an error stopped it (then
// conv->error says where; later calls take nothing). An output of inLen + 2 bytes always
// takes the whole input.
size_t utf8ToCp932(Utf8ToCp932* conv, const char* in, size_t inLen, size_t* used, char* out,
                   size_t outCap);
// At the end of the input: a sequence still open is invalid UTF-8. Returns the status.
ConvertStatus utf8ToCp932Finish(Utf8ToCp932* conv);

struct Cp932ToUtf8 {
    ConvertError error;
    uint64_t offset;          // input bytes taken so far
    uint32_t line;            // 1-based line of the next input byte
    unsigned char lead;       // a lead byte waiting for its trail byte
    bool held;                // `lead` is set
    bool refuseNoRoundTrip;   // stop at a code that would not come back as itself
};

// `refuseNoRoundTrip`: a code that a conversion back would change (the duplicated NEC and IBM
// codes) stops the conversion with ConvertNoRoundTrip instead of being converted.
void cp932ToUtf8Start(Cp932ToUtf8* conv, bool refuseNoRoundTrip);
// As utf8ToCp932; an output of 3 * inLen bytes always takes the whole input.
size_t cp932ToUtf8(Cp932ToUtf8* conv, const char* in, size_t inLen, size_t* used, char* out,
                   size_t outCap);
// At the end of the input: a lead byte without its trail is invalid CP932. Returns the status.
ConvertStatus cp932ToUtf8Finish(Cp932ToUtf8* conv);

// ---- Single characters ---------------------------------------------------------------------

// The Unicode character of a CP932 code (a byte, or lead << 8 | trail); -1 when it is none.
int32_t cp932CodeToUnicode(unsigned code);
// The CP932 code of a Unicode character; -1 when CP932 cannot hold it.
int32_t unicodeToCp932Code(uint32_t codePoint);
// Does the code come back as itself after a decode and an encode?
bool cp932CodeRoundTrips(unsigned code);

// Bytes of the UTF-8 sequence that `lead` announces by its high bits: 1 for ASCII and for a
// byte that starts none (a continuation byte stands alone).
inline int utf8SequenceLength(unsigned char lead)
{
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}
// Writes the UTF-8 form of `codePoint` (up to U+10FFFF; three bytes at most for a character of
// the Basic Multilingual Plane, four beyond it) at `out`; returns its length.
inline size_t encodeUtf8(uint32_t codePoint, char* out)
{
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}
