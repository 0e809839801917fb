// The drill controller where a transcript cannot show it: events delivered while one of the
// program's boxes is open, and a refused deck.
#include "deck_fixture.h"

#include "drill/controller.h"
#include "settings/settings_file.h"

namespace {

class Controller : public DeckFolderTest {
protected:
    void TearDown() override
    {
        scripted::whileBoxOpen = nullptr;
        DeckFolderTest::TearDown();
    }

    // Starts the program on the decks of the folder and chooses entry 0.
    static void startAndChoose()
    {
        loadSettings();
        onCreate();
        onKey(13);
        ASSERT_EQ(drillState, FileChosen);
    }
};

// The last card stops inside its question block, so the load shows "data error" and then
// "rnChecker error", both boxes without an owner, while the state is still FileChosen.
const char* const DeckWithBoxes = "one\nThe first.\nIchi.\n\ntwo\nunfinished";

TEST_F(Controller, EventsDuringABoxOfTheLoaderStartNoSecondLoad)
{
    writeFile("a.txt", DeckWithBoxes);
    startAndChoose();
    int boxesSeen = 0;
    scripted::whileBoxOpen = [&](const scripted::Box&) {
        ++boxesSeen;
        size_t before = scripted::effects().size();
        onTimerTick();
        onKey(13);
        onLeftClick(1);
        onRightClick(2);
        onWheel(0xFF880000u);
        EXPECT_EQ(scripted::effects().size(), before) << "a dropped event has no effect";
    };
    onKey(13);
    EXPECT_EQ(boxesSeen, 2);
    EXPECT_EQ(cardCount, 1);
    EXPECT_EQ(drillState, Question);
    EXPECT_EQ(lessonCounter, 1);
    EXPECT_FALSE(autoFlag);
    EXPECT_FALSE(keepGoingFlag);
}

TEST_F(Controller, ATickDuringTheNoCardBoxStartsNoSecondLoad)
{
    writeFile("a.txt", "lonely");  // no complete card: a box owned by the main window
    startAndChoose();
    scripted::whileBoxOpen = [](const scripted::Box&) { onTimerTick(); };
    onKey(13);
    EXPECT_EQ(drillState, ChoosingFile);
    EXPECT_EQ(cardCount, 0);
    EXPECT_TRUE(scripted::listExists());
    EXPECT_EQ(readFile("a.txt"), "lonely");
}

TEST_F(Controller, ARefusedDeckGoesBackToTheChooserUntouched)
{
    const std::string deck("one\nThe\0 first.\nIchi.\n\n", 23);
    writeFile("a.txt", deck);
    startAndChoose();
    onKey(13);
    EXPECT_EQ(drillState, ChoosingFile);
    EXPECT_TRUE(scripted::windowAlive());
    EXPECT_EQ(scripted::listEntries(), std::vector<std::string>{"a.txt"});
    platformRequestClose();
    EXPECT_TRUE(scripted::quitPosted());
    EXPECT_EQ(readFile("a.txt"), deck);
}

}  // namespace
