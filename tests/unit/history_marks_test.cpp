// Card priorities from given draw sequences, and recording marks into history lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/scripted/scripted_platform.h"
#include "common/messages.h"
#include "common/shared.h"
#include "deck/deck_format.h"
#include "schedule/history_marks.h"

namespace {

#define O "\x81\x9b"
#define X "\x81\x7e"
#define T "\x81\xa2"
#define S "\x81\x99"

class HistoryMarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgramState();
        scripted::reset();
    }
    static void useResultLength(int length)
    {
        settings.resultLength = length;
        settings.markBytes = 2 * length;
    }
};

std::vector<std::string> boxTexts()
{
    std::vector<std::string> texts;
    for (const auto& box : scripted::boxes()) texts.push_back(box.text);
    return texts;
}

struct PriorityCase {
    const char* line;
    std::vector<uint32_t> draws;  // raw values; a draw reduces them modulo 100
    int priority;
    size_t drawsUsed;
    std::vector<std::string> boxes;
};

TEST_F(HistoryMarks, PriorityFromGivenDraws)
{
    const std::string none;
    const PriorityCase cases[] = {
        {"\n", {}, 0, 0, {}},
        {"\r\n", {}, 0, 0, {}},
        {X X "\n", {99}, 0, 1, {}},                 // all wrong: 0, and the draw is still used
        {O "\n", {0, 49}, 99, 2, {}},
        {O "\n", {0, 150}, 100, 2, {}},             // 150 is the draw 50
        {O O O O O O O "\n", {0, 0}, 100, 2, {}},   // seven marks leave no chance of 99
        {O O O O O O "\n", {0, 0}, 99, 2, {}},
        {O X "\n", {49}, 50, 1, {}},
        {O X "\n", {50, 24}, 99, 2, {}},
        {O X "\n", {50, 25}, 100, 2, {}},
        {X O O "\n", {32}, 66, 1, {}},
        {X O O "\n", {33, 11}, 99, 2, {}},
        {X O O "\n", {33, 12}, 100, 2, {}},
        {X X X O O O O O O O "\n", {29}, 70, 1, {}},
        {X X X O O O O O O O "\n", {30, 0}, 100, 2, {}},
        {T "\n", {49, 0}, 0, 2, {}},                // the half mark counted as wrong
        {T "\n", {50, 0, 49}, 99, 3, {}},
        {S "\n", {4, 0}, 0, 2, {}},
        {S "\n", {5, 0, 50}, 100, 3, {}},
        {X X X X X X X X X X O "\n", {99}, 0, 1, {}},  // only the first ten marks count
        {O "\r\n", {0, 0}, 99, 2, {}},
        {O, {0, 0}, 99, 2, {TextRnCheckerError}},    // no ending: nothing is stripped
        {"xyz\n", {}, 0, 0, {TextDataErrorB}},
        {O "x" X "\n", {0, 0}, 99, 2, {TextDataErrorB}},  // counting ends at the stray byte
        {O "\x81\n", {0, 60}, 100, 2, {TextDataErrorB}},
    };
    for (const auto& c : cases) {
        resetProgramState();
        scripted::reset();
        scripted::queueDraws(c.draws);
        scripted::queueDraws({7777});  // must be left over
        EXPECT_EQ(computePriority(c.line), c.priority) << scripted::quote(c.line);
        EXPECT_EQ(c.draws.size() + 1 - scripted::queuedDraws(), c.drawsUsed) << scripted::quote(c.line);
        EXPECT_EQ(boxTexts(), c.boxes) << scripted::quote(c.line);
    }
}

TEST_F(HistoryMarks, DataErrorBAppearsOncePerRunAndNeverAfterADataError)
{
    EXPECT_EQ(computePriority("bad\n"), 0);
    EXPECT_EQ(computePriority("worse\n"), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{TextDataErrorB});
    EXPECT_TRUE(dataErrorShown);

    resetProgramState();
    scripted::reset();
    dataErrorShown = true;  // the loader's "data error" came first
    EXPECT_EQ(computePriority("bad\n"), 0);
    EXPECT_TRUE(scripted::boxes().empty());
}

TEST_F(HistoryMarks, PriorityNeverChangesTheLineAndRespectsTheResultLength)
{
    useResultLength(3);
    char line[] = X X X O O O "\n";
    scripted::queueDraws({99});
    EXPECT_EQ(computePriority(line), 0);  // the ○ beyond the first three never count
    EXPECT_EQ(scripted::queuedDraws(), 0u);
    EXPECT_STREQ(line, X X X O O O "\n");
}

struct RecordCase {
    int resultLength;
    const char* lineEnding;
    const char* before;
    const char* mark;
    const char* after;
    size_t boxes;  // missing-ending reports
};

TEST_F(HistoryMarks, RecordMarkTrimsToTheResultLengthAndEndsWithTheDeckEnding)
{
    const RecordCase cases[] = {
        {10, "\n", "\n", O, O "\n", 0},
        {10, "\n", O X "\n", X, O X X "\n", 0},
        {3, "\n", O X O "\n", X, X O X "\n", 0},          // the oldest goes
        {3, "\n", O O O O O X "\n", X, O X X "\n", 0},    // more than kept: the newest stay
        {1, "\n", X "\n", O, O "\n", 0},
        {10, "\n", O "\r\n", X, O X "\n", 0},             // the deck's ending replaces the line's
        {10, "\r\n", O "\n", X, O X "\r\n", 0},
        {10, "\n", O, O, O O "\n", 2},                    // no ending: reported twice, then mended
        {10, "\n", "abc\n", O, "abc\n", 0},               // no history line: nothing changes
        {10, "\n", O "x\n", O, O "x\n", 0},
        {2, "\n", O X "ab\n", O, "ab" O "\n", 0},         // stray bytes count against the room
        {2, "\n", O X "a\n", O, "a" O "\n", 0},
    };
    for (const auto& c : cases) {
        resetProgramState();
        scripted::reset();
        useResultLength(c.resultLength);
        std::strcpy(deckLineEnding, c.lineEnding);
        LineSlot slot;
        std::strcpy(slot, c.before);
        recordMark(slot, c.mark);
        EXPECT_STREQ(slot, c.after) << scripted::quote(c.before);
        EXPECT_EQ(scripted::boxes().size(), c.boxes) << scripted::quote(c.before);
    }
}

TEST_F(HistoryMarks, RecordMarkStaysInsideAFullSlot)
{
    // A slot filled to the brim by hand, with an oversized setting: the result still fits.
    useResultLength(600);
    LineSlot slot;
    for (int i = 0; i + 1 < LineSlotSize - 1; i += 2) std::memcpy(slot + i, O, 2);
    slot[LineSlotSize - 2] = '\n';
    slot[LineSlotSize - 1] = '\0';
    recordMark(slot, X);
    size_t length = std::strlen(slot);
    EXPECT_LT(length, static_cast<size_t>(LineSlotSize));
    EXPECT_EQ(std::string(slot + length - 3), X "\n");
}

}  // namespace
