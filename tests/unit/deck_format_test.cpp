// The three line checks on a table of lines, and how often each reports a missing line ending.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/scripted/scripted_platform.h"
#include "common/messages.h"
#include "common/shared.h"
#include "deck/deck_format.h"

namespace {

#define O "\x81\x9b"  // the right mark
#define X "\x81\x7e"  // the wrong mark
#define T "\x81\xa2"  // the half mark
#define S "\x81\x99"  // the star mark

class LineChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgramState();
        scripted::reset();
    }
};

size_t missingEndingBoxes()
{
    size_t count = 0;
    for (const auto& box : scripted::boxes()) {
        EXPECT_EQ(box.owner, OwnerNone);
        EXPECT_FALSE(box.hasCaption);
        if (box.text == TextRnCheckerError) ++count;
    }
    return count;
}

struct EndingCase {
    const char* line;
    const char* ending;  // what rnChecker leaves in a buffer that held "?"
    int boxes;
};

TEST_F(LineChecks, RnCheckerFindsTheEndingOrReportsAndLeavesTheBuffer)
{
    const EndingCase cases[] = {
        {"\n", "\n", 0},        {"abc\n", "\n", 0},     {"abc.\r\n", "\r\n", 0},
        {"\r\n", "\r\n", 0},    {"\r\r\n", "\r\n", 0},  {"a\rb\n", "\n", 0},
        {"", "?", 1},           {"a", "?", 1},          {"\r", "?", 1},
        {"abc\r", "?", 1},      {"ab\nc", "?", 1},
    };
    for (const auto& c : cases) {
        scripted::reset();
        char ending[3] = "?";
        rnChecker(c.line, ending);
        EXPECT_STREQ(ending, c.ending) << scripted::quote(c.line);
        EXPECT_EQ(missingEndingBoxes(), static_cast<size_t>(c.boxes)) << scripted::quote(c.line);

        scripted::reset();
        char silent[3] = "?";
        lineEndingOf(c.line, std::strlen(c.line), silent);
        EXPECT_STREQ(silent, c.ending) << scripted::quote(c.line);
        EXPECT_TRUE(scripted::boxes().empty()) << scripted::quote(c.line);
    }
}

struct LineCase {
    const char* line;
    bool sentenceEnd;
    bool historyLine;  // with resultLength 3
    int boxesEach;     // missing-ending reports from each of the two checks
};

TEST_F(LineChecks, SentenceEndAndHistoryLineOnATableOfLines)
{
    settings.resultLength = 3;
    settings.markBytes = 6;
    const LineCase cases[] = {
        {"\n", false, true, 0},
        {"", false, true, 1},                 // the extra read after a final line ending
        {"x", false, false, 1},
        {"\r", false, false, 1},
        {"Done.\r\n", true, false, 0},        // CR CR LF in the file
        {"Really?\n", true, false, 0},
        {"\"Go!\"\n", true, false, 0},
        {"\"Go.\"\"\n", false, false, 0},     // two closing quotes
        {"\"\n", false, false, 0},            // a quote alone
        {"Wait. \n", false, false, 0},        // a space after the mark
        {"Wait.\t\n", false, false, 0},
        {"Stop.'\n", false, false, 0},
        {"end\x81\x42\n", false, false, 0},   // the ideographic full stop
        {"ok.", false, false, 1},             // a mark without an ending closes nothing
        {"x.x\n", false, false, 0},
        {".\n", true, false, 0},
        {O X T S "\n", false, true, 0},       // the fourth unit is never examined
        {O X T "abc\n", false, true, 0},
        {O "x\n", false, false, 0},
        {O " " X "\n", false, false, 0},
        {O X, false, true, 1},                // marks without an ending still count
        {O "\x81\n", false, false, 0},        // a lone lead byte is no mark
        {X X "\r\n", false, true, 0},
    };
    for (const auto& c : cases) {
        scripted::reset();
        EXPECT_EQ(isSentenceEnd(c.line), c.sentenceEnd) << scripted::quote(c.line);
        EXPECT_EQ(missingEndingBoxes(), static_cast<size_t>(c.boxesEach)) << scripted::quote(c.line);
        scripted::reset();
        EXPECT_EQ(isHistoryLine(c.line), c.historyLine) << scripted::quote(c.line);
        EXPECT_EQ(missingEndingBoxes(), static_cast<size_t>(c.boxesEach)) << scripted::quote(c.line);
    }
}

TEST_F(LineChecks, HistoryCheckReadsTheCurrentResultLengthAndLeavesTheLine)
{
    char line[] = O O O "x\n";
    settings.resultLength = 3;
    EXPECT_TRUE(isHistoryLine(line));
    settings.resultLength = 4;
    EXPECT_FALSE(isHistoryLine(line));
    EXPECT_STREQ(line, O O O "x\n");
}

TEST_F(LineChecks, MarkGlyphBytes)
{
    EXPECT_STREQ(MarkCorrect, O);
    EXPECT_STREQ(MarkWrong, X);
    EXPECT_STREQ(MarkHalf, T);
    EXPECT_STREQ(MarkStar, S);
}

}  // namespace
