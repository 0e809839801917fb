// The deck lock of the POSIX file services: where its file lies, what counts as "in use", and
// that it outlives the save's replacement of the deck. The other holder here is a second open of
// the lock file in this process, which flock and open-file byte locks treat like any other holder.
#include "deck_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <functional>

namespace {

class DeckLock : public DeckFolderTest {
protected:
    void TearDown() override
    {
        platformUnlockDeck();
        release();
        DeckFolderTest::TearDown();
    }

    // Takes the lock on `lockFile` as another holder would; false when it is held already.
    bool holdElsewhere(const std::string& lockFile)
    {
        release();
        other = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (other >= 0 && flock(other, LOCK_EX | LOCK_NB) == 0) return true;
        release();
        return false;
    }

    // Locks the first byte of `lockFile`, as the Windows program under Wine and file servers do;
    // false when it is held already.
    bool holdFirstByteElsewhere(const std::string& lockFile)
    {
        release();
        other = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        struct flock range = {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_len = 1;
        if (other >= 0 && fcntl(other, F_OFD_SETLK, &range) == 0) return true;
        release();
        return false;
    }

    void release()
    {
        if (other >= 0) close(other);
        other = -1;
    }

    static int openDescriptors()
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            (void)entry;
            ++count;
        }
        return count;
    }

    int other = -1;
};

TEST_F(DeckLock, IsHeldOnAnEmptyFileBesideTheDeckUntilGivenUpAndTheFileStays)
{
    writeFile("a.txt", "deck");
    ASSERT_EQ(platformLockDeck("a.txt"), DeckLocked);
    EXPECT_EQ(readFile(".a.txt.lock"), "");
    EXPECT_FALSE(holdElsewhere(".a.txt.lock"));
    EXPECT_FALSE(holdFirstByteElsewhere(".a.txt.lock"));

    platformUnlockDeck();
    EXPECT_TRUE(holdElsewhere(".a.txt.lock"));
    EXPECT_TRUE(holdFirstByteElsewhere(".a.txt.lock"));
    release();
    EXPECT_TRUE(std::filesystem::is_regular_file(".a.txt.lock")) << "the lock file is never deleted";
}

// The save renames a new file over the deck, and the loader opens and closes the deck: neither
// may drop the lock, which would let a second program start on the deck mid-lesson.
TEST_F(DeckLock, OutlivesTheSavesReplacementAndEveryCloseOfTheDeck)
{
    writeFile("a.txt", "old\n");
    ASSERT_EQ(platformLockDeck("a.txt"), DeckLocked);
    PlatformFile read = platformOpenRead("a.txt");
    ASSERT_NE(read, NoFile);
    platformCloseRead(read);
    ASSERT_EQ(platformReplaceFile("a.txt", "new\n", 4, nullptr, nullptr), ReplaceDone);
    EXPECT_EQ(readFile("a.txt"), "new\n");
    EXPECT_FALSE(holdElsewhere(".a.txt.lock"));
    EXPECT_FALSE(holdFirstByteElsewhere(".a.txt.lock"));
}

TEST_F(DeckLock, OnlyAnotherHolderMeansInUse)
{
    writeFile("a.txt", "deck");
    ASSERT_TRUE(holdElsewhere(".a.txt.lock"));
    int before = openDescriptors();
    EXPECT_EQ(platformLockDeck("a.txt"), DeckInUse);
    EXPECT_EQ(openDescriptors(), before) << "a refused lock leaves no descriptor open";
    release();
    EXPECT_EQ(platformLockDeck("a.txt"), DeckLocked);
}

// The Windows program under Wine, or a file server for a Windows client, locks the lock file's
// first byte. Refused that byte, the load lets go of its flock as well.
TEST_F(DeckLock, AHolderOfTheFirstByteMeansInUseToo)
{
    writeFile("a.txt", "deck");
    ASSERT_TRUE(holdFirstByteElsewhere(".a.txt.lock"));
    int before = openDescriptors();
    EXPECT_EQ(platformLockDeck("a.txt"), DeckInUse);
    EXPECT_EQ(openDescriptors(), before);
    int probe = open(".a.txt.lock", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0) << "the refused load kept its flock";
    close(probe);
}

// Where the system has no byte locks of an open file, the flock alone still locks the deck.
TEST_F(DeckLock, WithoutByteLocksTheFlockAloneLocks)
{
    writeFile("a.txt", "deck");
    posixIo.lockRange = [](int, int, struct flock*) {
        errno = EINVAL;
        return -1;
    };
    EXPECT_EQ(platformLockDeck("a.txt"), DeckLocked);
    EXPECT_FALSE(holdElsewhere(".a.txt.lock"));
}

// Each load takes the lock afresh: its own earlier lock is never in its way, and the lock of the
// deck loaded before is given up.
TEST_F(DeckLock, EachLockTakesItAfreshAndGivesUpTheLastOne)
{
    writeFile("a.txt", "deck");
    writeFile("b.txt", "deck");
    ASSERT_EQ(platformLockDeck("a.txt"), DeckLocked);
    EXPECT_EQ(platformLockDeck("a.txt"), DeckLocked);
    EXPECT_EQ(platformLockDeck("b.txt"), DeckLocked);
    EXPECT_TRUE(holdElsewhere(".a.txt.lock"));
    EXPECT_FALSE(holdElsewhere(".b.txt.lock"));
}

TEST_F(DeckLock, TwoPathsToOneDeckMeetAtOneLock)
{
    std::filesystem::create_directory("sub");
    writeFile("sub/a.txt", "deck");
    std::filesystem::create_symlink("sub/a.txt", "link.txt");
    std::filesystem::create_directory_symlink("sub", "again");
    ASSERT_TRUE(holdElsewhere("sub/.a.txt.lock"));
    for (const char* path : {"link.txt", "again/a.txt", "./sub/../sub/a.txt", "sub/a.txt"})
        EXPECT_EQ(platformLockDeck(path), DeckInUse) << path;
    EXPECT_FALSE(std::filesystem::exists(".link.txt.lock"));
}

TEST_F(DeckLock, ANameThatLeadsToNoDeckFileGetsNoLockFile)
{
    std::filesystem::create_directory("folder.txt");
    std::filesystem::create_symlink("gone.txt", "dangling.txt");
    for (const char* name : {"missing.txt", "folder.txt", "dangling.txt"}) {
        EXPECT_EQ(platformLockDeck(name), DeckNoLock) << name;
        EXPECT_FALSE(std::filesystem::exists(std::string(".") + name + ".lock")) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(".gone.txt.lock"));
}

int failWith(int error)
{
    errno = error;
    return -1;
}

struct NoLockCase {
    const char* name;
    std::function<void()> arrange;
};

// A lock file that cannot be had, or a lock call that fails for any reason but another holder,
// says nothing about the deck: it is drilled without the lock.
const NoLockCase noLockCases[] = {
    {"nothing opens", [] { posixIo.open = [](const char*, int, mode_t) { return failWith(EACCES); }; }},
    {"flock ENOLCK", [] { posixIo.flock = [](int, int) { return failWith(ENOLCK); }; }},
    {"flock EINVAL", [] { posixIo.flock = [](int, int) { return failWith(EINVAL); }; }},
    {"a folder", [] { std::filesystem::create_directory(".a.txt.lock"); }},
    {"a FIFO", [] { mkfifo(".a.txt.lock", 0644); }},
    {"a link", [] { std::filesystem::create_symlink("elsewhere", ".a.txt.lock"); }},
};

TEST_F(DeckLock, OtherFailuresDrillWithoutTheLock)
{
    for (const NoLockCase& c : noLockCases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        std::filesystem::remove_all(".a.txt.lock", ignored);
        writeFile("a.txt", "deck");
        c.arrange();
        int before = openDescriptors();
        EXPECT_EQ(platformLockDeck("a.txt"), DeckNoLock);
        EXPECT_EQ(openDescriptors(), before);
        EXPECT_FALSE(std::filesystem::exists("elsewhere")) << "a link is never followed";
        resetPosixIo();
    }
}

// Another user's lock file, which this user may only read, still carries the lock.
TEST_F(DeckLock, ALockFileTheUserMayOnlyReadStillLocks)
{
    writeFile("a.txt", "deck");
    writeFile(".a.txt.lock", "");
    posixIo.open = [](const char* path, int flags, mode_t mode) {
        if ((flags & O_ACCMODE) != O_RDONLY) return failWith(EACCES);
        return ::open(path, flags, mode);
    };
    EXPECT_EQ(platformLockDeck("a.txt"), DeckLocked);
    resetPosixIo();
    EXPECT_FALSE(holdElsewhere(".a.txt.lock"));
    EXPECT_FALSE(holdFirstByteElsewhere(".a.txt.lock")) << "a read lock still bars an exclusive one";
}

}  // namespace
