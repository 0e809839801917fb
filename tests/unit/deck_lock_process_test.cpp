// One deck, two running programs: the lock as another process sees it. The other process is
// hold_lock, a plain flock on the lock file's expected name, so the lock file's place is checked
// from outside as well.
#include "child_process.h"
#include "deck_fixture.h"

#ifdef ZELVO_HOLD_LOCK_BIN

namespace {

class DeckLockProcesses : public DeckFolderTest {
protected:
    void TearDown() override
    {
        platformUnlockDeck();
        DeckFolderTest::TearDown();
    }

    // What hold_lock says about `lockFile` when it tries once and lets go at once.
    std::string tryFromOutside(const std::string& lockFile)
    {
        ChildProcess holder({ZELVO_HOLD_LOCK_BIN, lockFile}, folder);
        holder.closeInput();
        std::string said = holder.waitForLine("");
        holder.finish();
        return said;
    }
};

TEST_F(DeckLockProcesses, AHolderElsewhereIsSeenUntilItEndsOrIsKilled)
{
    writeFile("a.txt", "deck");
    {
        ChildProcess holder({ZELVO_HOLD_LOCK_BIN, ".a.txt.lock"}, folder);
        ASSERT_EQ(holder.waitForLine(""), "held");
        EXPECT_EQ(platformLockDeck("a.txt"), DeckInUse);
        EXPECT_EQ(holder.finish(SIGKILL), 128 + SIGKILL);
    }
    EXPECT_EQ(platformLockDeck("a.txt"), DeckLocked);
    EXPECT_EQ(tryFromOutside(".a.txt.lock"), "in-use");
    platformUnlockDeck();
    EXPECT_EQ(tryFromOutside(".a.txt.lock"), "held");

    ChildProcess holder({ZELVO_HOLD_LOCK_BIN, ".a.txt.lock"}, folder);
    ASSERT_EQ(holder.waitForLine(""), "held");
    holder.closeInput();
    EXPECT_EQ(holder.finish(), 0);
    EXPECT_EQ(platformLockDeck("a.txt"), DeckLocked) << "a holder that ends lets go";
}

#ifdef ZELVO_REPLAY_BIN

// One card never answered: two right answers end its lesson.
const char* const OneCard = "k0\r\nQ zero.\r\nA zero.\r\n\r\n";

// zelvo-replay is the program here: it holds the lock from the load on, through the save at the
// lesson's end, and lets go when the chooser is back; each load takes it afresh, and a kill
// in the middle of a lesson lets go as well.
TEST_F(DeckLockProcesses, TheProgramHoldsItThroughTheLessonAndLetsGoAtTheChooser)
{
    writeFile("a.txt", OneCard);
    ChildProcess program({ZELVO_REPLAY_BIN}, folder);
    program.send("key 13\nkey 13\nstate\n");
    ASSERT_NE(program.waitForLine("state Question"), "");
    EXPECT_EQ(tryFromOutside(".a.txt.lock"), "in-use");

    program.send("key 90\nkey 90\nstate\n");
    ASSERT_NE(program.waitForLine("state ChoosingFile"), "");
    EXPECT_NE(readFile("a.txt"), OneCard) << "the lesson was saved";
    EXPECT_TRUE(std::filesystem::is_regular_file(".a.txt.lock"))
        << "neither the save nor its clean-up of temporary files removes the lock file";
    EXPECT_EQ(tryFromOutside(".a.txt.lock"), "held");

    program.send("key 13\nkey 13\nstate\n");
    ASSERT_NE(program.waitForLine("state Question"), "");
    EXPECT_EQ(tryFromOutside(".a.txt.lock"), "in-use");
    EXPECT_EQ(program.finish(SIGKILL), 128 + SIGKILL);
    EXPECT_EQ(tryFromOutside(".a.txt.lock"), "held");
}

// A load that ends in the chooser again writes nothing and keeps no lock.
TEST_F(DeckLockProcesses, ALoadBackToTheChooserLetsGo)
{
    const std::string decks[] = {"lonely", std::string("k\nQ\0.\nA.\n\n", 10)};
    for (const std::string& deck : decks) {
        writeFile("a.txt", deck);
        ChildProcess program({ZELVO_REPLAY_BIN}, folder);
        program.send("key 13\nkey 13\nstate\n");
        ASSERT_NE(program.waitForLine("state ChoosingFile"), "");
        EXPECT_EQ(tryFromOutside(".a.txt.lock"), "held");
        EXPECT_EQ(readFile("a.txt"), deck);
    }
}

#endif

}  // namespace

#endif
