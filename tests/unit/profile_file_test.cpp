// The POSIX profile file: how values read, where writes go, and that a failed write leaves the
// file as it was.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "deck_fixture.h"

namespace {

// Drives the platform's profile calls on a real ini.ini in the test folder and compares integers,
// whole file bytes and folder names. The helpers bind both calls to one path and reads to a
// default of -1, so -1 means that no value was found. Failures are made by replacing single calls
// in posixIo, which stay replaced until resetPosixIo.
class ProfileFile : public DeckFolderTest {
protected:
    static int get(const char* section, const char* key)
    {
        return platformProfileGetInt(section, key, -1, "./ini.ini");
    }
    static void put(const char* section, const char* key, const char* value)
    {
        platformProfileWriteString(section, key, value, "./ini.ini");
    }
};

// A value without text gives the default -1, while text that does not start with a number gives 0.
// Digits count up to the first other character, so 0x10 is 0; 4294967297 is 2^32 + 1 and wraps to
// 1.
TEST_F(ProfileFile, ValuesReadAsTheWindowsServiceReadsAnInteger)
{
    const struct {
        const char* line;
        int value;
    } cases[] = {
        {"k=42", 42},          {"k =  -7  ", -7},  {"k=+5", 5},       {"k=12abc", 12},
        {"k=abc", 0},          {"k=", -1},         {"k=   ", -1},    {"k=0x10", 0},
        {"k=4294967297", 1},   {"k=-2147483648", -2147483647 - 1},  {"k=- 5", 0},
        {"K=3", 3},            {";k=9", -1},       {"kk=9", -1},
    };
    for (const auto& c : cases) {
        writeFile("ini.ini", std::string("[S]\n") + c.line + "\n");
        EXPECT_EQ(get("s", "k"), c.value) << c.line;
    }
    writeFile("ini.ini", "[T]\nk=1\n[ s ]\nk=2\n");
    EXPECT_EQ(get("S", "k"), 2) << "the key of another section does not count";
    EXPECT_EQ(get("T", "missing"), -1);
    EXPECT_EQ(get("Missing", "k"), -1);
    std::remove("ini.ini");
    EXPECT_EQ(get("T", "k"), -1);
}

// A replaced line keeps the file's spelling of the key but loses the blanks: X on "x = 1" gives
// "x=9". A new key goes after the section's last key, ahead of the blank line. The text has no
// final line ending, so z=3 gets its CR LF before anything is added behind it.
TEST_F(ProfileFile, AWriteChangesOneLineAndKeepsEveryOtherByte)
{
    const std::string text = "; comment=1\r\n[A]\r\nx = 1\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nz=3";
    const struct {
        const char* section;
        const char* key;
        std::string after;
    } cases[] = {
        {"a", "X", "; comment=1\r\n[A]\r\nx=9\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nz=3"},
        {"B", "new", "; comment=1\r\n[A]\r\nx = 1\r\n\r\n[B]\r\ny=2\r\nnew=9\r\n\r\n[C]\r\nz=3"},
        {"C", "w", "; comment=1\r\n[A]\r\nx = 1\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nz=3\r\nw=9\r\n"},
        {"D", "v", "; comment=1\r\n[A]\r\nx = 1\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nz=3\r\n[D]\r\nv=9\r\n"},
    };
    for (const auto& c : cases) {
        writeFile("ini.ini", text);
        put(c.section, c.key, "9");
        EXPECT_EQ(readFile("ini.ini"), c.after) << c.section << " " << c.key;
    }
    EXPECT_EQ(folderNames(), std::vector<std::string>{"ini.ini"}) << "no temporary file is left";
}

TEST_F(ProfileFile, AFailedWriteLeavesTheFileAsItWas)
{
    const std::string text = "[A]\nx=1\n";
    writeFile("ini.ini", text);
    // With rename failing, the new text never takes the file's name, and the temporary file must
    // still be gone afterwards.
    posixIo.rename = [](const char*, const char*) { errno = EXDEV; return -1; };
    put("A", "x", "2");
    EXPECT_EQ(readFile("ini.ini"), text);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"ini.ini"});

    // A file that cannot be read is never replaced by one holding only the new key.
    resetPosixIo();
    posixIo.open = [](const char* path, int flags, mode_t mode) {
        if ((flags & O_ACCMODE) == O_RDONLY && std::strstr(path, "ini.ini")) {
            errno = EACCES;
            return -1;
        }
        return ::open(path, flags, mode);
    };
    put("A", "x", "3");
    resetPosixIo();
    EXPECT_EQ(readFile("ini.ini"), text);
}

TEST_F(ProfileFile, AWriteGoesThroughALinkToItsFile)
{
    writeFile("real.ini", "[A]\nx=1\n");
    ASSERT_EQ(symlink("real.ini", "ini.ini"), 0);
    put("A", "x", "2");
    struct stat info;
    // lstat looks at the link itself. A rename onto ini.ini would leave a plain file here and x=1
    // in real.ini.
    ASSERT_EQ(lstat("ini.ini", &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readFile("real.ini"), "[A]\nx=2\n");
}

TEST_F(ProfileFile, AKeyThatHoldsTheTextAlreadyIsNotWritten)
{
    // A file renamed into place has another inode and one written in place another time, so both
    // ways of writing show.
    auto identity = [] {
        struct stat info;
        stat("ini.ini", &info);
        return std::to_string(info.st_ino) + " " + std::to_string(info.st_mtim.tv_nsec);
    };
    const struct {
        const char* section;
        const char* key;
        const char* value;
        bool written;
    } cases[] = {
        {"A", "x", "1", false}, {"a", "X", "1", false},  // names in any case, blanks around
        {"A", "x", "2", true},  {"A", "y", "1", true},   {"B", "x", "1", true},
        {"A", "x", "01", true},  // the text counts, not the number
    };
    for (const auto& c : cases) {
        const std::string text = "[A]\nx = 1\n";
        writeFile("ini.ini", text);
        const std::string before = identity();
        put(c.section, c.key, c.value);
        EXPECT_EQ(identity() != before, c.written) << c.section << " " << c.key << "=" << c.value;
        EXPECT_EQ(readFile("ini.ini") != text, c.written);
    }
    // The file is read again at each write: what another program wrote meanwhile counts.
    writeFile("ini.ini", "[A]\nx=1\n");
    put("A", "x", "1");
    writeFile("ini.ini", "[A]\nx=5\n");
    // This is the same value as in the last call, but the file now says 5: comparing with a
    // remembered value would skip the write.
    put("A", "x", "1");
    EXPECT_EQ(readFile("ini.ini"), "[A]\nx=1\n");
}

}  // namespace
