// Deck encoding: the committed CP932 table against glibc's converter, which decks are taken as
// UTF-8, and the two converters fed in chunks of every size, with their refusals and lines.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "deck/deck_encoding.h"
#include "deck/deck_format.h"

namespace {

// glibc's CP932 converter, one short string at a time; "" with ok false when it refuses.
struct Glibc {
    iconv_t cd;
    Glibc(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Glibc() { iconv_close(cd); }
    bool convert(const std::string& in, std::string* out)
    {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[16];
        char* src = const_cast<char*>(in.data());
        size_t left = in.size(), room = sizeof buffer;
        char* dst = buffer;
        if (iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1) || left != 0) return false;
        if (iconv(cd, nullptr, nullptr, &dst, &room) == static_cast<size_t>(-1)) return false;
        out->assign(buffer, sizeof buffer - room);
        return true;
    }
};

std::string ucs4(uint32_t u)
{
    return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
            static_cast<char>(u)};
}

std::string codeBytes(unsigned code)
{
    if (code < 0x100) return std::string(1, static_cast<char>(code));
    return {static_cast<char>(code >> 8), static_cast<char>(code)};
}

TEST(Cp932Table, AgreesWithGlibcInBothDirections)
{
    Glibc decode("UCS-4BE", "CP932"), encode("CP932", "UCS-4BE");
    ASSERT_NE(decode.cd, reinterpret_cast<iconv_t>(-1));
    std::string out;
    int decoded = 0;
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        if (code >= 0x100 && !isLeadByte(static_cast<unsigned char>(code >> 8))) continue;
        if (code < 0x100 && isLeadByte(static_cast<unsigned char>(code))) {
            EXPECT_EQ(cp932CodeToUnicode(code), -1) << std::hex << code;
            continue;
        }
        int32_t want = -1;
        if (decode.convert(codeBytes(code), &out) && out.size() == 4)
            want = (static_cast<unsigned char>(out[0]) << 24) | (static_cast<unsigned char>(out[1]) << 16) |
                   (static_cast<unsigned char>(out[2]) << 8) | static_cast<unsigned char>(out[3]);
        EXPECT_EQ(cp932CodeToUnicode(code), want) << std::hex << code;
        decoded += want >= 0;
    }
    EXPECT_GT(decoded, 9000);
    for (uint32_t u = 0; u <= 0xFFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        int32_t want = -1;
        if (encode.convert(ucs4(u), &out))
            want = out.size() == 1 ? static_cast<unsigned char>(out[0])
                                   : (static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]);
        EXPECT_EQ(unicodeToCp932Code(u), want) << std::hex << u;
    }
    EXPECT_EQ(unicodeToCp932Code(0x1F600), -1);
    EXPECT_EQ(unicodeToCp932Code(0x20B9F), -1);
}

TEST(Cp932Table, BothUnicodeFormsOfOneCodeEncodeAndTheDuplicatedCodesAreMarked)
{
    struct Form {
        uint32_t a, b;  // the form CP932 decodes to first
        unsigned code;
    };
    const Form forms[] = {
        {0xFF5E, 0x301C, 0x8160},  // full-width tilde, wave dash
        {0x2225, 0x2016, 0x8161},  // parallel to, double vertical line
        {0xFF0D, 0x2212, 0x817C},  // full-width hyphen-minus, minus sign
        {0xFFE0, 0x00A2, 0x8191},  // cent
        {0xFFE1, 0x00A3, 0x8192},  // pound
        {0xFFE2, 0x00AC, 0x81CA},  // not sign
        {0x2015, 0x2014, 0x815C},  // horizontal bar, em dash
    };
    for (const Form& f : forms) {
        EXPECT_EQ(cp932CodeToUnicode(f.code), static_cast<int32_t>(f.a)) << std::hex << f.code;
        EXPECT_EQ(unicodeToCp932Code(f.a), static_cast<int32_t>(f.code));
        EXPECT_EQ(unicodeToCp932Code(f.b), static_cast<int32_t>(f.code));
        EXPECT_TRUE(cp932CodeRoundTrips(f.code));
    }
    struct Duplicate {
        unsigned code, backAs;
    };
    const Duplicate duplicates[] = {
        {0xED40, 0xFA5C},  // 纊: the NEC-selected row comes back as the IBM code
        {0xEEF9, 0x81CA},  // ￢
        {0xFA4A, 0x8754},  // Ⅰ: the IBM Roman numeral comes back as the NEC one
        {0x8790, 0x81E0},  // ≒
    };
    for (const Duplicate& d : duplicates) {
        EXPECT_FALSE(cp932CodeRoundTrips(d.code)) << std::hex << d.code;
        EXPECT_EQ(unicodeToCp932Code(static_cast<uint32_t>(cp932CodeToUnicode(d.code))),
                  static_cast<int32_t>(d.backAs));
        EXPECT_TRUE(cp932CodeRoundTrips(d.backAs));
    }
    EXPECT_TRUE(cp932CodeRoundTrips(0x82A0));   // あ
    EXPECT_FALSE(cp932CodeRoundTrips(0x8540));  // no character at all
}

// ---- Detection -----------------------------------------------------------------------------

TEST(DeckEncodingDetection, TakesUtf8OnlyWithAMarkOrALongValidSequence)
{
    struct Case {
        const char* name;
        std::string bytes;
        DeckEncoding want;
    };
    const Case cases[] = {
        {"empty", "", DeckCp932},
        {"ascii", "lend\nCould you lend me your pen?\n", DeckCp932},
        {"mark alone", "\xEF\xBB\xBF", DeckUtf8Bom},
        {"mark then ascii", "\xEF\xBB\xBFlend\n", DeckUtf8Bom},
        {"mark then invalid", "\xEF\xBB\xBF\x82\xA0\n", DeckUtf8Bom},
        {"kana", "\xE3\x81\x82\n", DeckUtf8},
        {"four bytes", "a \xF0\x9F\x98\x80\n", DeckUtf8},
        {"cp932 kana", "\x82\xA0\x82\xA2\n", DeckCp932},
        {"cp932 marks", "\x81\x9B\x81\x7E\n", DeckCp932},
        {"half-width tsu and bar", "\xC2\xB0\n", DeckCp932},  // ﾂｰ is also valid "°"
        {"half-width te and small i", "\xC3\xA8\n", DeckCp932},
        {"level-2 kanji and full stop", "\xE8\x9F\x81\x42\n", DeckUtf8},  // 陝。 reads as 蟁B
        {"two-byte utf-8 only", "caf\xC3\xA9\n", DeckCp932},
        {"long sequence then invalid", "\xE3\x81\x82\x82\xA0", DeckCp932},
        {"cut at the end", "\xE3\x81\x82\xE3\x81", DeckCp932},
        {"start of a mark only", "\xEF\xBB", DeckCp932},
        {"overlong", "\xE0\x80\xAF\xE3\x81\x82", DeckCp932},
        {"surrogate", "\xED\xA0\x80\xE3\x81\x82", DeckCp932},
        {"above U+10FFFF", "\xF4\x90\x80\x80\xE3\x81\x82", DeckCp932},
        {"mark later in the file", "a\xEF\xBB\xBF", DeckUtf8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detectDeckEncoding(c.bytes.data(), c.bytes.size()), c.want) << c.name;
        // Fed byte by byte, the scan must come to the same answer.
        EncodingScan scan;
        encodingScanStart(&scan);
        for (char b : c.bytes) encodingScanFeed(&scan, &b, 1);
        EXPECT_EQ(encodingScanResult(&scan), c.want) << c.name << ", byte by byte";
        // As a load reads the file: the scan follows the converter while it takes every byte,
        // and reads the bytes itself from where the converter stops.
        for (size_t chunk : {1, 2, 3}) {
            encodingScanStart(&scan);
            Utf8ToCp932 conv;
            utf8ToCp932Start(&conv, true);
            for (size_t at = 0; at < c.bytes.size(); at += chunk) {
                size_t n = std::min(chunk, c.bytes.size() - at), used = 0;
                char out[8];
                bool converted = false;
                if (conv.error.status == ConvertOk) {
                    utf8ToCp932(&conv, c.bytes.data() + at, n, &used, out, sizeof out);
                    converted = conv.error.status == ConvertOk && used == n;
                }
                if (converted) encodingScanFollow(&scan, c.bytes.data() + at, n, &conv);
                else encodingScanFeed(&scan, c.bytes.data() + at, n);
            }
            EXPECT_EQ(encodingScanResult(&scan), c.want) << c.name << ", following in " << chunk;
        }
    }
}

TEST(DeckEncodingDetection, WholeDecksOfHalfWidthKatakanaStayCp932)
{
    // Every deck here is valid UTF-8 from its first byte to its last: half-width katakana in
    // pairs of a letter ﾂ-ﾟ (C2-DF) and a letter or mark ｡-ｿ (A1-BF), between ASCII. No such
    // pair is three bytes, so each must stay CP932; the same text in UTF-8 is UTF-8.
    struct Case {
        const char* name;
        std::string cp932, utf8;
    };
    const Case cases[] = {
        {"one card, CR LF", "homestay\r\nA homestay?\r\n\xCE\xB0\xD1\xBD\xC3\xA8.\r\n\r\n",
         "homestay\r\nA homestay?\r\n\xEF\xBE\x8E\xEF\xBD\xB0\xEF\xBE\x91\xEF\xBD\xBD\xEF\xBE\x83\xEF\xBD\xA8.\r\n\r\n"},
        {"every line Japanese, LF",
         "\xC3\xA8\n\xC2\xB0 \xCF\xB2?\n\xD7\xB2 \xC4\xB0.\n\n\xC8\xAF\n\xC3\xA8?\n\xCF\xB2.\n\n",
         "\xEF\xBE\x83\xEF\xBD\xA8\n\xEF\xBE\x82\xEF\xBD\xB0 \xEF\xBE\x8F\xEF\xBD\xB2?\n"
         "\xEF\xBE\x97\xEF\xBD\xB2 \xEF\xBE\x84\xEF\xBD\xB0.\n\n\xEF\xBE\x88\xEF\xBD\xAF\n"
         "\xEF\xBE\x83\xEF\xBD\xA8?\n\xEF\xBE\x8F\xEF\xBD\xB2.\n\n"},
    };
    for (const Case& c : cases) {
        EncodingScan scan;
        encodingScanStart(&scan);
        encodingScanFeed(&scan, c.cp932.data(), c.cp932.size());
        ASSERT_FALSE(scan.invalid || scan.need > 0) << c.name << ": the CP932 deck must read as UTF-8";
        EXPECT_EQ(detectDeckEncoding(c.cp932.data(), c.cp932.size()), DeckCp932) << c.name;
        EXPECT_EQ(detectDeckEncoding(c.utf8.data(), c.utf8.size()), DeckUtf8) << c.name;
    }
    // Forty cards of such pairs are still no UTF-8.
    std::string big;
    for (int i = 0; i < 40; ++i) big += "tea\r\nTea?\r\n\xC3\xA8\xC2\xB0 \xCE\xB0.\r\n\r\n";
    EXPECT_EQ(detectDeckEncoding(big.data(), big.size()), DeckCp932);
}

TEST(DeckEncodingDetection, IsDecidedAsSoonAsMoreBytesCannotChangeIt)
{
    EncodingScan scan;
    encodingScanStart(&scan);
    encodingScanFeed(&scan, "\xEF\xBB", 2);
    EXPECT_FALSE(encodingScanDecided(&scan));
    encodingScanFeed(&scan, "\xBF", 1);
    EXPECT_TRUE(encodingScanDecided(&scan));

    encodingScanStart(&scan);
    encodingScanFeed(&scan, "\xE3\x81\x82", 3);
    EXPECT_FALSE(encodingScanDecided(&scan));  // a later byte may still break UTF-8
    encodingScanFeed(&scan, "\x82\xA0", 2);
    EXPECT_TRUE(encodingScanDecided(&scan));
    EXPECT_EQ(encodingScanResult(&scan), DeckCp932);
}

// ---- Conversion ----------------------------------------------------------------------------

struct Converted {
    std::string out;
    ConvertError error;
};

// Runs a whole input through utf8ToCp932 in chunks of `chunk` bytes, with an output of the
// promised size for each chunk; every call must take its whole chunk unless it stops.
Converted toCp932(const std::string& in, size_t chunk, bool dropBom = true)
{
    Utf8ToCp932 conv;
    utf8ToCp932Start(&conv, dropBom);
    Converted r;
    for (size_t at = 0; at < in.size(); at += chunk) {
        size_t n = std::min(chunk, in.size() - at), used = 0;
        std::vector<char> out(n + 2);
        size_t w = utf8ToCp932(&conv, in.data() + at, n, &used, out.data(), out.size());
        r.out.append(out.data(), w);
        if (conv.error.status != ConvertOk) break;
        EXPECT_EQ(used, n) << "chunk at " << at;
    }
    utf8ToCp932Finish(&conv);
    r.error = conv.error;
    return r;
}

Converted toUtf8(const std::string& in, size_t chunk, bool refuseNoRoundTrip = false)
{
    Cp932ToUtf8 conv;
    cp932ToUtf8Start(&conv, refuseNoRoundTrip);
    Converted r;
    for (size_t at = 0; at < in.size(); at += chunk) {
        size_t n = std::min(chunk, in.size() - at), used = 0;
        std::vector<char> out(3 * n);
        size_t w = cp932ToUtf8(&conv, in.data() + at, n, &used, out.data(), out.size());
        r.out.append(out.data(), w);
        if (conv.error.status != ConvertOk) break;
        EXPECT_EQ(used, n) << "chunk at " << at;
    }
    cp932ToUtf8Finish(&conv);
    r.error = conv.error;
    return r;
}

const size_t Chunks[] = {1, 2, 3, 5, 64, 100000};

// A deck in UTF-8 and the CP932 the program holds for it: marks, a masked keyword, kana,
// kanji, half-width katakana, the characters with two Unicode forms (either form gives the
// one code), CR LF and LF.
const char SampleUtf8[] =
    "@\xE8\xB2\xB8\xE3\x81\x99\r\n"                      // @貸す
    "\xE3\x83\x9A\xE3\x83\xB3\xE3\x82\x92\xE8\xB2\xB8\xE3\x81\x97\xE3\x81\xA6?\n"  // ペンを貸して?
    "lend \xEF\xBD\xB6\xEF\xBE\x9E.\n"                   // ｶﾞ half-width
    "\xE2\x97\x8B\xC3\x97\xE2\x96\xB3\xE2\x98\x86\n"     // ○×△☆
    "\xE3\x80\x9C\xEF\xBD\x9E \xE2\x80\x96\xE2\x88\xA5 \xE2\x88\x92\xEF\xBC\x8D "
    "\xC2\xA2\xEF\xBF\xA0 \xC2\xA3\xEF\xBF\xA1 \xC2\xAC\xEF\xBF\xA2 \xE2\x80\x94\xE2\x80\x95\n";
const char SampleCp932[] =
    "@\x91\xDD\x82\xB7\r\n"
    "\x83\x79\x83\x93\x82\xF0\x91\xDD\x82\xB5\x82\xC4?\n"
    "lend \xB6\xDE.\n"
    "\x81\x9B\x81\x7E\x81\xA2\x81\x99\n"
    "\x81\x60\x81\x60 \x81\x61\x81\x61 \x81\x7C\x81\x7C "
    "\x81\x91\x81\x91 \x81\x92\x81\x92 \x81\xCA\x81\xCA \x81\x5C\x81\x5C\n";

TEST(DeckConversion, Utf8ToCp932InChunksOfAnySize)
{
    for (size_t chunk : Chunks) {
        Converted r = toCp932(SampleUtf8, chunk);
        EXPECT_EQ(r.error.status, ConvertOk) << chunk;
        EXPECT_EQ(r.out, SampleCp932) << chunk;
        // The mark is dropped only at the very start.
        Converted marked = toCp932(std::string("\xEF\xBB\xBF") + SampleUtf8, chunk);
        EXPECT_EQ(marked.out, SampleCp932) << chunk;
    }
}

TEST(DeckConversion, Cp932ToUtf8GivesTheFirstFormAndEveryCodeComesBack)
{
    for (size_t chunk : Chunks) {
        Converted r = toUtf8("\x82\xA0\xB6\n\x81\x60\x81\x9B", chunk);
        EXPECT_EQ(r.error.status, ConvertOk);
        EXPECT_EQ(r.out, "\xE3\x81\x82\xEF\xBD\xB6\n\xEF\xBD\x9E\xE2\x97\x8B") << chunk;
    }
    // Every code that round-trips comes back byte for byte through both converters, in one
    // text, with odd chunk sizes so that pairs and sequences are split everywhere.
    std::string all;
    for (unsigned code = 1; code <= 0xFFFF; ++code)
        if (cp932CodeToUnicode(code) >= 0 && cp932CodeRoundTrips(code)) all += codeBytes(code);
    Converted utf8 = toUtf8(all, 7);
    ASSERT_EQ(utf8.error.status, ConvertOk);
    EXPECT_EQ(detectDeckEncoding(utf8.out.data(), utf8.out.size()), DeckUtf8);
    Converted back = toCp932(utf8.out, 11);
    ASSERT_EQ(back.error.status, ConvertOk);
    EXPECT_EQ(back.out, all);
}

TEST(DeckConversion, RefusalsNameTheLineAndTheOffsetAndStopThere)
{
    struct Case {
        const char* name;
        std::string in;
        bool fromUtf8;
        ConvertStatus status;
        uint32_t line;
        uint64_t offset;
        std::string before;  // what was converted up to the refusal
    };
    const Case cases[] = {
        {"emoji", "a\nb\n\xF0\x9F\x98\x80\n", true, ConvertNotInCp932, 3, 4, "a\nb\n"},
        {"rare kanji", "\xF0\xA0\xAE\x9F", true, ConvertNotInCp932, 1, 0, ""},  // 𠮟
        {"mark inside the text", "a\xEF\xBB\xBF", true, ConvertNotInCp932, 1, 1, "a"},
        {"cp932 in utf-8", "ok\n\x82\xA0\n", true, ConvertInvalidUtf8, 2, 3, "ok\n"},
        {"line end inside a sequence", "\xE3\x81\n", true, ConvertInvalidUtf8, 1, 0, ""},
        {"cut by the end", "x\n\xE3\x81", true, ConvertInvalidUtf8, 2, 2, "x\n"},
        {"overlong", "\xC0\xAF", true, ConvertInvalidUtf8, 1, 0, ""},
        {"surrogate", "\xED\xB0\x80", true, ConvertInvalidUtf8, 1, 0, ""},
        {"not a character", "\n\n\x80", false, ConvertInvalidCp932, 3, 2, "\n\n"},
        {"bad trail", "\x82\xA0\x82\n", false, ConvertInvalidCp932, 1, 2, "\xE3\x81\x82"},
        {"lead at the end", "\n\x82", false, ConvertInvalidCp932, 2, 1, "\n"},
        {"empty code", "\x85\x40", false, ConvertInvalidCp932, 1, 0, ""},
    };
    for (const Case& c : cases) {
        for (size_t chunk : Chunks) {
            Converted r = c.fromUtf8 ? toCp932(c.in, chunk) : toUtf8(c.in, chunk);
            EXPECT_EQ(r.error.status, c.status) << c.name << " " << chunk;
            EXPECT_EQ(r.error.line, c.line) << c.name << " " << chunk;
            EXPECT_EQ(r.error.offset, c.offset) << c.name << " " << chunk;
            EXPECT_EQ(r.out, c.before) << c.name << " " << chunk;
        }
    }
    // A mark at the start is a character like any other when the caller does not drop it.
    EXPECT_EQ(toCp932("\xEF\xBB\xBF", 3, false).error.status, ConvertNotInCp932);
    // The duplicated codes convert, unless the caller asks for codes that come back as they are.
    EXPECT_EQ(toUtf8("\xED\x40", 2).out, "\xE7\xBA\x8A");
    Converted refused = toUtf8("a\n\xED\x40", 2, true);
    EXPECT_EQ(refused.error.status, ConvertNoRoundTrip);
    EXPECT_EQ(refused.error.line, 2u);
    EXPECT_EQ(refused.out, "a\n");
}

// Converts all of `in` through `convert` into outputs of `room` bytes, checking that every
// call makes progress and writes nothing past its room.
template <typename Conv, typename Convert>
std::string convertInRoom(Conv* conv, Convert convert, const std::string& in, size_t room)
{
    std::string out;
    size_t at = 0;
    while (at < in.size()) {
        std::vector<char> buffer(room + 4, '#');
        size_t used = 0;
        size_t w = convert(conv, in.data() + at, in.size() - at, &used, buffer.data(), room);
        EXPECT_TRUE(used > 0 || w > 0) << room;
        EXPECT_EQ(std::string(buffer.data() + room, 4), "####") << "written past the room " << room;
        if (used == 0 && w == 0) break;
        out.append(buffer.data(), w);
        at += used;
    }
    return out;
}

TEST(DeckConversion, AShortOutputStopsBetweenCharactersAndTheRestFollows)
{
    // Outputs of every size from the smallest: the converter takes what fits, never cuts a
    // character, and the pieces together are the whole conversion.
    for (size_t room = 2; room <= 8; ++room) {
        Utf8ToCp932 conv;
        utf8ToCp932Start(&conv, true);
        EXPECT_EQ(convertInRoom(&conv, utf8ToCp932, SampleUtf8, room), SampleCp932) << room;
        EXPECT_EQ(utf8ToCp932Finish(&conv), ConvertOk);
    }
    for (size_t room = 3; room <= 8; ++room) {
        Cp932ToUtf8 conv;
        cp932ToUtf8Start(&conv, false);
        std::string utf8 = convertInRoom(&conv, cp932ToUtf8, SampleCp932, room);
        EXPECT_EQ(cp932ToUtf8Finish(&conv), ConvertOk);
        EXPECT_EQ(toCp932(utf8, 100).out, SampleCp932) << room;
    }
}

TEST(DeckConversion, RandomTextKeepsThePromisedOutputBound)
{
    // Random mixes of one- to three-byte characters, in random chunks: with an output of
    // inLen + 2 (to CP932) or 3 * inLen (to UTF-8) every call takes its whole chunk.
    std::mt19937 draw(20261222);
    const uint32_t pool[] = {'a', '\n', 0xA2, 0xD7, 0x3042, 0x6F22, 0xFF76, 0xFF5E, 0x301C, 0xE000};
    for (int round = 0; round < 200; ++round) {
        std::string utf8;
        for (int k = draw() % 60; k > 0; --k) {
            uint32_t u = pool[draw() % (sizeof pool / sizeof pool[0])];
            char b[3];
            int n = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
            if (n == 1) b[0] = static_cast<char>(u);
            if (n == 2) b[0] = static_cast<char>(0xC0 | (u >> 6)), b[1] = static_cast<char>(0x80 | (u & 0x3F));
            if (n == 3)
                b[0] = static_cast<char>(0xE0 | (u >> 12)), b[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                b[2] = static_cast<char>(0x80 | (u & 0x3F));
            utf8.append(b, static_cast<size_t>(n));
        }
        size_t chunk = 1 + draw() % 9;
        Converted cp = toCp932(utf8, chunk);
        ASSERT_EQ(cp.error.status, ConvertOk);
        Converted back = toUtf8(cp.out, chunk);
        ASSERT_EQ(back.error.status, ConvertOk);
        EXPECT_EQ(toCp932(back.out, chunk).out, cp.out);
    }
}

// The converter's whole state, for comparing two ways of feeding it.
std::string stateOf(const Utf8ToCp932& c)
{
    return std::to_string(c.error.status) + "/" + std::to_string(c.error.line) + "/" +
           std::to_string(c.error.offset) + " offset " + std::to_string(c.offset) + " start " +
           std::to_string(c.start) + " line " + std::to_string(c.line) + " cp " +
           std::to_string(c.codePoint) + " need " + std::to_string(c.need) + " length " +
           std::to_string(c.length) + " lo " + std::to_string(c.lo) + " hi " +
           std::to_string(c.hi) + " long " + std::to_string(c.sawLong);
}

TEST(DeckConversion, LargeInputsAndRoomsGiveWhatOneByteAtATimeGives)
{
    // One byte a call never lets a character of several bytes be taken whole, so it is the
    // byte-by-byte way throughout. Whole inputs, with the promised room or with too little,
    // must give the same bytes, the same stop and the same state: runs of ASCII of every
    // length and alignment, LFs among them, characters of two and three bytes that convert
    // (one of them to a single byte), and ones that need the slow way (0xE0 and 0xED leads,
    // the mark, four bytes, a character CP932 lacks, bytes that break UTF-8).
    std::mt19937 draw(20261223);
    const char* const pool[] = {"a", "\n", "0123456789abcdef", "xyz\nxyz\n", "\xC3\x97",
                                "\xC2\xA2", "\xE3\x81\x82", "\xE6\xBC\xA2", "\xEF\xBD\xB6",
                                "\xE0\xA4\x85", "\xED\x95\x9C", "\xEF\xBB\xBF", "\xC3\xA9",
                                "\xF0\x9F\x98\x80", "\xE2\x97\x8B", "\x80", "\xFF", "\xE3\x81"};
    const size_t safe = 9;  // the pool's first entries, which never stop a conversion
    for (int round = 0; round < 3000; ++round) {
        std::string in;
        for (int k = draw() % 40; k > 0; --k) {
            in += pool[draw() % safe];
            if (draw() % 4 == 0) in.append(draw() % 12, 'b');
        }
        if (round % 3 == 0) in.insert(draw() % (in.size() + 1), pool[draw() % (sizeof pool / sizeof pool[0])]);
        const bool dropBom = round % 2 == 0;
        Utf8ToCp932 slow;
        utf8ToCp932Start(&slow, dropBom);
        std::string slowOut;
        for (size_t at = 0; at < in.size() && slow.error.status == ConvertOk; ++at) {
            char out[3];
            size_t used = 0;
            slowOut.append(out, utf8ToCp932(&slow, in.data() + at, 1, &used, out, sizeof out));
        }
        utf8ToCp932Finish(&slow);

        Utf8ToCp932 whole;
        utf8ToCp932Start(&whole, dropBom);
        std::vector<char> out(in.size() + 2);
        size_t used = 0;
        std::string wholeOut(out.data(), utf8ToCp932(&whole, in.data(), in.size(), &used, out.data(), out.size()));
        utf8ToCp932Finish(&whole);
        ASSERT_EQ(wholeOut, slowOut) << round;
        ASSERT_EQ(stateOf(whole), stateOf(slow)) << round;

        // Too little room: each call stops between the very characters where one byte a call,
        // into what is left of the same room, stops, and the calls go on from there.
        size_t room = 2 + draw() % 11;
        Utf8ToCp932 tight;
        utf8ToCp932Start(&tight, dropBom);
        std::string tightOut;
        for (size_t at = 0; at < in.size() && tight.error.status == ConvertOk;) {
            Utf8ToCp932 ref = tight;
            std::vector<char> refPart(room);
            size_t refTook = 0, refMade = 0;
            while (at + refTook < in.size() && ref.error.status == ConvertOk) {
                size_t one = 0;
                refMade += utf8ToCp932(&ref, in.data() + at + refTook, 1, &one, refPart.data() + refMade,
                                       room - refMade);
                if (one == 0) break;
                refTook += one;
            }
            std::vector<char> part(room);
            size_t took = 0;
            size_t made = utf8ToCp932(&tight, in.data() + at, in.size() - at, &took, part.data(), room);
            ASSERT_EQ(took, refTook) << round << " room " << room << " at " << at;
            ASSERT_EQ(std::string(part.data(), made), std::string(refPart.data(), refMade)) << round;
            ASSERT_EQ(stateOf(tight), stateOf(ref)) << round << " room " << room << " at " << at;
            tightOut.append(part.data(), made);
            at += took;
        }
        utf8ToCp932Finish(&tight);
        ASSERT_EQ(tightOut, slowOut) << round << " room " << room;
        ASSERT_EQ(stateOf(tight), stateOf(slow)) << round << " room " << room;
    }
}

TEST(Utf8Character, EachFormAtItsBoundsAndTheLengthItsFirstByteAnnounces)
{
    const struct {
        uint32_t codePoint;
        std::string bytes;
    } cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x301C, "\xE3\x80\x9C"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        char out[4] = {'?', '?', '?', '?'};
        const size_t n = encodeUtf8(c.codePoint, out);
        EXPECT_EQ(std::string(out, n), c.bytes) << std::hex << c.codePoint;
        EXPECT_EQ(utf8SequenceLength(static_cast<unsigned char>(out[0])), static_cast<int>(n))
            << std::hex << c.codePoint;
    }
    // A continuation byte, or any byte that starts nothing, stands alone.
    for (int b : {0x80, 0xBF})
        EXPECT_EQ(utf8SequenceLength(static_cast<unsigned char>(b)), 1) << b;
}

}  // namespace
