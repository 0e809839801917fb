// Lessons on a filled CardTable: the order of presentations and the lesson sizes, with the ten
// first-card decrements given as draws so that every priority is known.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/scripted/scripted_platform.h"
#include "common/shared.h"
#include "schedule/lesson.h"

namespace {

using Cards = std::vector<int>;

struct LessonCase {
    const char* name;
    std::vector<int32_t> priorities;   // as computed at the load
    std::vector<uint32_t> decrements;  // the ten draws of the first card
    std::function<bool(int presentation)> knows;  // the answer at presentation 0, 1, ...
    Cards presented;                   // the cards in order of presentation
};

void PrintTo(const LessonCase& c, std::ostream* out) { *out << c.name; }

std::vector<uint32_t> tenTimes(uint32_t value) { return std::vector<uint32_t>(10, value); }

Cards range(int first, int last)
{
    Cards cards;
    for (int i = first; i <= last; ++i) cards.push_back(i);
    return cards;
}

// Runs one lesson as the controller drives it; returns the cards presented.
Cards runLesson(const LessonCase& c)
{
    cardCount = static_cast<int32_t>(c.priorities.size());
    for (int i = 0; i < cardCount; ++i) cardTable[i].priority = c.priorities[i];
    scripted::queueDraws(c.decrements);
    resetLesson();
    pickFirstCard();
    Cards presented{currentCard};
    bool over = false;
    for (int guard = 0; guard < 100 && !over; ++guard) {
        if (c.knows(static_cast<int>(presented.size()) - 1)) creditCurrentCard();
        else queueMissedCard();
        EXPECT_GE(currentCard, 0);
        over = advanceToNextCard() == LessonOver;
        if (over) break;
        EXPECT_LT(currentCard, cardCount);
        presented.push_back(currentCard);
    }
    EXPECT_TRUE(over);
    return presented;
}

class Lesson : public ::testing::TestWithParam<LessonCase> {
protected:
    void SetUp() override
    {
        resetProgramState();
        scripted::reset();
    }
};

TEST_P(Lesson, PresentsTheCardsInOrder) { EXPECT_EQ(runLesson(GetParam()), GetParam().presented); }

auto always = [](int) { return true; };
auto never = [](int) { return false; };

const LessonCase lessonCases[] = {
    // 0 - 10 = -10, right: 90 and presented again, right: 190 and the lesson ends.
    {"OneFreshCardTwice", {0}, tenTimes(0), always, {0, 0}},
    {"OneStrongCardOnce", {100}, tenTimes(0), always, {0}},
    // Once in the selection phase, then eleven reviews as the list fills.
    {"OneCardAlwaysWrong", {0}, tenTimes(0), never, Cards(12, 0)},
    // 0, 0 and 10 - 10: the first card is the last of the lowest; later ties go to the first.
    {"ThreeEqualCardsTwiceEach", {0, 0, 10}, tenTimes(2), always, {2, 0, 1, 0, 1, 2}},
    {"ThirtyEqualCards", [] { std::vector<int32_t> p(30, 0); p[29] = 10; return p; }(),
     tenTimes(29), always, [] { Cards c{29}; Cards r = range(0, 9); c.insert(c.end(), r.begin(), r.end()); return c; }()},
    // Six misses: 6 + 6 reaches 11 only at the sixth advance; then the six again.
    {"FirstSixMissed", std::vector<int32_t>(30, 50), tenTimes(0),
     [](int n) { return n >= 6; }, {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5}},
    {"TenRightThenOneMissed", std::vector<int32_t>(30, 50), tenTimes(0),
     [](int n) { return n != 10; }, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}},
    // 6 found, 6 reviews adding 5 entries until the list is full, then those 5 again.
    {"EveryAnswerWrongInThirty", std::vector<int32_t>(30, 50), tenTimes(0), never,
     {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4}},
    // After the third card nothing is left to find, so the review starts at once.
    {"ThreeCardsAt50FirstMissed", {50, 50, 60}, tenTimes(2), [](int n) { return n != 0; },
     {2, 0, 1, 2}},
    {"ThreeCardsAt50AllRight", {50, 50, 60}, tenTimes(2), always, {2, 0, 1}},
    // 0 and 11 - 10: right at 0 stays eligible; right at 1 does not come back.
    {"LowCardComesBackHighCardDoesNot", {0, 11}, tenTimes(1), always, {0, 1, 0}},
};

INSTANTIATE_TEST_SUITE_P(Sizes, Lesson, ::testing::ValuesIn(lessonCases),
                         [](const ::testing::TestParamInfo<LessonCase>& c) { return std::string(c.param.name); });

TEST(LessonPhases, ReviewCursorStaysZeroUntilTheFirstReview)
{
    resetProgramState();
    scripted::reset();
    cardCount = 30;
    for (int i = 0; i < cardCount; ++i) cardTable[i].priority = 50;
    scripted::queueDraws(tenTimes(0));
    resetLesson();
    pickFirstCard();
    int advances = 0;
    for (; advances < 5; ++advances) {  // five misses, the review begins at the sixth advance
        queueMissedCard();
        ASSERT_EQ(advanceToNextCard(), NextCardChosen);
        EXPECT_EQ(reviewCursor, 0);
    }
    queueMissedCard();
    ASSERT_EQ(advanceToNextCard(), NextCardChosen);
    EXPECT_EQ(reviewCursor, 1);
    EXPECT_EQ(currentCard, MissedList[0]);
    EXPECT_EQ(missedLast, 5);
}

}  // namespace
