// Saves that cannot complete leave the deck byte for byte as it was, leave no temporary file and
// say so; a deck edited elsewhere since the load is not overwritten.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>

#include "deck_fixture.h"

#include "deck/deck_format.h"
#include "schedule/history_marks.h"

namespace {

using Strings = std::vector<std::string>;

// The fourth line is the history line: 0x81 0x9B is ○ in CP932. Both texts end their lines with CR
// LF, so whole files can be compared. SavedDeck differs only by 0x81 0x7E (×), the mark that
// MarkWrong adds, so 15 bytes become 17.
const std::string OriginalDeck = "k\r\nq.\r\na.\r\n\x81\x9b\r\n";
const std::string SavedDeck = "k\r\nq.\r\na.\r\n\x81\x9b\x81\x7e\r\n";

class DeckSave : public DeckFolderTest {
protected:
    // Loads the deck and records a wrong answer, so a save has something new to write.
    void loadAndAnswer()
    {
        writeFile("deck.txt", OriginalDeck);
        // An ASSERT in a helper leaves only the helper, so after a failed load the calling test
        // still goes on.
        ASSERT_EQ(load("deck.txt"), LoadDone);
        drillState = Answer;
        recordMark(lineTable[cardTable[0].historyLine], MarkWrong);
    }

    static std::string failedText() { return std::string(TextSaveFailed) + "deck.txt"; }
    static std::string changedText() { return std::string(TextChangedElsewhere) + "deck.txt"; }

    // Expects exactly one box, without owner or caption. A listing of deck.txt alone shows that
    // the temporary file is gone. The count is an ASSERT because boxes()[0] would read past the
    // end of an empty list.
    void expectUntouched(const std::string& box)
    {
        EXPECT_EQ(readFile("deck.txt"), OriginalDeck);
        EXPECT_EQ(folderNames(), Strings{"deck.txt"});
        ASSERT_EQ(scripted::boxes().size(), 1u);
        EXPECT_EQ(scripted::boxes()[0].owner, OwnerNone);
        EXPECT_FALSE(scripted::boxes()[0].hasCaption);
        EXPECT_EQ(scripted::boxes()[0].text, box);
    }
};

// Imitates a system call that fails: the reason goes to errno and the caller gets -1.
int failWith(int error)
{
    errno = error;
    return -1;
}

// Each entry makes one system call of the replacement fail.
struct Injection {
    const char* name;
    // A plain function pointer, so an entry can capture nothing; state such as a call counter has
    // to be static inside the replacement.
    void (*apply)();
};

const Injection injections[] = {
    {"write ENOSPC", [] { posixIo.write = [](int, const void*, size_t) -> ssize_t { return failWith(ENOSPC); }; }},
    {"write makes no progress", [] { posixIo.write = [](int, const void*, size_t) -> ssize_t { return 0; }; }},
    {"write fails after a first part", [] {
         // Even calls write at most 5 bytes and odd calls fail. The static counter outlives a
         // save, and the modulo lets the pattern start over: call 0 writes, call 1 fails with EIO,
         // call 2 would write again.
         posixIo.write = [](int fd, const void* b, size_t n) -> ssize_t {
             static int calls = 0;
             return calls++ % 2 == 0 ? ::write(fd, b, n < 5 ? n : 5) : failWith(EIO);
         };
     }},
    {"fsync EIO", [] { posixIo.fsync = [](int) { return failWith(EIO); }; }},
    {"fchmod EPERM", [] { posixIo.fchmod = [](int, mode_t) { return failWith(EPERM); }; }},
    {"close EIO", [] {
         // The descriptor is really closed before the error is reported, since otherwise each run
         // would leak one.
         posixIo.close = [](int fd) {
             ::close(fd);
             return failWith(EIO);
         };
     }},
    {"rename EXDEV", [] { posixIo.rename = [](const char*, const char*) { return failWith(EXDEV); }; }},
    {"temporary file cannot be created", [] {
         // Only an open that may create a file fails. Reading the existing deck still works, so
         // the save gets as far as creating its temporary file.
         posixIo.open = [](const char* path, int flags, mode_t mode) {
             return (flags & O_CREAT) ? failWith(EACCES) : ::open(path, flags, mode);
         };
     }},
    {"access says read-only", [] { posixIo.access = [](const char*, int) { return failWith(EACCES); }; }},
};

TEST_F(DeckSave, AnyFailedStepLeavesTheDeckAsItWas)
{
    // The order within a round matters. The deck is loaded through the real system calls, the
    // failure is put in only for saveDeck(), and the real calls are back before the folder is
    // examined. loadAndAnswer() also writes the deck afresh, so no round depends on the one
    // before.
    for (const auto& injection : injections) {
        SCOPED_TRACE(injection.name);
        resetProgramState();
        scripted::reset();
        resetPosixIo();
        loadAndAnswer();
        injection.apply();
        saveDeck();
        resetPosixIo();
        expectUntouched(failedText());
    }
}

TEST_F(DeckSave, ShortWritesStillWriteEveryByte)
{
    loadAndAnswer();
    // Every third call is interrupted with nothing written and the others take at most 3 bytes. If
    // the 17 bytes are offered in one piece, calls 1, 2, 4, 5 and 7 write 3 bytes each, calls 3
    // and 6 give EINTR, and call 8 writes the last 2.
    posixIo.write = [](int fd, const void* bytes, size_t count) {
        static int calls = 0;
        // Without a declared return type both returns must have the same type, hence the cast to
        // ssize_t.
        if (++calls % 3 == 0) return static_cast<ssize_t>(failWith(EINTR));
        return ::write(fd, bytes, count < 3 ? count : 3);
    };
    saveDeck();
    EXPECT_EQ(readFile("deck.txt"), SavedDeck);
    EXPECT_EQ(folderNames(), Strings{"deck.txt"});
    EXPECT_TRUE(scripted::boxes().empty());
}

TEST_F(DeckSave, TheDeckReplacedByAFolderMeanwhile)
{
    loadAndAnswer();
    std::filesystem::remove("deck.txt");
    std::filesystem::create_directory("deck.txt");
    saveDeck();
    EXPECT_TRUE(std::filesystem::is_directory("deck.txt"));
    EXPECT_EQ(folderNames(), Strings{"deck.txt"});
    // A folder in the deck's place is reported as a failed save, not as an edit made elsewhere.
    EXPECT_EQ(boxTexts(), Strings{failedText()});
}

// Rewrites deck.txt in place with `bytes` and puts its modification time back.
void rewriteKeepingTheTime(const std::string& bytes)
{
    struct stat before;
    ASSERT_EQ(stat("deck.txt", &before), 0);
    // The stream is a temporary, so it is flushed and closed at the end of this statement. That
    // must come before utimensat, or the late write would move the modification time again.
    std::ofstream("deck.txt", std::ios::binary | std::ios::trunc) << bytes;
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time taken before the rewrite.
    struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, "deck.txt", times, 0), 0);
}

TEST_F(DeckSave, AnEditSinceTheLoadIsNeverOverwritten)
{
    // Other size; same size with another time; the file replaced by another one.
    const std::function<void()> edits[] = {
        [] { writeFile("deck.txt", "edited elsewhere\n"); },
        [] {
            writeFile("deck.txt", std::string(OriginalDeck.size(), 'e'));
            // The time is fixed, so the test does not depend on the clock moving between the two
            // writes.
            struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
            utimensat(AT_FDCWD, "deck.txt", times, 0);
        },
        [] {
            writeFile("other", "replacement\n");
            // The rename puts a different file under the deck's name and uses up the name "other",
            // so the folder again lists deck.txt alone.
            std::filesystem::rename("other", "deck.txt");
        },
        // In place, the same size, the modification time put back (as cp -p or rsync -t do).
        [] { rewriteKeepingTheTime(std::string(OriginalDeck.size(), 'e')); },
    };
    for (const auto& edit : edits) {
        resetProgramState();
        scripted::reset();
        loadAndAnswer();
        edit();
        // Read before the save, so the comparison holds for whichever edit was made.
        std::string edited = readFile("deck.txt");
        saveDeck();
        EXPECT_EQ(readFile("deck.txt"), edited);
        EXPECT_EQ(folderNames(), Strings{"deck.txt"});
        EXPECT_EQ(boxTexts(), Strings{changedText()});
    }
}

TEST_F(DeckSave, WhatLeavesTheBytesAsTheyWereDoesNotStopTheSave)
{
    // The counterpart of the test above: each change touches the file's metadata but not its
    // bytes, so refusing a save merely because the metadata moved would fail here.
    const struct {
        const char* name;
        std::function<void()> touch;
    } changes[] = {
        {"chmod", [] { ASSERT_EQ(chmod("deck.txt", 0640), 0); }},
        {"the same bytes written again, the time put back", [] { rewriteKeepingTheTime(OriginalDeck); }},
        {"a new hard link", [] { ASSERT_EQ(link("deck.txt", "copy"), 0); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        resetProgramState();
        scripted::reset();
        std::remove("copy");
        loadAndAnswer();
        change.touch();
        saveDeck();
        EXPECT_EQ(readFile("deck.txt"), SavedDeck);
        EXPECT_TRUE(scripted::boxes().empty());
        // The next save of the same load compares with what this one left.
        recordMark(lineTable[cardTable[0].historyLine], MarkCorrect);
        saveDeck();
        EXPECT_EQ(readFile("deck.txt"), "k\r\nq.\r\na.\r\n\x81\x9b\x81\x7e\x81\x9b\r\n");
        EXPECT_TRUE(scripted::boxes().empty());
    }
    // This works because the hard link is the last entry: every round begins by removing "copy".
    // The save puts a new file under the name deck.txt, and "copy" still names the old one.
    EXPECT_EQ(readFile("copy"), OriginalDeck) << "a second hard link keeps the old bytes";
}

TEST_F(DeckSave, AnEditBetweenTheWriteAndTheRenameIsNotOverwritten)
{
    loadAndAnswer();
    // The edit lands when the new bytes are being flushed and the deck has not yet been replaced.
    // A save that compared the deck only at its start would overwrite it.
    posixIo.fsync = [](int fd) {
        writeFile("deck.txt", "edited while saving\n");
        return ::fsync(fd);
    };
    saveDeck();
    resetPosixIo();
    EXPECT_EQ(readFile("deck.txt"), "edited while saving\n");
    EXPECT_EQ(folderNames(), Strings{"deck.txt"});
    EXPECT_EQ(boxTexts(), Strings{changedText()});
}

TEST_F(DeckSave, ASecondSaveOfTheSameLoadIsAcceptedAndKeepsThePermissions)
{
    loadAndAnswer();
    // The mode changes after the load, so what must survive both saves is the mode the file has
    // when saved, not the one it was loaded with.
    ASSERT_EQ(chmod("deck.txt", 0640), 0);
    saveDeck();
    EXPECT_EQ(readFile("deck.txt"), SavedDeck);
    recordMark(lineTable[cardTable[0].historyLine], MarkCorrect);
    saveDeck();
    EXPECT_EQ(readFile("deck.txt"), "k\r\nq.\r\na.\r\n\x81\x9b\x81\x7e\x81\x9b\r\n");
    EXPECT_TRUE(scripted::boxes().empty());
    struct stat info;
    ASSERT_EQ(stat("deck.txt", &info), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(folderNames(), Strings{"deck.txt"});
}

TEST_F(DeckSave, ASaveGoesThroughALinkToTheFileThatWasRead)
{
    std::filesystem::create_directory("decks");
    writeFile("decks/real.txt", OriginalDeck);
    ASSERT_EQ(symlink("decks/real.txt", "deck.txt"), 0);
    ASSERT_EQ(load("deck.txt"), LoadDone);
    drillState = Answer;
    recordMark(lineTable[cardTable[0].historyLine], MarkWrong);
    saveDeck();
    EXPECT_TRUE(scripted::boxes().empty());
    // A rename onto the link's own name would turn it into a regular file and leave decks/real.txt
    // with the old bytes.
    EXPECT_TRUE(std::filesystem::is_symlink("deck.txt"));
    EXPECT_EQ(readFile("decks/real.txt"), SavedDeck);
    EXPECT_EQ(folderNames(), (Strings{"deck.txt", "decks"}));
    // One entry means that no temporary file was left beside the real deck either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("decks"),
                            std::filesystem::directory_iterator()), 1);
}

// Runs `save` as a user who may not write `readOnly` (the deck or the folder): as root in a
// child that drops to nobody, since root may write anything; otherwise by taking away the
// write permission. Returns the texts of the boxes shown.
Strings saveAsUnprivileged(const std::string& folder, bool folderReadOnly)
{
    if (geteuid() != 0) {
        chmod(folderReadOnly ? folder.c_str() : "deck.txt", folderReadOnly ? 0555 : 0444);
        saveDeck();
        // The folder gets its write permission back so that later steps can change it; the deck's
        // mode is left to the caller.
        chmod(folder.c_str(), 0700);
        Strings texts;
        for (const auto& box : scripted::boxes()) texts.push_back(box.text);
        return texts;
    }
    // Root owns both; nobody may write the folder when it is 0755 and the deck when it is 0644.
    chmod(folder.c_str(), folderReadOnly ? 0755 : 0777);
    chmod("deck.txt", folderReadOnly ? 0666 : 0644);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {"pipe failed"};
    pid_t child = fork();
    // The child has a copy of the loaded deck and of the recorded answer. Boxes it shows exist
    // only in its own memory, so their texts go back through the pipe, one per line. It leaves
    // with _exit so that the test framework's cleanup does not run twice.
    if (child == 0) {
        close(pipeEnds[0]);
        // The user id goes last: after setuid the process may no longer change its groups.
        bool dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
        if (dropped) saveDeck();
        std::string out = dropped ? "" : "could not drop privileges";
        for (const auto& box : scripted::boxes()) out += box.text + '\n';
        if (write(pipeEnds[1], out.data(), out.size()) < 0) _exit(2);
        _exit(0);
    }
    // The parent must close its own write end, or read() would never report the end of the data.
    close(pipeEnds[1]);
    std::string all;
    char chunk[256];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) all.append(chunk, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Strings texts;
    for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        texts.push_back(all.substr(start, end - start));
    return texts;
}

TEST_F(DeckSave, ADeckOrFolderTheUserMayNotWriteIsAFailedSave)
{
    for (bool folderReadOnly : {true, false}) {
        SCOPED_TRACE(folderReadOnly ? "read-only folder" : "read-only deck");
        resetProgramState();
        scripted::reset();
        loadAndAnswer();
        EXPECT_EQ(saveAsUnprivileged(folder, folderReadOnly), Strings{failedText()});
        EXPECT_EQ(readFile("deck.txt"), OriginalDeck);
        EXPECT_EQ(folderNames(), Strings{"deck.txt"});
        // A deck left at 0444 could not be rewritten by loadAndAnswer() in a later round when the
        // tests do not run as root.
        chmod("deck.txt", 0644);
    }
}

// Runs `body` in a child process as uid and gid 65534 with `group` as its one supplementary
// group; returns its exit code.
int exitCodeAsNobody(gid_t group, const std::function<int()>& body)
{
    pid_t child = fork();
    if (child == 0) {
        bool dropped = setgroups(1, &group) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
        // 99 tells a failed drop from the 0 or 1 of the body; a child ended by a signal is
        // returned as -1.
        _exit(dropped ? body() : 99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives "uid:gid mode", the ids in decimal and the mode in octal, such as "65534:4242 2775".
std::string ownerOf(const char* name)
{
    struct stat info;
    if (stat(name, &info) != 0) return "missing";
    char text[64];
    std::snprintf(text, sizeof text, "%u:%u %o", static_cast<unsigned>(info.st_uid),
                  static_cast<unsigned>(info.st_gid), static_cast<unsigned>(info.st_mode & 07777));
    return text;
}

TEST_F(DeckSave, AReplacementKeepsTheOwnerAndGroupWhereTheSaverMaySetThem)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to own files as other users";
    // Root keeps both, for the deck and for ini.ini.
    loadAndAnswer();
    ASSERT_EQ(chown("deck.txt", 65534, 65534), 0);
    ASSERT_EQ(chmod("deck.txt", 0600), 0);
    writeFile("ini.ini", "[A]\nx=1\n");
    ASSERT_EQ(chown("ini.ini", 65534, 65534), 0);
    ASSERT_EQ(chmod("ini.ini", 0640), 0);
    saveDeck();
    platformProfileWriteString("A", "x", "2", "./ini.ini");
    EXPECT_EQ(readFile("deck.txt"), SavedDeck);
    EXPECT_EQ(ownerOf("deck.txt"), "65534:65534 600");
    EXPECT_EQ(readFile("ini.ini"), "[A]\nx=2\n");
    EXPECT_EQ(ownerOf("ini.ini"), "65534:65534 640");

    // Another user who is a member of the deck's group keeps the group and, since the chown
    // comes before the chmod, the set-group-id bit; the owner is now the saver.
    resetProgramState();
    scripted::reset();
    loadAndAnswer();
    const gid_t group = 4242;
    ASSERT_EQ(chown("deck.txt", 0, group), 0);
    // The mode is set after the chown here as well, because a chown can clear the set-group-id
    // bit.
    ASSERT_EQ(chmod("deck.txt", 02775), 0);
    // The saver is not the folder's owner and has to create and rename files in it.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    EXPECT_EQ(exitCodeAsNobody(group, [] {
        saveDeck();
        return scripted::boxes().empty() ? 0 : 1;
    }), 0);
    EXPECT_EQ(readFile("deck.txt"), SavedDeck);
    EXPECT_EQ(ownerOf("deck.txt"), "65534:4242 2775");
    EXPECT_EQ(folderNames(), (Strings{"deck.txt", "ini.ini"}));
}

std::string thisHost()
{
    char name[256] = "";
    gethostname(name, sizeof name);
    return name;
}

pid_t deadProcess()
{
    // Waiting for the child matters: until it is reaped, its process id still counts as existing.
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(DeckSave, StaleTemporaryFilesOfThisHostAreRemovedAtEachLoadAndSave)
{
    const std::string host = thisHost(), dead = std::to_string(deadProcess());
    const Strings stale = {".deck.txt@" + host + "." + dead + ".3.zelvo.tmp",
                           ".ini.ini@" + host + "." + dead + ".0.zelvo.tmp"};
    // Each name misses the stale pattern in one respect. In the second the host merely ends with
    // ours, so the host has to be compared whole.
    const Strings kept = {
        ".deck.txt@" + host + "." + std::to_string(getppid()) + ".1.zelvo.tmp",  // running
        ".deck.txt@a." + host + "." + dead + ".1.zelvo.tmp",                     // another host
        ".deck.txt@" + host + "." + dead + ".1.tmp",                             // not our pattern
        ".deck.txt." + dead + ".0.tmp",
        ".deck.txt.lock",
    };
    for (const std::string& name : kept) writeFile(name, "x");
    Strings expected = kept;
    expected.push_back("deck.txt");
    std::sort(expected.begin(), expected.end());
    const std::function<void()> steps[] = {
        [&] { ASSERT_EQ(load("deck.txt"), LoadDone); },
        [&] {
            // No mark is recorded, so the cleanup may not depend on the deck having changed.
            drillState = Answer;
            saveDeck();
        },
    };
    writeFile("deck.txt", OriginalDeck);
    // The steps share one program state: the second saves the deck that the first loaded. The
    // stale files are planted again before each step, so each has to remove them itself.
    for (const auto& step : steps) {
        for (const std::string& name : stale) writeFile(name, "half a deck");
        step();
        EXPECT_EQ(folderNames(), expected);
    }
    EXPECT_TRUE(scripted::boxes().empty());
}

TEST_F(DeckSave, ASaveKilledBeforeItsRenameLeavesNothingOnceTheNextSaveHasRun)
{
    loadAndAnswer();
    pid_t child = fork();
    if (child == 0) {
        // SIGKILL cannot be caught, so no cleanup of the child can run and its finished temporary
        // file stays behind.
        posixIo.rename = [](const char*, const char*) { return raise(SIGKILL); };
        saveDeck();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(folderNames().size(), 2u) << "the killed save left its temporary file";
    EXPECT_EQ(readFile("deck.txt"), OriginalDeck);
    // The parent still holds the answer it recorded before the fork. The child has been reaped by
    // now, so its temporary file belongs to a dead process and this save can remove it.
    saveDeck();
    EXPECT_EQ(readFile("deck.txt"), SavedDeck);
    EXPECT_EQ(folderNames(), Strings{"deck.txt"});
    EXPECT_TRUE(scripted::boxes().empty());
}

}  // namespace
