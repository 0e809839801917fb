// How many CP932 decks the deck encoding detection takes as UTF-8, on decks given as files, on
// decks shaped from real Japanese texts, and on generated decks of half-width katakana; and
// which two-character CP932 words alone read as UTF-8 with a sequence of three bytes or more.
// The verdict is the program's own detectDeckEncoding, the conversions its own CP932 table.
//
// Usage:
//   encoding_measure files GROUP PATH...  each file one deck
//   encoding_measure texts TSV            lines "source<TAB>english<TAB>japanese" in UTF-8
//   encoding_measure katakana             generated half-width katakana decks (fixed seed)
//   encoding_measure pairs                every two-character word of non-ASCII CP932 characters
// Each group prints its decks, how many of them read as CP932 text with the program's table, are
// valid UTF-8 throughout, and are taken as UTF-8; then one line for each deck taken as UTF-8
// with the bytes that made it so and the CP932 characters they are. Exit code 2 for bad usage or input.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "deck/deck_encoding.h"
#include "deck/deck_format.h"

namespace {

constexpr size_t LineBytes = 97;  // the text a deck line holds

// Can CP932 hold every character of the bytes read as UTF-8? (A UTF-8 deck that it cannot is
// refused at its load, so such a deck is no silent misreading.)
bool utf8FitsCp932(const std::string& bytes)
{
    Utf8ToCp932 conv;
    utf8ToCp932Start(&conv, true);
    std::vector<char> out(bytes.size() + 2);
    size_t used = 0;
    utf8ToCp932(&conv, bytes.data(), bytes.size(), &used, out.data(), out.size());
    return utf8ToCp932Finish(&conv) == ConvertOk;
}

struct Scan {
    DeckEncoding verdict;
    bool validUtf8;      // every byte valid UTF-8 (taken as UTF-8 only with a long sequence too)
    size_t longAt;       // first byte of the first sequence of three or four bytes
    int longLength;      // its length, 0 when there is none
};

Scan scanDeck(const std::string& bytes)
{
    Scan r{detectDeckEncoding(bytes.data(), bytes.size()), false, 0, 0};
    EncodingScan scan;
    encodingScanStart(&scan);
    for (size_t i = 0; i < bytes.size() && !scan.invalid; ++i) {
        bool before = scan.sawLong;
        encodingScanFeed(&scan, &bytes[i], 1);
        if (!before && scan.sawLong) {
            r.longLength = scan.length;
            r.longAt = i + 1 - static_cast<size_t>(scan.length);
        }
    }
    r.validUtf8 = !scan.invalid && scan.need == 0;
    return r;
}

// One CP932 code as UTF-8 text, through the program's table.
std::string utf8Of(unsigned code)
{
    int32_t u = cp932CodeToUnicode(code);
    if (u < 0x80) return "";
    std::string out;
    if (u >= 0x800) out += static_cast<char>(0xE0 | (u >> 12));
    else out += static_cast<char>(0xC0 | (u >> 6));
    if (u >= 0x800) out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
    return out;
}

// The CP932 characters of `bytes` that the bytes [at, at + n) fall in, as "E89F 陝 8142 。".
std::string cp932Around(const std::string& bytes, size_t at, size_t n)
{
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < at + n;) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        size_t len = isLeadByte(b) && i + 1 < bytes.size() ? 2 : 1;
        if (i + len > at) {
            unsigned code = len == 2 ? (b << 8 | static_cast<unsigned char>(bytes[i + 1])) : b;
            char text[8];
            std::snprintf(text, sizeof text, len == 2 ? "%04X" : "%02X", code);
            out += out.empty() ? "" : " ";
            out += text;
            std::string shown = utf8Of(code);
            if (!shown.empty()) out += " " + shown;
        }
        i += len;
    }
    return out;
}

std::string hexBytes(const std::string& bytes, size_t at, size_t n)
{
    std::string out;
    char text[4];
    for (size_t i = at; i < at + n && i < bytes.size(); ++i) {
        std::snprintf(text, sizeof text, "%02X", static_cast<unsigned char>(bytes[i]));
        out += i == at ? "" : " ";
        out += text;
    }
    return out;
}

// Does the whole text decode as CP932 with the program's table?
bool isCp932(const std::string& bytes)
{
    Cp932ToUtf8 conv;
    cp932ToUtf8Start(&conv, false);
    std::vector<char> out(3 * bytes.size() + 3);
    size_t used = 0;
    cp932ToUtf8(&conv, bytes.data(), bytes.size(), &used, out.data(), out.size());
    return cp932ToUtf8Finish(&conv) == ConvertOk;
}

// UTF-8 to CP932 with the program's table; false when CP932 cannot hold the text.
bool toCp932(const std::string& utf8, std::string* out)
{
    Utf8ToCp932 conv;
    utf8ToCp932Start(&conv, true);
    std::vector<char> buffer(utf8.size() + 2);
    size_t used = 0;
    size_t w = utf8ToCp932(&conv, utf8.data(), utf8.size(), &used, buffer.data(), buffer.size());
    if (utf8ToCp932Finish(&conv) != ConvertOk) return false;
    out->assign(buffer.data(), w);
    return true;
}

// The counts of one group, and the decks it took as UTF-8.
struct Group {
    explicit Group(std::string groupName) : name(std::move(groupName)) {}

    std::string name;
    long decks = 0, cp932 = 0, valid = 0, utf8 = 0, cp932Utf8 = 0;
    size_t listed = 100;  // the decks taken as UTF-8 that are named; the rest are counted
    std::vector<std::string> taken;

    void add(const std::string& label, const std::string& bytes)
    {
        Scan s = scanDeck(bytes);
        bool text = isCp932(bytes);
        ++decks;
        cp932 += text;
        valid += s.validUtf8;
        if (s.verdict == DeckCp932) return;
        ++utf8;
        cp932Utf8 += text;
        std::string why = s.verdict == DeckUtf8Bom ? "byte-order mark"
                                                   : hexBytes(bytes, s.longAt, s.longLength) +
                                                         " from CP932 " +
                                                         cp932Around(bytes, s.longAt, s.longLength);
        taken.push_back(label + (text ? " [also CP932 text]" : "") +
                        (utf8FitsCp932(bytes) ? "" : " [refused at its load]") + ": " + why);
    }

    void print() const
    {
        std::printf("%s: %ld decks (%ld of them CP932 text), %ld valid UTF-8, %ld taken as UTF-8 (%ld of "
                    "them CP932 text)\n",
                    name.c_str(), decks, cp932, valid, utf8, cp932Utf8);
        for (size_t i = 0; i < taken.size() && i < listed; ++i) std::printf("  UTF-8: %s\n", taken[i].c_str());
        if (taken.size() > listed) std::printf("  ... and %zu more\n", taken.size() - listed);
    }
};

// ---- Decks given as files ------------------------------------------------------------------

int measureFiles(const char* group, char** paths, int count)
{
    Group g(group);
    for (int i = 0; i < count; ++i) {
        std::ifstream in(paths[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "encoding_measure: cannot read %s\n", paths[i]);
            return 2;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        g.add(paths[i], bytes.str());
    }
    g.print();
    return 0;
}

// ---- Decks of real Japanese texts ----------------------------------------------------------

struct Card {
    std::string keyword, question, answer;
};

// Script classes of a CP932 character, for the words and the pairs.
enum CharClass { Ascii, HalfWidth, Hiragana, Katakana, Kanji1, Kanji2, Extension, UserDefined, Symbol, ClassCount };
const char* const classNames[ClassCount] = {
    "ASCII",         "half-width katakana", "hiragana",           "katakana",       "level-1 kanji",
    "level-2 kanji", "NEC and IBM kanji",   "user-defined (F040-F9FC)", "symbol or other"};

CharClass classOf(unsigned code)
{
    if (code < 0x80) return Ascii;
    if (code < 0x100) return HalfWidth;
    if (code >= 0x829F && code <= 0x82F1) return Hiragana;
    if ((code >= 0x8340 && code <= 0x8396) || code == 0x815B) return Katakana;  // with ー
    if (code >= 0x889F && code <= 0x9872) return Kanji1;
    if (code >= 0x989F && code <= 0xEAA4) return Kanji2;
    if (code >= 0xF040 && code <= 0xF9FC) return UserDefined;
    if (code >= 0xED40) return Extension;
    if (code == 0x8158) return Kanji1;  // 々 goes with the kanji of its word
    return Symbol;
}

// The words of a CP932 text: runs of one script class among kanji, hiragana and katakana.
std::vector<std::string> japaneseWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    int wordClass = -1;
    for (size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        size_t len = isLeadByte(b) && i + 1 < text.size() ? 2 : 1;
        unsigned code = len == 2 ? (b << 8 | static_cast<unsigned char>(text[i + 1])) : b;
        int c = classOf(code);
        if (c == Kanji2 || c == Extension) c = Kanji1;
        bool wordChar = c == Hiragana || c == Katakana || c == Kanji1 || c == HalfWidth;
        if (!wordChar || c != wordClass) {
            if (!word.empty()) words.push_back(word);
            word.clear();
            wordClass = wordChar ? c : -1;
        }
        if (wordChar) word.append(text, i, len);
        i += len;
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

std::string keywordOf(const std::string& english)
{
    std::string word;
    for (char c : english) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter) word += c;
        else if (word.size() >= 3) break;
        else word.clear();
    }
    return word.empty() ? "word" : word;
}

bool endsSentence(const std::string& line)
{
    return !line.empty() && (line.back() == '.' || line.back() == '?' || line.back() == '!');
}

// A deck as a learner saves it: CR LF lines, every card's four parts; `drilled` gives each
// history line one to six marks (○ and ×), otherwise every card is new.
std::string deckOf(const std::vector<Card>& cards, bool drilled, std::mt19937* random)
{
    std::string deck;
    for (const Card& c : cards) {
        deck += c.keyword + "\r\n" + c.question + "\r\n" + c.answer + "\r\n";
        if (drilled)
            for (unsigned n = 1 + (*random)() % 6; n > 0; --n) deck += (*random)() % 3 ? "\x81\x9B" : "\x81\x7E";
        deck += "\r\n";
    }
    return deck;
}

int measureTexts(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "encoding_measure: cannot read %s\n", path);
        return 2;
    }
    std::map<std::string, std::vector<Card>> bySource;
    long texts = 0, notCp932 = 0, tooLong = 0;
    Group single("texts alone (the Japanese of each text, CP932)");
    Group wordsAlone("words alone (runs of kanji, hiragana or katakana, each distinct word once)");
    std::set<std::string> seenWords;
    std::string line;
    while (std::getline(in, line)) {
        size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
        ++texts;
        std::string source = line.substr(0, tab1), english, japanese;
        if (!toCp932(line.substr(tab1 + 1, tab2 - tab1 - 1), &english) ||
            !toCp932(line.substr(tab2 + 1), &japanese)) {
            ++notCp932;
            continue;
        }
        single.add(source + ": " + line.substr(tab2 + 1), japanese);
        for (const std::string& w : japaneseWords(japanese))
            if (seenWords.insert(w).second) wordsAlone.add(source + ": word", w);
        Card card{keywordOf(english), english, japanese + "."};
        if (!endsSentence(card.question)) card.question += "?";
        if (card.question.size() > LineBytes || card.answer.size() > LineBytes) {
            ++tooLong;
            continue;
        }
        bySource[source].push_back(card);
    }
    std::printf("texts: %ld read, %ld that CP932 cannot hold left out, %ld whose line is over %zu "
                "bytes left out of the decks, %zu sources\n",
                texts, notCp932, tooLong, LineBytes, bySource.size());
    single.print();
    wordsAlone.print();
    std::mt19937 random(932);
    for (size_t size : {1, 5, 20}) {
        for (bool drilled : {false, true}) {
            Group g("decks of " + std::to_string(size) + (size == 1 ? " card, " : " cards, ") +
                    (drilled ? "drilled" : "new"));
            for (const auto& [source, cards] : bySource)
                for (size_t at = 0; at + size <= cards.size(); at += size) {
                    std::vector<Card> deck(cards.begin() + static_cast<long>(at),
                                           cards.begin() + static_cast<long>(at + size));
                    g.add(source + " card " + std::to_string(at + 1) + " (" + deck.front().question + ")",
                          deckOf(deck, drilled, &random));
                }
            g.print();
        }
    }
    return 0;
}

// ---- Generated half-width katakana decks ---------------------------------------------------

// A word of half-width katakana: two to eight morae of a base letter with its voicing mark
// where one exists, now and then a small ya/yu/yo, a small tsu or the long-vowel bar.
std::string katakanaWord(std::mt19937& r)
{
    static const unsigned char voiceable[] = {0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE,
                                              0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xCA, 0xCB, 0xCC,
                                              0xCD, 0xCE, 0xB3};
    std::string w;
    for (unsigned morae = 2 + r() % 7; morae > 0; --morae) {
        unsigned pick = r() % 100;
        if (pick < 70) {
            w += static_cast<char>(0xB1 + r() % (0xDD - 0xB1 + 1));  // ｱ..ﾝ
        } else {
            unsigned char base = voiceable[r() % sizeof voiceable];
            w += static_cast<char>(base);
            bool half = base >= 0xCA && base <= 0xCE && r() % 2;
            w += static_cast<char>(half ? 0xDF : 0xDE);  // ﾟ or ﾞ
        }
        unsigned extra = r() % 100;
        if (extra < 8) w += static_cast<char>(0xAC + r() % 3);  // ｬｭｮ
        else if (extra < 14) w += '\xAF';                        // ｯ
        else if (extra < 24) w += '\xB0';                        // ｰ
    }
    return w;
}

std::string katakanaWords(std::mt19937& r, unsigned count)
{
    std::string s;
    for (unsigned i = 0; i < count; ++i) s += (i ? " " : "") + katakanaWord(r);
    return s;
}

int measureKatakana()
{
    static const char* const english[] = {"ball", "coffee", "table", "bus", "computer", "hotel",
                                          "camera", "guitar", "menu", "taxi", "pen", "orange"};
    std::mt19937 r(0x8140);
    const int decksPerSize = 300;
    long words = 0, wordsValid = 0;
    for (int i = 0; i < 100000; ++i) {
        std::string w = katakanaWord(r);
        ++words;
        wordsValid += scanDeck(w).validUtf8;
    }
    std::printf("half-width words: %ld generated, %ld valid UTF-8 alone (none can hold a sequence "
                "of three bytes)\n", words, wordsValid);
    for (size_t size : {1, 5, 20, 124}) {
        Group only("half-width katakana only, " + std::to_string(size) + (size == 1 ? " card" : " cards"));
        Group mixed("half-width katakana with English, " + std::to_string(size) + (size == 1 ? " card" : " cards"));
        for (int d = 0; d < decksPerSize; ++d) {
            std::string a, b;
            for (size_t c = 0; c < size; ++c) {
                // Every line Japanese: keyword, question, answer, new history.
                a += katakanaWord(r) + "\r\n" + katakanaWords(r, 1 + r() % 4) + "?\r\n" +
                     katakanaWords(r, 1 + r() % 3) + ".\r\n\r\n";
                const char* word = english[r() % (sizeof english / sizeof *english)];
                b += std::string(word) + "\r\nWhere is the " + word + "?\r\n" + katakanaWords(r, 1 + r() % 3) +
                     " (" + word + ").\r\n\r\n";
            }
            only.add("deck " + std::to_string(d + 1), a);
            mixed.add("deck " + std::to_string(d + 1), b);
        }
        only.print();
        mixed.print();
    }
    return 0;
}

// ---- Every two-character word --------------------------------------------------------------

int measurePairs()
{
    std::vector<std::pair<unsigned, CharClass>> chars;
    for (unsigned code = 0x80; code <= 0xFFFF; ++code) {
        if (code >= 0x100 && !isLeadByte(static_cast<unsigned char>(code >> 8))) continue;
        if (code < 0x100 && isLeadByte(static_cast<unsigned char>(code))) continue;
        if (cp932CodeToUnicode(code) >= 0) chars.push_back({code, classOf(code)});
    }
    long total[ClassCount][ClassCount] = {}, taken[ClassCount][ClassCount] = {}, refused = 0;
    std::set<unsigned> firsts[ClassCount];  // the first characters that start such a word
    std::vector<std::string> examples[ClassCount][ClassCount];
    std::string word;
    for (const auto& [a, ca] : chars)
        for (const auto& [b, cb] : chars) {
            word.clear();
            for (unsigned code : {a, b}) {
                if (code > 0xFF) word += static_cast<char>(code >> 8);
                word += static_cast<char>(code);
            }
            ++total[ca][cb];
            if (detectDeckEncoding(word.data(), word.size()) != DeckUtf8) continue;
            ++taken[ca][cb];
            refused += !utf8FitsCp932(word);
            firsts[ca].insert(a);
            if (examples[ca][cb].size() < 3 && taken[ca][cb] % 997 == 1)
                examples[ca][cb].push_back(cp932Around(word, 0, word.size()));
        }
    long all = 0, allTaken = 0;
    std::printf("two-character words of non-ASCII CP932 characters taken as UTF-8, by class:\n");
    for (int x = 0; x < ClassCount; ++x)
        for (int y = 0; y < ClassCount; ++y) {
            all += total[x][y];
            allTaken += taken[x][y];
            if (taken[x][y] == 0) continue;
            std::printf("  %s then %s: %ld of %ld (%.2f%%), e.g.", classNames[x], classNames[y], taken[x][y],
                        total[x][y], 100.0 * taken[x][y] / total[x][y]);
            for (const std::string& e : examples[x][y]) std::printf(" [%s]", e.c_str());
            std::printf("\n");
        }
    std::printf("  all: %ld of %ld (%.3f%%); %ld of these read as UTF-8 hold a character CP932 "
                "lacks (their load is refused), %ld would be drilled as other characters\n",
                allTaken, all, 100.0 * allTaken / all, refused, allTaken - refused);
    std::printf("the first characters of these words:");
    for (int x = 0; x < ClassCount; ++x)
        if (!firsts[x].empty())
            std::printf(" %zu %s (%04X-%04X);", firsts[x].size(), classNames[x], *firsts[x].begin(),
                        *firsts[x].rbegin());
    std::printf("\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "files") == 0) return measureFiles(argv[2], argv + 3, argc - 3);
    if (argc == 3 && std::strcmp(argv[1], "texts") == 0) return measureTexts(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "katakana") == 0) return measureKatakana();
    if (argc == 2 && std::strcmp(argv[1], "pairs") == 0) return measurePairs();
    std::fprintf(stderr,
                 "usage: encoding_measure files GROUP PATH... | texts TSV | katakana | pairs\n");
    return 2;
}
