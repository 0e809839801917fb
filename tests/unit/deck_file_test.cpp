// Loading decks from real files: the file layer, the card grammar, the size rule, the refusal of
// NUL bytes, the Escape clearing, and what a save writes back.
#include <sys/stat.h>

#include <functional>
#include <utility>

#include "deck_fixture.h"

#include "deck/deck_format.h"
#include "schedule/history_marks.h"

namespace {

// Each mark is a literal of its own so that neighbours join, as in O X O "\n". The split also ends
// the last hex escape: written inside one literal, a following hex digit such as "a" would be read
// as part of it.
#define O "\x81\x9b"
#define X "\x81\x7e"

using Strings = std::vector<std::string>;

// The tests follow one path: write bytes to a file, call load, then compare the line table, cards,
// message boxes and the file on disk. Loops call resetProgramState and scripted::reset for each
// case, because SetUp runs once per test and the boxes, table and state would otherwise carry
// over. Neither call clears the folder, so files from an earlier case stay unless they are removed
// or overwritten.
class DeckLoad : public DeckFolderTest {
protected:
    // Every name in the folder with what it holds, a link marked as one.
    std::vector<std::pair<std::string, std::string>> namesAndBytes() const
    {
        // folderNames sorts, so two snapshots can be compared directly. The "link " prefix is
        // needed because readFile follows links: a link replaced by a plain file with the same
        // bytes would otherwise look unchanged.
        std::vector<std::pair<std::string, std::string>> all;
        for (const std::string& name : folderNames())
            all.emplace_back((std::filesystem::is_symlink(name) ? "link " : "") + name, readFile(name));
        return all;
    }
};

// SetUp has already changed into the temporary folder, so a relative ZELVO_TEST_DATA would be
// looked up there.
std::string dataFile(const char* name) { return std::string(ZELVO_TEST_DATA) + "/" + name; }

TEST_F(DeckLoad, WorkedExampleGivesTwoCardsAndNoMessage)
{
    // The load works on a copy in the temporary folder, so nothing it writes can reach the shared
    // test data.
    writeFile("deck.txt", readFile(dataFile("two_cards.txt")));
    ASSERT_EQ(load("deck.txt"), LoadDone);
    EXPECT_EQ(lineCount, 10);
    EXPECT_EQ(slots()[4], O X O "\n");
    // A final line ending is followed by one more read that yields an empty slot, hence ten slots,
    // with the last history line at 8.
    EXPECT_EQ(slots()[9], "");
    ASSERT_EQ(cardCount, 2);
    EXPECT_EQ(cardTable[0].firstLine, 0);
    EXPECT_EQ(cardTable[0].historyLine, 4);
    EXPECT_EQ(cardTable[1].firstLine, 5);
    EXPECT_EQ(cardTable[1].historyLine, 8);
    EXPECT_EQ(cardTable[1].priority, 0);  // never answered
    EXPECT_STREQ(deckLineEnding, "\n");
    EXPECT_TRUE(scripted::boxes().empty());
    EXPECT_EQ(drillState, FileChosen);  // the controller moves on, not the loader
}

// The ideographic full stop does not count as a sentence end, so the first answer runs on until a
// later line closes it. The history line then lands at 7 instead of 4, and what remains is too
// little for a second card.
TEST_F(DeckLoad, AnAnswerEndingInAFullWidthStopShiftsTheCards)
{
    writeFile("deck.txt", readFile(dataFile("two_cards_full_width_stop.txt")));
    ASSERT_EQ(load("deck.txt"), LoadDone);
    EXPECT_EQ(boxTexts(), (Strings{TextDataErrorB, TextDataError, TextRnCheckerError}));
    ASSERT_EQ(cardCount, 1);
    EXPECT_EQ(cardTable[0].firstLine, 0);
    EXPECT_EQ(cardTable[0].historyLine, 7);
    EXPECT_EQ(cardTable[0].priority, 0);
    EXPECT_TRUE(dataErrorShown);
}

TEST_F(DeckLoad, TheFileLayerGivesTheSameSlotsWhateverThePlatformReadSizes)
{
    struct Case {
        std::string file;
        Strings slots;
    };
    // A slot holds at most 98 bytes, its ending included. So 97 letters and LF fill one slot
    // exactly, while after 98 letters the LF needs a slot of its own.
    const std::string x97(97, 'x'), x98(98, 'x');
    // The CR before an LF goes first and the cut at 98 bytes comes after. For instance, 97 letters
    // with CR CR LF shrink to 99 bytes, giving a piece of 98 that ends in CR and then a lone LF.
    // An empty slot follows a last slot that ends in LF or is full, but not a shorter one such as
    // "b\rc\r".
    const Case cases[] = {
        {"a\r\nb\n", {"a\n", "b\n", ""}},
        {"a\r\r\nb\rc\r", {"a\r\n", "b\rc\r"}},       // only a CR right before LF goes
        {"a\x1a" "b\n\x1a", {"a\x1a" "b\n", "\x1a"}},  // 0x1A is an ordinary byte
        {x97 + "\r\n", {x97 + "\n", ""}},
        {x98 + "\r\n", {x98, "\n", ""}},
        {x97 + "\r\r\n", {x97 + "\r", "\n", ""}},
        {x97.substr(1) + "\r\r\n", {x97.substr(1) + "\r\n", ""}},
        {x98 + "\r\r\n", {x98, "\r\n", ""}},
        {x98 + "a\rb\r\r\n\r", {x98, "a\rb\r\n", "\r"}},
        {x98, {x98, ""}},
        {"", {""}},
        {"\r", {"\r"}},
    };
    for (const auto& c : cases) {
        // Reads of one byte part every CR from its LF, so the decision to drop a CR has to carry
        // over to the next read. 97 and 99 lie on either side of the piece size, and 0 means no
        // limit.
        for (size_t chunk : {size_t(1), size_t(2), size_t(3), size_t(97), size_t(99), size_t(0)}) {
            resetProgramState();
            scripted::reset();
            static size_t readLimit;
            // Assigned apart from the declaration, because the initializer of a static runs only
            // once and would keep the first chunk for all passes. Being static also lets the
            // lambda use it without a capture.
            readLimit = chunk;
            posixIo.read = [](int fd, void* buffer, size_t count) {
                return ::read(fd, buffer, readLimit && readLimit < count ? readLimit : count);
            };
            writeFile("deck.txt", c.file);
            ASSERT_EQ(load("deck.txt"), LoadDone);
            EXPECT_EQ(slots(), c.slots) << scripted::quote(c.file) << " in reads of " << chunk;
        }
    }
}

TEST_F(DeckLoad, LongLinesArriveInPiecesThatTheGrammarTakesAsLines)
{
    struct Case {
        size_t textBytes;  // of the question line, the last one a full stop
        int slots;
        int cards;
        Strings boxes;
    };
    // With 97 bytes, text and LF fit one slot. With 98 the full stop ends the first piece but its
    // LF falls into the next, so the stop closes nothing, "a." ends the question instead and no
    // card results. With 99 the second piece is ".\n", which does close the question, so the card
    // survives with one report for the unended first piece.
    const Case cases[] = {
        {97, 5, 1, {}},
        {98, 6, 0, {TextRnCheckerError, TextDataError, TextRnCheckerError}},
        {99, 6, 1, {TextRnCheckerError}},
    };
    for (const auto& c : cases) {
        resetProgramState();
        scripted::reset();
        std::string question(c.textBytes - 1, 'q');
        writeFile("deck.txt", "k\n" + question + ".\na.\n\n");
        ASSERT_EQ(load("deck.txt"), LoadDone);
        EXPECT_EQ(lineCount, c.slots) << c.textBytes;
        EXPECT_EQ(cardCount, c.cards) << c.textBytes;
        EXPECT_EQ(boxTexts(), c.boxes) << c.textBytes;
    }
}

TEST_F(DeckLoad, ALast98ByteLineWithoutEndingAndAnEmptyFile)
{
    writeFile("deck.txt", "k\n" + std::string(98, 'q'));
    ASSERT_EQ(load("deck.txt"), LoadDone);
    // The last line fills its piece exactly, so the loader has to read again to learn that the
    // file is over, and that read leaves the empty slot.
    EXPECT_EQ(slots(), (Strings{"k\n", std::string(98, 'q'), ""}));
    EXPECT_EQ(boxTexts(), (Strings{TextRnCheckerError, TextDataError, TextRnCheckerError}));

    resetProgramState();
    scripted::reset();
    writeFile("empty.txt", "");
    ASSERT_EQ(load("empty.txt"), LoadDone);
    EXPECT_EQ(slots(), Strings{""});
    EXPECT_EQ(cardCount, 0);
    EXPECT_EQ(boxTexts(), Strings{TextRnCheckerError});
    EXPECT_STREQ(deckLineEnding, "\n");  // kept from before
}

// What counts is slots, not lines: a final ending adds one. Up to 499 slots load, exactly 500
// rewrite the deck in place, and more send the first 500 to the error file. So 499 ended lines and
// 500 lines without a final ending both make 500 slots and share an outcome.
TEST_F(DeckLoad, SizeRuleAtTheEdges)
{
    enum Outcome { Loads, InPlace, ErrorFile };
    struct Case {
        int lines;
        bool finalEnding;
        Outcome outcome;
    };
    const Case cases[] = {
        {498, true, Loads},   {499, true, InPlace},   {500, true, ErrorFile},
        {501, true, ErrorFile},
        {498, false, Loads},  {499, false, Loads},    {500, false, InPlace},
        {501, false, ErrorFile},
    };
    for (const auto& c : cases) {
        resetProgramState();
        scripted::reset();
        // The folder lasts for the whole test, so an error file from the case before would spoil
        // the checks that none exists.
        std::filesystem::remove(ErrorFileName);
        std::string deck, first500;
        for (int i = 0; i < c.lines; ++i) {
            std::string line = "line " + std::to_string(i);
            bool ending = c.finalEnding || i + 1 < c.lines;
            deck += line + (ending ? "\n" : "");
            // The expected output has CR LF although the input has LF, since writing puts a CR
            // before each LF. Even the in-place outcome therefore changes the deck's bytes.
            if (i < 500) first500 += line + (ending ? "\r\n" : "");
        }
        writeFile("deck.txt", deck);
        std::string where = std::to_string(c.lines) + (c.finalEnding ? " ending" : " no ending");

        LoadResult result = load("deck.txt");
        if (c.outcome == Loads) {
            EXPECT_EQ(result, LoadDone) << where;
            Strings texts = boxTexts();
            // Only the size message is ruled out. These lines form no cards, so the grammar may
            // raise boxes of its own.
            EXPECT_EQ(std::count(texts.begin(), texts.end(), TextTooBig), 0) << where;
            EXPECT_FALSE(scripted::quitPosted()) << where;
            EXPECT_EQ(readFile("deck.txt"), deck) << where;
            EXPECT_FALSE(std::filesystem::exists(ErrorFileName)) << where;
            continue;
        }
        EXPECT_EQ(result, LoadStopped) << where;
        EXPECT_EQ(drillState, Aborted) << where;
        ASSERT_EQ(scripted::boxes().size(), 1u) << where;
        EXPECT_EQ(scripted::boxes()[0].owner, OwnerMain);
        EXPECT_EQ(scripted::boxes()[0].text, TextTooBig);
        EXPECT_EQ(scripted::boxes()[0].caption, CaptionError);
        EXPECT_TRUE(scripted::quitPosted()) << where;  // the close ran the destroy handler
        if (c.outcome == InPlace) {
            EXPECT_EQ(readFile("deck.txt"), first500) << where;
            EXPECT_FALSE(std::filesystem::exists(ErrorFileName)) << where;
        } else {
            // The program's own file name moves to the error file, and the chosen deck keeps its
            // bytes.
            EXPECT_STREQ(deckFileName, ErrorFileName) << where;
            EXPECT_EQ(readFile(ErrorFileName), first500) << where;
            EXPECT_EQ(readFile("deck.txt"), deck) << where;
        }
    }
}

TEST_F(DeckLoad, TheErrorFileReplacesAnOlderOneWithoutAnyStampCheck)
{
    writeFile(ErrorFileName, "older\n");
    std::string deck;
    for (int i = 0; i < 600; ++i) deck += "x\n";
    writeFile("deck.txt", deck);
    EXPECT_EQ(load("deck.txt"), LoadStopped);
    std::string expected;
    // The 600 lines make 601 slots, of which the first 500 are written; nothing of the older
    // content remains.
    for (int i = 0; i < 500; ++i) expected += "x\r\n";
    EXPECT_EQ(readFile(ErrorFileName), expected);
    EXPECT_EQ(boxTexts(), Strings{TextTooBig});
}

TEST_F(DeckLoad, AnErrorFileThatIsNoFileOfItsOwnIsNeverWritten)
{
    std::string big;
    for (int i = 0; i < 600; ++i) big += "line " + std::to_string(i) + "\n";
    const std::string error = ErrorFileName;
    // In each case, writing the error file would either destroy the chosen deck or reach a file
    // known by another name. The size message and the close still come, but the folder has to stay
    // as it was.
    const struct {
        const char* name;
        const char* deck;  // the name chosen
        std::function<void()> make;
    } cases[] = {
        {"the deck is the error file", ErrorFileName, [&] { writeFile(error, big); }},
        {"the deck is a link to the error file", "deck.txt", [&] {
             writeFile(error, big);
             ASSERT_EQ(symlink(ErrorFileName, "deck.txt"), 0);
         }},
        {"the error file is a link", "deck.txt", [&] {
             writeFile("deck.txt", big);
             writeFile("other", "kept\n");
             ASSERT_EQ(symlink("other", ErrorFileName), 0);
         }},
        {"the error file has a second hard link", "deck.txt", [&] {
             writeFile("deck.txt", big);
             writeFile("other", "kept\n");
             ASSERT_EQ(link("other", ErrorFileName), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        scripted::reset();
        // Removing a link removes the link itself, not its target, so the order of the entries
        // does not matter.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            std::filesystem::remove(entry.path());
        // A failed ASSERT inside `make` leaves only that lambda, and the loop body goes on.
        c.make();
        const auto before = namesAndBytes();
        EXPECT_EQ(load(c.deck), LoadStopped);
        EXPECT_EQ(boxTexts(), Strings{TextTooBig});
        EXPECT_TRUE(scripted::quitPosted());
        EXPECT_EQ(namesAndBytes(), before);
    }
}

TEST_F(DeckLoad, ADeckWithANulByteIsRefusedAndNeverWritten)
{
    std::string cards = "k\nq.\na.\n\n";
    std::string beyondTheTable;
    for (int i = 0; i < 700; ++i) beyondTheTable += "x\n";
    // The explicit lengths keep the NUL bytes as data; without them each string would end at its
    // first NUL. The third file is also too long for the table, yet LoadRefused is expected rather
    // than the size message, so the NUL check must cover the whole file before the size rule acts.
    const std::string files[] = {
        cards + std::string("k\nq\0.\na.\n", 10),
        std::string("\0", 1),
        beyondTheTable + std::string("\0", 1),  // far past what the table holds
    };
    for (const auto& file : files) {
        resetProgramState();
        scripted::reset();
        std::filesystem::remove(ErrorFileName);
        writeFile("deck.txt", file);
        EXPECT_EQ(load("deck.txt"), LoadRefused);
        EXPECT_EQ(lineCount, 0);
        EXPECT_EQ(drillState, FileChosen);
        ASSERT_EQ(scripted::boxes().size(), 1u);
        EXPECT_EQ(scripted::boxes()[0].owner, OwnerMain);
        EXPECT_EQ(scripted::boxes()[0].text, TextNulRefused);
        EXPECT_STREQ(deckFileName, "deck.txt");
        // A save after the refusal must do nothing: the table is empty, and writing it would wipe
        // out the deck.
        saveDeck();
        EXPECT_EQ(readFile("deck.txt"), file);
        EXPECT_FALSE(std::filesystem::exists(ErrorFileName));
        EXPECT_FALSE(scripted::quitPosted());
    }
}

TEST_F(DeckLoad, ADeckThatCannotBeOpenedClosesTheWindowSilently)
{
    std::filesystem::create_directory("folder.txt");
    for (const char* name : {"missing.txt", "folder.txt"}) {
        resetProgramState();
        scripted::reset();
        EXPECT_EQ(load(name), LoadStopped) << name;
        EXPECT_TRUE(scripted::boxes().empty()) << name;
        EXPECT_FALSE(scripted::windowAlive()) << name;
        EXPECT_TRUE(scripted::quitPosted()) << name;
        // The missing name must not have been created by the attempt to open it.
        EXPECT_EQ(folderNames(), Strings{"folder.txt"}) << name;
    }
}

TEST_F(DeckLoad, AReadErrorStopsTheLoadAndWritesNothing)
{
    writeFile("deck.txt", "k\nq.\na.\n\n");
    // The open succeeds and the first read fails, so the loader must not take the failure for the
    // end of the file. TearDown puts the real read back.
    posixIo.read = [](int, void*, size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(load("deck.txt"), LoadStopped);
    EXPECT_TRUE(scripted::boxes().empty());
    EXPECT_TRUE(scripted::quitPosted());
    EXPECT_EQ(readFile("deck.txt"), "k\nq.\na.\n\n");
}

TEST_F(DeckLoad, EscapeClearsValidHistoriesAfterTheirPriorities)
{
    const std::string deck = "a\nq.\na.\n" X X "\nb\nq.\na.\nnot marks\n";
    // Return is the control: both keys must give the same priority from the same draw, which shows
    // that Escape clears the line only after the priority has been worked out from it.
    for (unsigned key : {27u, 13u}) {
        resetProgramState();
        scripted::reset();
        writeFile("deck.txt", deck);
        // One draw is enough for the whole load: the first card's history takes it, and "not
        // marks" is no valid history, so the second card takes none and its line stays even under
        // Escape.
        scripted::queueDraws({0});
        ASSERT_EQ(load("deck.txt", key), LoadDone);
        ASSERT_EQ(cardCount, 2);
        EXPECT_EQ(cardTable[0].priority, 0);  // from the old ××
        EXPECT_EQ(scripted::queuedDraws(), 0u);
        EXPECT_EQ(slots()[3], key == 27 ? "\n" : X X "\n");
        EXPECT_EQ(slots()[7], "not marks\n");
    }
}

TEST_F(DeckLoad, TheDrawsOfALoadComeCardByCardInDeckOrder)
{
    writeFile("deck.txt", "a\nq.\na.\n\x81\xa2\x81\x99\nb\nq.\na.\n" O "\nc\nq.\na.\n" X "\n");
    // △ wrong, ☆ right, then 60 and 20; ○: 0 and 70; ×: 5; ten left for the first pick.
    scripted::queueDraws({10, 90, 60, 20, 0, 70, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ASSERT_EQ(load("deck.txt"), LoadDone);
    ASSERT_EQ(cardCount, 3);
    EXPECT_EQ(cardTable[0].priority, 99);
    EXPECT_EQ(cardTable[1].priority, 100);
    EXPECT_EQ(cardTable[2].priority, 0);
    // The marks used 4 + 2 + 1 = 7 of the 17 queued draws. A load that drew once more, or took the
    // cards in another order, would shift the later values and change the priorities or this
    // count.
    EXPECT_EQ(scripted::queuedDraws(), 10u);
}

TEST_F(DeckLoad, SavesWriteBackWhatWasReadWithCrLfEndings)
{
    struct Case {
        std::string file;
        std::string saved;
        const char* ending;
    };
    // Reading drops one CR before an LF and writing adds one, so CR CR LF comes back unchanged
    // while the table and deckLineEnding hold CR LF. The 150 letters are held as 98 and 52 and
    // must be joined with no ending between them. The "%s" shows that deck text is not used as a
    // format string.
    const Case cases[] = {
        {"k\nq\nq.\na.\n" O "\n", "k\r\nq\r\nq.\r\na.\r\n" O "\r\n", "\n"},
        {"k\r\r\nq.\r\r\na.\r\r\n" O "\r\r\n", "k\r\r\nq.\r\r\na.\r\r\n" O "\r\r\n", "\r\n"},
        {"k\nq.\na.\n" O, "k\r\nq.\r\na.\r\n" O "\r\n", "\n"},     // last history line
        {"k\nq.\na.\n", "k\r\nq.\r\na.\r\n\r\n", "\n"},            // history line supplied
        {"k\nq.\na.", "k\r\nq.\r\na.", "\n"},                      // unfinished: unchanged
        {"k\nq 100%s.\na.\n\n", "k\r\nq 100%s.\r\na.\r\n\r\n", "\n"},
        {std::string(150, 'w') + "\n", std::string(150, 'w') + "\r\n", "\n"},  // pieces rejoin
    };
    for (const auto& c : cases) {
        resetProgramState();
        scripted::reset();
        writeFile("deck.txt", c.file);
        ASSERT_EQ(load("deck.txt"), LoadDone);
        EXPECT_STREQ(deckLineEnding, c.ending) << scripted::quote(c.file);
        // load leaves the state at FileChosen, in which saveDeck writes nothing, so the test moves
        // on to a drilling state itself.
        drillState = Question;
        saveDeck();
        EXPECT_EQ(readFile("deck.txt"), c.saved) << scripted::quote(c.file);
        EXPECT_EQ(folderNames(), Strings{"deck.txt"});
    }
}

TEST_F(DeckLoad, RecordedMarksReachTheFileWithTheDeckEnding)
{
    writeFile("deck.txt", "k\r\r\nq.\r\r\na.\r\r\n" O "\r\r\n");
    ASSERT_EQ(load("deck.txt"), LoadDone);
    drillState = Answer;
    // The mark goes in before the line's own CR LF, so the slot becomes ○× with CR LF and the save
    // adds the second CR.
    recordMark(lineTable[cardTable[0].historyLine], MarkWrong);
    saveDeck();
    EXPECT_EQ(readFile("deck.txt"), "k\r\r\nq.\r\r\na.\r\r\n" O X "\r\r\n");
}

TEST_F(DeckLoad, NothingIsWrittenWhileNoDeckIsLoaded)
{
    writeFile("deck.txt", "k\nq.\na.\n\n");
    ASSERT_EQ(load("deck.txt"), LoadDone);
    // The table is filled here, so only the state can hold the save back. A save would have turned
    // each LF into CR LF, so unchanged bytes prove that none took place.
    for (DrillState state : {ChoosingFile, FileChosen}) {
        drillState = state;
        saveDeck();
        EXPECT_EQ(readFile("deck.txt"), "k\nq.\na.\n\n");
    }
    EXPECT_TRUE(scripted::boxes().empty());
}

}  // namespace
