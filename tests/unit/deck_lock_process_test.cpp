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

}  // namespace

#endif
