// UTF-8 decks at the file edge: each deck of the table is drilled twice under the same draws
// and keys, once as written in UTF-8 and once converted to CP932 by glibc, and the two runs must
// show the same boxes and screens and leave the same deck (the UTF-8 one as valid UTF-8 whose
// unchanged lines are the very bytes read). Then the refusals, the size rule and a save that
// would not be valid UTF-8.
#include <iconv.h>

#include "deck_fixture.h"

#include "deck/deck_format.h"
#include "drill/controller.h"
#include "schedule/history_marks.h"
#include "settings/settings_file.h"
#include "view/card_view.h"

namespace {

using Strings = std::vector<std::string>;

const std::string Bom = "\xEF\xBB\xBF";

// glibc's converter, independent of the program's own table.
bool glibcConvert(const char* to, const char* from, const std::string& in, std::string* out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out->assign(in.size() * 3 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    char* dst = &(*out)[0];
    size_t left = in.size(), room = out->size();
    bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) && left == 0;
    iconv_close(cd);
    out->resize(out->size() - room);
    return ok;
}

std::string toCp932(const std::string& utf8)
{
    std::string out;
    EXPECT_TRUE(glibcConvert("CP932", "UTF-8", utf8, &out)) << utf8;
    return out;
}

bool validUtf8(const std::string& bytes)
{
    std::string ignored;
    return glibcConvert("UTF-16LE", "UTF-8", bytes, &ignored);
}

std::string withoutBom(const std::string& s) { return s.compare(0, 3, Bom) == 0 ? s.substr(3) : s; }

// Lines split after each LF, CR dropped in front of it, so that endings compare equal.
Strings linesOf(const std::string& text)
{
    Strings lines;
    std::string line;
    for (char c : text) {
        line += c;
        if (c == '\n') {
            if (line.size() >= 2 && line[line.size() - 2] == '\r') line.erase(line.size() - 2, 1);
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

struct Session {
    Strings effects;
    std::string file;  // the deck afterwards
};

class Utf8Deck : public DeckFolderTest {
protected:
    // Starts the program on a folder holding only a.txt with `deck`, then chooses it, loads it
    // with `loadKey` under fixed draws and answers with `keys`, painting after every input;
    // the window is closed at the end, which saves.
    Session drill(const std::string& deck, unsigned loadKey, const std::vector<unsigned>& keys)
    {
        resetProgramState();
        scripted::reset();
        writeFile("ini.ini", "[PrivateProfile]\r\nResultLength=4\r\n");
        writeFile("a.txt", deck);
        loadSettings();
        onCreate();
        onKey(13);
        scripted::queueDraws(std::vector<uint32_t>(200, 7));
        onKey(loadKey);
        paintCardView();
        for (unsigned key : keys) {
            onKey(key);
            paintCardView();
        }
        platformRequestClose();
        Session s{scripted::effects(), readFile("a.txt")};
        std::remove("ini.ini");
        return s;
    }
};

// A deck with every kind of text that has to survive the trip: the four marks in history
// lines, a masked keyword, kana and kanji, half-width katakana, the characters whose Unicode
// form differs between converters (each CP932 code read from either form), a line longer than
// one read with a character cut between two reads, and a last history line without an ending.
std::string repeat(const std::string& s, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

const std::string A = "\xE3\x81\x82";  // あ: two bytes in CP932

const std::string RichDeck =
    "@\xE8\xB2\xB8\xE3\x81\x99\n"                                        // @貸す
    "\xE3\x83\x9A\xE3\x83\xB3\xE3\x82\x92\xE8\xB2\xB8\xE3\x81\x97\xE3\x81\xA6?\n"  // ペンを貸して?
    "lend \xEF\xBD\xB6\xEF\xBE\x9E\xEF\xBE\x83\xEF\xBD\xA8.\n"          // ｶﾞﾃｨ
    "\xE2\x97\x8B\xC3\x97\xE2\x96\xB3\xE2\x98\x86\n"                    // ○×△☆
    "wave\n"
    "\xE3\x80\x9C \xEF\xBD\x9E \xE2\x80\x96 \xE2\x88\xA5 \xE2\x88\x92 \xEF\xBC\x8D "
    "\xC2\xA2 \xEF\xBF\xA0 \xC2\xA3 \xEF\xBF\xA1 \xC2\xAC \xEF\xBF\xA2 \xE2\x80\x94 \xE2\x80\x95?\n"
    "x" + repeat(A, 60) + ".\n"   // 122 bytes in CP932: the first read ends inside an あ
    "\xE2\x98\x86\xE2\x97\x8B";  // ☆○, no ending

TEST_F(Utf8Deck, DrillsLikeTheSameDeckInCp932AndKeepsItsOwnBytes)
{
    struct Case {
        const char* name;
        std::string utf8;
        unsigned loadKey;
        std::vector<unsigned> keys;
    };
    auto crlf = [](std::string s) {
        std::string out;
        for (char c : s) {
            if (c == '\n') out += '\r';
            out += c;
        }
        return out;
    };
    const Case cases[] = {
        {"LF, no mark, right and wrong", RichDeck, 13, {13, 32, 13, 13}},
        {"CR LF, mark", Bom + crlf(RichDeck), 13, {32, 13, 13, 13, 13}},
        {"mark, cleared by Escape", Bom + RichDeck, 27, {13, 13}},
        {"CR CR LF endings", Bom + "k\r\r\n\xE5\x95\x8F?\r\r\n\xE7\xAD\x94.\r\r\n\xE2\x97\x8B\r\r\n", 13, {32, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session cp932 = drill(toCp932(withoutBom(c.utf8)), c.loadKey, c.keys);
        Session utf8 = drill(c.utf8, c.loadKey, c.keys);
        EXPECT_EQ(utf8.effects, cp932.effects);
        ASSERT_TRUE(validUtf8(utf8.file));
        EXPECT_EQ(utf8.file.compare(0, 3, Bom) == 0, c.utf8.compare(0, 3, Bom) == 0);
        EXPECT_EQ(toCp932(withoutBom(utf8.file)), cp932.file);
        EXPECT_NE(cp932.file, toCp932(withoutBom(c.utf8))) << "the session changed nothing";
        // A line the CP932 run left as it was is, in the UTF-8 deck, the very line it was.
        Strings before = linesOf(withoutBom(c.utf8)), after = linesOf(withoutBom(utf8.file));
        Strings beforeCp932 = linesOf(toCp932(withoutBom(c.utf8))), afterCp932 = linesOf(cp932.file);
        ASSERT_EQ(after.size(), afterCp932.size());
        for (size_t i = 0; i < before.size() && i < after.size(); ++i)
            if (beforeCp932[i] == afterCp932[i]) {
                EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
            }
    }
}

TEST_F(Utf8Deck, ACp932DeckThatLooksLikeShortUtf8StaysCp932)
{
    // ﾃｨ is C3 A8 ("è") and ﾂｰ is C2 B0 ("°"): valid UTF-8, but no sequence of three bytes.
    const std::string deck = "\xC3\xA8\n\xC2\xB0.\nt.\n\n";
    writeFile("a.txt", deck);
    ASSERT_EQ(load("a.txt"), LoadDone);
    EXPECT_EQ(slots(), (Strings{"\xC3\xA8\n", "\xC2\xB0.\n", "t.\n", "\n", ""}));
    drillState = Question;
    saveDeck();
    EXPECT_EQ(readFile("a.txt"), "\xC3\xA8\r\n\xC2\xB0.\r\nt.\r\n\r\n");
}

TEST_F(Utf8Deck, ADeckThatCannotBeCp932TextIsRefusedWithItsLine)
{
    struct Case {
        const char* name;
        std::string deck;
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {"emoji", "k\n\xE5\x95\x8F?\n\xF0\x9F\x98\x80.\n\n", TextNotInCp932, "3"},
        {"rare kanji after a mark", Bom + "\xF0\xA0\xAE\x9F\n", TextNotInCp932, "1"},
        {"CP932 after a mark", Bom + "k\nq?\r\n\x82\xA0.\n\n", TextNotUtf8, "3"},
        {"cut at the end after a mark", Bom + "k\nq?\na.\n\xE3\x81", TextNotUtf8, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scripted::reset();
        writeFile("a.txt", c.deck);
        EXPECT_EQ(load("a.txt"), LoadRefused);
        ASSERT_EQ(scripted::boxes().size(), 1u);
        const scripted::Box& box = scripted::boxes()[0];
        EXPECT_EQ(box.owner, OwnerMain);
        EXPECT_EQ(box.caption, CaptionError);
        EXPECT_EQ(box.text, std::string(c.text) + c.line + TextLineOf + "a.txt");
        EXPECT_EQ(lineCount, 0);
        EXPECT_EQ(readFile("a.txt"), c.deck);
    }
    // Without the mark, bytes that are no UTF-8 make a CP932 deck, as ever.
    scripted::reset();
    writeFile("a.txt", "k\n\xE3\x81\x82\x82\xA0?\nt.\n\n");
    EXPECT_EQ(load("a.txt"), LoadDone);
    EXPECT_EQ(slots()[1], "\xE3\x81\x82\x82\xA0?\n");
}

TEST_F(Utf8Deck, TheSizeRuleCountsCp932ReadsAndTheErrorFileCutsNoCharacter)
{
    const std::string line = repeat(A, 60);  // 120 bytes in CP932: two reads
    // 498 short lines and the long one: 500 reads exactly, so the deck is written in place.
    const std::string full = repeat("x\n", 498) + "a" + line;
    writeFile("a.txt", Bom + full);
    EXPECT_EQ(load("a.txt"), LoadStopped);
    EXPECT_EQ(boxTexts(), Strings{TextTooBig});
    EXPECT_TRUE(validUtf8(readFile("a.txt")));
    EXPECT_EQ(readFile("a.txt"), Bom + repeat("x\r\n", 498) + "a" + line);

    // One short line more: the second read of the long line is the 501st. The 500th read ends
    // inside a character (1 + 48 * 2 + 1 bytes), which the error file leaves out whole.
    scripted::reset();
    resetProgramState();
    writeFile("a.txt", "x\n" + full);
    EXPECT_EQ(load("a.txt"), LoadStopped);
    EXPECT_EQ(readFile(ErrorFileName), repeat("x\r\n", 499) + "a" + repeat(A, 48));
    EXPECT_EQ(readFile("a.txt"), "x\n" + full);
}

TEST_F(Utf8Deck, ASaveThatWouldNotBeUtf8WritesNothing)
{
    // With two marks kept, recording drops the oldest pairs whatever they hold: here the pair
    // that leaves the second byte of あ at the front of the line, which is no character.
    settings.resultLength = 2;
    settings.markBytes = 4;
    const std::string deck = "k\nq?\na.\n\xE2\x97\x8B\xE2\x97\x8Bx\xE3\x81\x82\n";
    writeFile("a.txt", deck);
    ASSERT_EQ(load("a.txt"), LoadDone);
    recordMark(lineTable[cardTable[0].historyLine], MarkWrong);
    drillState = Question;
    saveDeck();
    EXPECT_EQ(boxTexts(), Strings{std::string(TextSaveFailed) + "a.txt"});
    EXPECT_EQ(readFile("a.txt"), deck);
}

}  // namespace
