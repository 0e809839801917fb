// The card view's layout and styles on the scripted back-end: which runs a paint draws, where
// (row and x from the measured widths) and in which colours; no box from a paint.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/scripted/scripted_platform.h"
#include "view/card_view.h"

namespace {

// Color keeps red in its lowest byte, as toColor packs it, so 0x0000FF is red and 0xFF0000 is
// blue. The five values all differ, so a run drawn with the wrong setting fails its colour check.
constexpr Color White = 0xFFFFFF, Red = 0x0000FF, Grey = 0x808080, Dark = 0x202020, Blue = 0xFF0000;

// Each test writes a card straight into the global tables with loadCard, runs a real paint against
// the scripted back-end and compares what that recorded: run lines for layout and style, draw
// calls for pixels and colours. The state is global, so SetUp resets it before each test.
class CardViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/zelvo-view-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(chdir(folder.c_str()), 0);
        // Both resets come before the settings below, so they cannot undo them.
        resetProgramState();
        scripted::reset();
        // At size 20 a half-width cell is 10 pixels wide and row r has its top at 20 * r + 5, the
        // figures the expected values are built on.
        settings.fontSize = 20;
        settings.fontColor = White;
        settings.backgroundColor = Grey;
        settings.highlightColor = Red;
        settings.background2Color = Dark;
        settings.background3Color = Blue;
    }
    void TearDown() override
    {
        // The process leaves the folder before it is deleted, so that it does not stay in a
        // directory that is gone.
        ASSERT_EQ(chdir("/"), 0);
        std::system(("rm -rf " + folder).c_str());
    }

    // Puts one card at slot `first` (the lines before it are filler), made current.
    void loadCard(const std::vector<std::string>& lines, DrillState state, int first = 0)
    {
        for (int i = 0; i < first; ++i) std::snprintf(lineTable[i], LineSlotSize, "filler.\n");
        // Slots after the last line keep what an earlier card left there, so a second card in the
        // same test needs its own block endings to stop the layout.
        for (size_t i = 0; i < lines.size(); ++i)
            std::snprintf(lineTable[first + i], LineSlotSize, "%s", lines[i].c_str());
        lineCount = first + static_cast<int>(lines.size());
        cardTable[0] = CardEntry{first, first + static_cast<int>(lines.size()) - 1, 0};
        cardCount = 1;
        currentCard = 0;
        drillState = state;
    }

    // The run lines of one paint.
    std::vector<std::string> paint()
    {
        // Both records are emptied first, so that at(0) in a test means the first draw of this
        // paint.
        scripted::effects().clear();
        scripted::drawCalls().clear();
        paintCardView();
        std::vector<std::string> runs;
        // rfind from position 0 can match only at the start, so this keeps the entries that begin
        // with "run ".
        for (const std::string& e : scripted::effects())
            if (e.rfind("run ", 0) == 0) runs.push_back(e);
        return runs;
    }

    std::string folder;
};

// Must match the back-end's record character for character. Here x leaves out CardMargin, while a
// draw call's left includes it: x=60 goes with left=65.
std::string run(int row, int x, int weight, bool masked, const std::string& text)
{
    return "run row=" + std::to_string(row) + " x=" + std::to_string(x) + " weight=" +
           std::to_string(weight) + " masked=" + (masked ? "1" : "0") + " text=" +
           scripted::quote(text);
}

// The "@" asks for the keyword to be hidden during the question and is not part of it. "it?"
// closes the question block and "time." the answer block.
const std::vector<std::string> MaskedCard = {"@borrow\n", "May I borrow it?\n",
                                             "To take it for a time.\n", "\n"};

TEST_F(CardViewTest, MaskedKeywordIsABarInTheQuestionAndHeavyInTheAnswer)
{
    loadCard(MaskedCard, Question);
    // "May I " is 6 cells of 10 pixels; "borrow" another 6.
    EXPECT_EQ(paint(), (std::vector<std::string>{run(1, 0, 400, false, "May I "),
                                                 run(1, 60, 900, true, "borrow"),
                                                 run(1, 120, 400, false, " it?\n")}));
    // This refers into the list that the next paint clears, so the checks on it must come before
    // that paint.
    const auto& bar = scripted::drawCalls().at(1);
    EXPECT_EQ(bar.textColor, Red);
    EXPECT_EQ(bar.backColor, Red);
    EXPECT_EQ(bar.left, 65);
    EXPECT_EQ(bar.top, 25);
    // Right and bottom are the client size handed to the platform, not the extent of the bar.
    EXPECT_EQ(bar.right, 800);
    EXPECT_EQ(bar.bottom, 600);

    drillState = Answer;
    EXPECT_EQ(paint(), (std::vector<std::string>{run(1, 0, 400, false, "May I "),
                                                 run(1, 60, 900, false, "borrow"),
                                                 run(1, 120, 400, false, " it?\n"),
                                                 run(3, 0, 400, false, "To take it for a time.\n")}));
    const auto& calls = scripted::drawCalls();
    EXPECT_EQ(calls.at(0).textColor, White);
    EXPECT_EQ(calls.at(0).backColor, Dark);
    EXPECT_EQ(calls.at(1).textColor, Red);
    EXPECT_EQ(calls.at(1).backColor, Blue);
    EXPECT_EQ(calls.at(1).weight, 900);
    EXPECT_EQ(calls.at(3).top, 65);
}

TEST_F(CardViewTest, OnlyTheFirstOccurrenceInEachQuestionLineIsEmphasised)
{
    loadCard({"lend\n", "I lend, you lend\n", "lend me it.\n", "They lend.\n", "\n"}, Answer);
    EXPECT_EQ(paint(), (std::vector<std::string>{run(1, 0, 400, false, "I "),
                                                 run(1, 20, 900, false, "lend"),
                                                 run(1, 60, 400, false, ", you lend\n"),
                                                 run(2, 0, 400, false, ""),
                                                 run(2, 0, 900, false, "lend"),
                                                 run(2, 40, 400, false, " me it.\n"),
                                                 run(4, 0, 400, false, "They lend.\n")}));
}

TEST_F(CardViewTest, KeywordMissingFromALineLeavesItWhole)
{
    loadCard({"lend\n", "Give it back\n", "now.\n", "Answer.\n", "\n"}, Question);
    EXPECT_EQ(paint(), (std::vector<std::string>{run(1, 0, 400, false, "Give it back\n"),
                                                 run(2, 0, 400, false, "now.\n")}));
}

// A keyword of length 0 is found at position 0, so the line comes out as three runs, the first two
// without width, and all start at x 0.
TEST_F(CardViewTest, EmptyKeywordMatchesAtTheStartAndShowsTheLineWhole)
{
    for (const char* keywordLine : {"\n", "@\n"}) {
        SCOPED_TRACE(keywordLine);
        loadCard({keywordLine, "Plain.\n", "A.\n", "\n"}, Question);
        bool masked = keywordLine[0] == '@';
        EXPECT_EQ(paint(), (std::vector<std::string>{run(1, 0, 400, false, ""),
                                                     run(1, 0, 900, masked, ""),
                                                     run(1, 0, 400, false, "Plain.\n")}));
    }
}

// In these literals a hex escape swallows every hex digit that follows, so the character after
// \x7E must not be one; the full stop is not.
TEST_F(CardViewTest, KeywordSearchStepsOverDoubleByteCharacters)
{
    // "×" after "○": found at byte 2, one double-byte cell (20 pixels) in.
    loadCard({"\x81\x7E\n", "\x81\x9B\x81\x7E.\n", "A.\n", "\n"}, Question);
    EXPECT_EQ(paint(), (std::vector<std::string>{run(1, 0, 400, false, "\x81\x9B"),
                                                 run(1, 20, 900, false, "\x81\x7E"),
                                                 run(1, 40, 400, false, ".\n")}));
    // The bytes 9B 81 occur only across the boundary of "○" and "×": no match.
    loadCard({"\x9B\x81\n", "\x81\x9B\x81\x7E.\n", "A.\n", "\n"}, Question);
    EXPECT_EQ(paint(), (std::vector<std::string>{run(1, 0, 400, false, "\x81\x9B\x81\x7E.\n")}));
}

// Were "&" taken as a mnemonic prefix, as DrawText on Windows does by default, "A&B " would
// measure 3 cells and the keyword would start at 30, not 40.
TEST_F(CardViewTest, AmpersandIsDrawnAsItStandsAndCountsInTheWidth)
{
    loadCard({"lend\n", "A&B lend.\n", "A.\n", "\n"}, Question);
    EXPECT_EQ(paint(), (std::vector<std::string>{run(1, 0, 400, false, "A&B "),
                                                 run(1, 40, 900, false, "lend"),
                                                 run(1, 80, 400, false, ".\n")}));
    EXPECT_EQ(scripted::drawCalls().at(0).text, "A&B ");
}

TEST_F(CardViewTest, ThreeLineQuestionPutsTheAnswerAfterAnEmptyRow)
{
    loadCard({"x\n", "one\n", "two\n", "three.\n", "answer one\n", "answer two.\n", "\n"}, Answer,
             7);
    paint();
    std::vector<int> tops;
    for (const auto& call : scripted::drawCalls()) tops.push_back(call.top);
    EXPECT_EQ(tops, (std::vector<int>{25, 45, 65, 105, 125}));
}

TEST_F(CardViewTest, RowsFollowTheFontSize)
{
    loadCard({"x\n", "one\n", "two\n", "three.\n", "A.\n", "\n"}, Question);
    settings.fontSize = 21;
    paint();
    std::vector<int> tops;
    for (const auto& call : scripted::drawCalls()) {
        tops.push_back(call.top);
        EXPECT_EQ(call.fontSize, 21);
    }
    EXPECT_EQ(tops, (std::vector<int>{26, 47, 68}));
    // Half-width cells are 21 / 2 = 10 pixels.
    loadCard({"on\n", "go on.\n", "A.\n", "\n"}, Question);
    // "go " is 3 cells of 10 pixels, which puts the keyword, the second run, at x 30.
    EXPECT_EQ(paint().at(1), run(1, 30, 900, false, "on"));
}

// A card whose question block ends at line `q`, then an answer block of two lines.
std::vector<std::string> cardEndingAt(int q)
{
    // "zz" occurs in no other line, so each line is one run and the draw calls count rows
    // directly.
    std::vector<std::string> lines = {"zz\n"};
    for (int i = 1; i < q; ++i) lines.push_back("line " + std::to_string(i) + "\n");
    lines.push_back("last.\n");
    lines.push_back("answer one\n");
    lines.push_back("answer two.\n");
    lines.push_back("\n");
    return lines;
}

TEST_F(CardViewTest, FourteenLinesAtMostAndNoAnswerBeyondThem)
{
    struct Case { int q; std::vector<int> answerRows; };
    for (const Case& c : {Case{12, {14, 15}}, Case{13, {15}}, Case{14, {}}, Case{15, {}}}) {
        SCOPED_TRACE(c.q);
        loadCard(cardEndingAt(c.q), Answer);
        paint();
        std::vector<int> rows;
        // Undoes top = 20 * row + 5.
        for (const auto& call : scripted::drawCalls()) rows.push_back((call.top - 5) / 20);
        std::vector<int> expected;
        for (int i = 1; i <= c.q && i <= 14; ++i) expected.push_back(i);
        expected.insert(expected.end(), c.answerRows.begin(), c.answerRows.end());
        EXPECT_EQ(rows, expected);
    }
}

// With the card four slots from the end, only 3 lines follow the keyword line, and the layout
// stops there. No block was closed, so no answer is looked for even in the Answer state.
TEST_F(CardViewTest, CardAtTheEndOfTheTableReadsNoSlotBeyondIt)
{
    // No sentence end anywhere: the question would run on past slot 499.
    loadCard({"zz\n", "a\n", "b\n", "c\n"}, Answer, LineSlotCount - 4);
    EXPECT_EQ(paint().size(), 3u);
}

TEST_F(CardViewTest, LinesWithoutAnEndingOpenNoBox)
{
    // A keyword line and a question piece cut at the read limit have no ending.
    std::string piece(98, 'a');
    loadCard({"lend", piece, "lend it.\n", "A.\n", "\n"}, Question);
    // This is a copy, so the second paint can clear the record without changing it.
    std::vector<std::string> runs = paint();
    paint();
    EXPECT_TRUE(scripted::boxes().empty());
    // Nothing is stripped from the keyword; the piece closes no block.
    EXPECT_EQ(runs, (std::vector<std::string>{run(1, 0, 400, false, piece),
                                              run(2, 0, 400, false, ""),
                                              run(2, 0, 900, false, "lend"),
                                              run(2, 40, 400, false, " it.\n")}));
}

// The same card does draw in Question and Answer, so an empty result here comes from the state
// alone.
TEST_F(CardViewTest, NothingIsDrawnOutsideQuestionAndAnswer)
{
    for (DrillState state : {ChoosingFile, FileChosen, Aborted}) {
        loadCard(MaskedCard, state);
        EXPECT_TRUE(paint().empty()) << state;
        EXPECT_TRUE(scripted::drawCalls().empty()) << state;
    }
}

}  // namespace
