// The drill controller where a transcript cannot show it: events delivered while one of the
// program's boxes is open, and a refused deck.
#include <sys/stat.h>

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

// Inode and modification time: what shows whether a file was written at all.
std::string identityOf(const char* name)
{
    struct stat info;
    if (stat(name, &info) != 0) return "missing";
    return std::to_string(info.st_ino) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

// A deck as the program saves it (CR LF, every history line ended) and settings with every key.
const char* const SavedDeck = "one\r\nThe first.\r\nIchi.\r\n\x81\x9b\r\n"
                              "two\r\nThe second.\r\nNi.\r\n\x81\x7e\r\n";
const char* const FullSettings =
    "[PrivateProfile]\nFileNumber=0\nWait=100\nWaitAuto=10\nFontSize=20\n"
    "[Font]\nred=1\ngreen=2\nblue=3\n[Background]\nred=4\ngreen=5\nblue=6\n"
    "[Highlight]\nred=7\ngreen=8\nblue=9\n";

// Ticks until the automatic mode has ended a lesson and chosen the deck again; false when it
// has not within the bound.
bool tickThroughALessonAndChooseAgain()
{
    bool lessonShown = false;
    for (int tick = 0; tick < 500; ++tick) {
        onTimerTick();
        if (drillState == Question) lessonShown = true;
        if (lessonShown && drillState == FileChosen) return true;
    }
    return false;
}

TEST_F(Controller, TheAutomaticModeOnADeckSavedOnceWritesNoFile)
{
    writeFile("a.txt", SavedDeck);
    writeFile("ini.ini", FullSettings);
    const std::string deck = identityOf("a.txt"), ini = identityOf("ini.ini");
    loadSettings();
    onCreate();
    ASSERT_TRUE(tickThroughALessonAndChooseAgain());
    // The core asked for both writes; neither file changed, so neither was touched.
    const auto& effects = scripted::effects();
    EXPECT_NE(std::find(effects.begin(), effects.end(), "profile PrivateProfile FileNumber \"0\""),
              effects.end());
    EXPECT_EQ(identityOf("a.txt"), deck);
    EXPECT_EQ(identityOf("ini.ini"), ini);
    EXPECT_EQ(readFile("a.txt"), SavedDeck);
    EXPECT_TRUE(scripted::boxes().empty());
}

TEST_F(Controller, ALoadThatChangesTheBytesIsStillWritten)
{
    const struct {
        const char* name;
        unsigned loadKey;
        uint32_t answer;  // 0: none
        std::string after;
    } cases[] = {
        // Whichever card comes first gains its mark.
        {"one answer", 13, 13, ""},
        {"a load with Escape", 27, 0,
         "one\r\nThe first.\r\nIchi.\r\n\r\ntwo\r\nThe second.\r\nNi.\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        scripted::reset();
        writeFile("a.txt", SavedDeck);
        writeFile("ini.ini", FullSettings);
        const std::string deck = identityOf("a.txt");
        startAndChoose();
        onKey(c.loadKey);
        ASSERT_EQ(drillState, Question);
        if (c.answer != 0) onKey(c.answer);
        scripted::closeByUser();
        const std::string saved = readFile("a.txt");
        if (c.after.empty()) {
            EXPECT_EQ(saved.size(), std::string(SavedDeck).size() + 2);
            EXPECT_NE(saved.find("\x81\x9b\x81\x9b") == std::string::npos,
                      saved.find("\x81\x7e\x81\x9b") == std::string::npos)
                << "one card, and only one, gained its right mark";
        } else {
            EXPECT_EQ(saved, c.after);
        }
        EXPECT_NE(identityOf("a.txt"), deck);
    }
}

}  // namespace
