// zelvo-deck convert: round trips that give back every byte, the refusals that write nothing,
// a file already in the target encoding, the permission bits, and a deck the program has open.
#include <sys/stat.h>

#include "deck_fixture.h"
#include "deck_tool_run.h"
#include "platform/platform.h"

namespace {

// Checks the converter from outside: a test writes a deck as raw bytes, runs the built tool on it
// through runDeckTool, and compares the messages and the bytes left on disk with exact values. The
// file helpers and the tool share relative names, so both must work in the same current folder.
// Decks are spelled in hex escapes, and the mark macros are literals that join their neighbours,
// so the input does not depend on this source's encoding.
#define O "\x81\x9b"
#define X "\x81\x7e"

class DeckToolConvert : public DeckFolderTest {
protected:
    void TearDown() override
    {
        // Released here and not at the end of a test body, because a failed ASSERT leaves the body
        // early. It also runs after tests that took no lock.
        platformUnlockDeck();
        DeckFolderTest::TearDown();
    }
};

TEST_F(DeckToolConvert, ToUtf8AndBackGivesTheSameBytes)
{
    struct Case {
        const char* name;
        std::string cp932;
    };
    // The line endings vary on purpose: a converter that normalised them, say CR CR LF to CR LF,
    // would fail the byte comparison after the way back.
    const Case cases[] = {
        {"marks and kana, CR LF", "\x82\xa0\r\n\x82\xa0\x82\xa2?\r\nA.\r\n" O X O "\r\n"},
        {"kanji and the full-width stop, LF", "\x8e\xd8\x82\xe8\x82\xe9\n\x8e\xd8\x82\xe8\x82\xe9\x81\x42\nA.\n\n"},
        {"CR CR LF, a lone CR, no final ending", "a\r\r\nb\rc?\r\r\nA.\r\n\x82\xa0" X},
        {"half-width katakana, backslash and tilde", "\xb1\xb2\n\\~ \xb1?\nA.\n\n"},
        {"mixed endings and an empty deck line", "k\n\nq?\r\nA.\n\r\n\x82\xa0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("deck.txt", c.cp932);
        ToolRun there = runDeckTool({"convert", "--to", "utf-8", "deck.txt"});
        EXPECT_EQ(there.out, "deck.txt: converted from Shift-JIS (CP932) to UTF-8\n") << there.err;
        const std::string utf8 = readFile("deck.txt");
        EXPECT_NE(utf8.rfind("\xef\xbb\xbf", 0), 0u) << "no byte-order mark unless asked";
        ToolRun back = runDeckTool({"convert", "--to", "cp932", "deck.txt"});
        EXPECT_EQ(back.out, "deck.txt: converted from UTF-8 to Shift-JIS (CP932)\n") << back.err;
        EXPECT_EQ(readFile("deck.txt"), c.cp932);
        EXPECT_EQ(back.exitCode, 0);
    }
    // The marks become the characters they are, so the UTF-8 deck keeps its histories. A deck of
    // wrong answers alone has only two-byte characters in UTF-8: it needs the byte-order mark to
    // be read as UTF-8 at all.
    writeFile("deck.txt", "k\nk?\nA.\n" X X "\n");
    ToolRun marks = runDeckTool({"convert", "--to", "utf-8", "deck.txt"});
    EXPECT_EQ(marks.out, "deck.txt: converted from Shift-JIS (CP932) to UTF-8 with a byte-order mark, "
                         "without which the program would read it as Shift-JIS (it holds no character "
                         "of three bytes or more)\n");
    EXPECT_EQ(readFile("deck.txt"), "\xef\xbb\xbfk\nk?\nA.\n\xc3\x97\xc3\x97\n");
    writeFile("ascii.txt", "k\nk?\nA.\n\n");
    EXPECT_EQ(runDeckTool({"convert", "--to", "cp932", "ascii.txt"}).out,
              "ascii.txt: only ASCII, the same in UTF-8 and in Shift-JIS (CP932); left as it is\n");
    // ○ takes three bytes in UTF-8 (E2 97 8B), so here the byte-order mark comes from --bom alone.
    // The way back must drop it again, as the last comparison shows.
    writeFile("deck.txt", "k\nk?\nA.\n" O X "\n");
    runDeckTool({"convert", "--to", "utf-8", "--bom", "deck.txt"});
    EXPECT_EQ(readFile("deck.txt"), "\xef\xbb\xbfk\nk?\nA.\n\xe2\x97\x8b\xc3\x97\n");
    runDeckTool({"convert", "--to", "cp932", "deck.txt"});
    EXPECT_EQ(readFile("deck.txt"), "k\nk?\nA.\n" O X "\n");
}

TEST_F(DeckToolConvert, ACharacterThatCannotGoOverStopsTheFileAndWritesNothing)
{
    struct Case {
        const char* name;
        std::string deck;
        const char* target;
        std::string err;
    };
    const Case cases[] = {
        {"an emoji to CP932", "\xe3\x81\x82\nq?\n\xf0\x9f\x98\x80.\n\n", "cp932",
         "deck.txt:3: error: the character U+1F600 (UTF-8 F0 9F 98 80, \"\xf0\x9f\x98\x80\") has no "
         "Shift-JIS (CP932) form; nothing was written\n"},
        {"a duplicated NEC code to UTF-8", "k\n\xed\x40?\nA.\n\n", "utf-8",
         "deck.txt:2: error: the Shift-JIS (CP932) code ED 40 is U+7E8A (UTF-8 E7 BA 8A), which would "
         "come back as the code 0xFA5C, not as itself; nothing was written (write the character with "
         "the code 0xFA5C first)\n"},
        {"a byte that is no CP932 to UTF-8", "k\nq?\nA \x80.\n\n", "utf-8",
         "deck.txt:3: error: the bytes 80 2E are no Shift-JIS (CP932) character, so there is nothing to "
         "write for them in UTF-8; nothing was written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("deck.txt", c.deck);
        ToolRun run = runDeckTool({"convert", "--to", c.target, "deck.txt"});
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(readFile("deck.txt"), c.deck);
        // The listing shows that no temporary file is left over; the lock file is expected to
        // stay. The two capture files are absent because runDeckTool has deleted them.
        EXPECT_EQ(folderNames(), (std::vector<std::string>{".deck.txt.lock", "deck.txt"}));
    }
}

TEST_F(DeckToolConvert, KeepsThePermissionsAndLeavesAFileInTheTargetEncodingAlone)
{
    writeFile("a.txt", "k\nk?\nA.\n" O "\n");
    writeFile("b.txt", "\xe3\x81\x82\n\xe3\x81\x82?\nA.\n\n");
    // An explicit mode gives the later check a known value that does not depend on the umask.
    ASSERT_EQ(chmod("a.txt", 0640), 0);
    struct stat before;
    ASSERT_EQ(stat("b.txt", &before), 0);
    ToolRun run = runDeckTool({"convert", "--to", "utf-8", "a.txt", "b.txt", "missing.txt"});
    EXPECT_EQ(run.out, "a.txt: converted from Shift-JIS (CP932) to UTF-8\nb.txt: already UTF-8; left as it is\n");
    EXPECT_EQ(run.err, "missing.txt: error: cannot be read: no such file\n");
    // One unreadable file sets the exit code to 2 though the other two went well; a refused
    // conversion gives 1.
    EXPECT_EQ(run.exitCode, 2);
    struct stat after;
    ASSERT_EQ(stat("a.txt", &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    ASSERT_EQ(stat("b.txt", &after), 0);
    // The same inode shows that the file was not replaced by a new one, the same modification time
    // that it was not rewritten in place. Comparing the contents would show neither.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // Asked for the mark, a UTF-8 deck without one gets it and nothing else changes.
    EXPECT_EQ(runDeckTool({"convert", "--to", "utf-8", "--bom", "b.txt"}).out,
              "b.txt: already UTF-8; gave it a byte-order mark\n");
    EXPECT_EQ(readFile("b.txt"), "\xef\xbb\xbf\xe3\x81\x82\n\xe3\x81\x82?\nA.\n\n");
}

TEST_F(DeckToolConvert, ADeckTheProgramHasOpenIsRefused)
{
    writeFile("deck.txt", "k\nk?\nA.\n" O "\n");
    // The tool runs as a child process, so it meets a lock held by another process. Without the
    // lock the conversion would go through, hence ASSERT.
    ASSERT_EQ(platformLockDeck("deck.txt"), DeckLocked);  // as the drill program holds it
    ToolRun run = runDeckTool({"convert", "--to", "utf-8", "deck.txt"});
    EXPECT_EQ(run.err, "deck.txt: error: the deck is open in the drill program, whose save would then "
                       "be refused; close it there first; nothing was written\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readFile("deck.txt"), "k\nk?\nA.\n" O "\n");
}

}  // namespace
