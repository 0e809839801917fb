// The settings file against a real ini.ini: the first run, the group rule, the caps and ranges,
// the colour fall-backs, and a file edited on Windows read and kept.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "deck_fixture.h"

#include "settings/settings_file.h"

namespace {

using Strings = std::vector<std::string>;

// Each test puts an ini.ini in the folder, or leaves it out, runs loadSettings and checks three
// results: the fields of the global settings, the profile writes asked for, and the bytes of the
// file afterwards. The writes come from the effect log of the scripted back-end, which grows until
// scripted::reset, so a loop that compares writes resets it in each round. Tests that hold one
// rule at a time keep the other keys valid, since an invalid or missing one would add writes of
// its own.
class SettingsFile : public DeckFolderTest {
protected:
    // Picks the log entries that start with "profile ", in the order they were made. An entry
    // shows that a write was asked for, not that the file changed.
    static Strings profileWrites()
    {
        Strings writes;
        for (const auto& e : scripted::effects())
            if (e.rfind("profile ", 0) == 0) writes.push_back(e);
        return writes;
    }
};

// Red is the lowest byte, then green, then blue: rgb(4, 5, 6) is 4 + 1280 + 393216 = 394500. Each
// part must be 0 to 255, or it would carry into the next.
Color rgb(int r, int g, int b) { return static_cast<Color>(r + 256 * g + 65536 * b); }

// The thirteen keys are four numbers and three colours of three parts. ResultLength and the two
// inner backgrounds get their defaults in memory only, so they are missing from both the writes
// and the new file.
TEST_F(SettingsFile, AFirstRunFillsTheDefaultsAndWritesThirteenKeysInOrder)
{
    loadSettings();
    EXPECT_EQ(settings.fileNumber, 0);
    EXPECT_EQ(settings.wait, 30000);
    EXPECT_EQ(settings.waitAuto, 2000);
    EXPECT_EQ(settings.resultLength, 10);
    EXPECT_EQ(settings.markBytes, 20);
    EXPECT_EQ(settings.fontSize, 20);
    EXPECT_EQ(settings.fontColor, rgb(255, 255, 255));
    EXPECT_EQ(settings.backgroundColor, rgb(128, 128, 128));
    EXPECT_EQ(settings.background2Color, rgb(128, 128, 128));
    EXPECT_EQ(settings.background3Color, rgb(128, 128, 128));
    EXPECT_EQ(settings.highlightColor, rgb(255, 0, 0));
    EXPECT_EQ(profileWrites(),
              (Strings{"profile PrivateProfile FileNumber \"0\"", "profile PrivateProfile Wait \"30000\"",
                       "profile PrivateProfile WaitAuto \"2000\"", "profile PrivateProfile FontSize \"20\"",
                       "profile Font red \"255\"", "profile Font green \"255\"", "profile Font blue \"255\"",
                       "profile Background red \"128\"", "profile Background green \"128\"",
                       "profile Background blue \"128\"", "profile Highlight red \"255\"",
                       "profile Highlight green \"0\"", "profile Highlight blue \"0\""}));
    EXPECT_EQ(readFile("ini.ini"),
              "[PrivateProfile]\nFileNumber=0\nWait=30000\nWaitAuto=2000\nFontSize=20\n"
              "[Font]\nred=255\ngreen=255\nblue=255\n[Background]\nred=128\ngreen=128\nblue=128\n"
              "[Highlight]\nred=255\ngreen=0\nblue=0\n");
}

// Three complete colours, so that loading them adds no profile writes to those a test expects.
const char* const ValidColors =
    "[Font]\nred=1\ngreen=2\nblue=3\n[Background]\nred=4\ngreen=5\nblue=6\n"
    "[Highlight]\nred=7\ngreen=8\nblue=9\n";

struct GroupCase {
    const char* keys;
    int fileNumber, wait, waitAuto;
    // True when all three keys are written back with their defaults, even those that were valid.
    bool rewritten;
};

// One bad or missing key discards the whole group: with Wait=0 the valid FileNumber=3 and
// WaitAuto=500 are dropped too, giving 0, 30000 and 2000. The last case shows that a WaitAuto of 1
// is still valid.
TEST_F(SettingsFile, FileNumberWaitAndWaitAutoStandOrFallTogether)
{
    const GroupCase cases[] = {
        {"FileNumber=3\nWait=0\nWaitAuto=500\n", 0, 30000, 2000, true},
        {"FileNumber=-1\nWait=100\nWaitAuto=100\n", 0, 30000, 2000, true},
        {"FileNumber=4\nWait=100\n", 0, 30000, 2000, true},
        {"FileNumber=4\nWait=100\nWaitAuto=1\n", 4, 100, 1, false},
    };
    for (const GroupCase& c : cases) {
        scripted::reset();
        writeFile("ini.ini", std::string("[PrivateProfile]\n") + c.keys + "FontSize=20\n" + ValidColors);
        loadSettings();
        EXPECT_EQ(settings.fileNumber, c.fileNumber) << c.keys;
        EXPECT_EQ(settings.wait, c.wait) << c.keys;
        EXPECT_EQ(settings.waitAuto, c.waitAuto) << c.keys;
        Strings expected;
        if (c.rewritten)
            expected = {"profile PrivateProfile FileNumber \"0\"", "profile PrivateProfile Wait \"30000\"",
                        "profile PrivateProfile WaitAuto \"2000\""};
        EXPECT_EQ(profileWrites(), expected) << c.keys;
    }
}

// ResultLength below 1 becomes the default 10, but above 48 it is cut to 48, and neither is
// written back. FontSize outside 1 to 255 becomes 20 and is written. For example, 49 gives 48
// marks and 96 mark bytes.
TEST_F(SettingsFile, ResultLengthAndFontSizeRanges)
{
    struct Case {
        const char* resultLength;
        const char* fontSize;
        int expectResult, expectFont;
        bool fontRewritten;
    };
    const Case cases[] = {
        {"0", "255", 10, 255, false}, {"-5", "1", 10, 1, false}, {"1", "256", 1, 20, true},
        {"48", "0", 48, 20, true},    {"49", "20", 48, 20, false}, {"500", "20", 48, 20, false},
    };
    for (const Case& c : cases) {
        scripted::reset();
        std::string text = std::string("[PrivateProfile]\nFileNumber=0\nWait=1\nWaitAuto=1\nResultLength=") +
                           c.resultLength + "\nFontSize=" + c.fontSize + "\n" + ValidColors;
        writeFile("ini.ini", text);
        loadSettings();
        EXPECT_EQ(settings.resultLength, c.expectResult) << c.resultLength;
        EXPECT_EQ(settings.markBytes, 2 * c.expectResult) << c.resultLength;
        EXPECT_EQ(settings.fontSize, c.expectFont) << c.fontSize;
        if (!c.fontRewritten) EXPECT_EQ(readFile("ini.ini"), text) << "the file keeps its values";
        else EXPECT_EQ(profileWrites(), Strings{"profile PrivateProfile FontSize \"20\""});
    }
}

// Font and Background fall back to fixed defaults and are written back as three keys. Background2
// falls back to Background and Background3 to Background2, in memory only, so the order in which
// they are settled matters.
TEST_F(SettingsFile, AColourIsKeptOnlyWholeAndTheInnerBackgroundsFallBackInTurn)
{
    struct Case {
        const char* sections;
        Color font, background, background2, background3;
        Strings writes;
    };
    const Case cases[] = {
        // red and green valid, blue missing: the whole triple is replaced and rewritten.
        {"[Font]\nred=0\ngreen=0\n[Background]\nred=4\ngreen=5\nblue=6\n[Highlight]\nred=7\ngreen=8\nblue=9\n",
         rgb(255, 255, 255), rgb(4, 5, 6), rgb(4, 5, 6), rgb(4, 5, 6),
         {"profile Font red \"255\"", "profile Font green \"255\"", "profile Font blue \"255\""}},
        {"[Font]\nred=1\ngreen=2\nblue=3\n[Background]\nred=256\ngreen=5\nblue=6\n"
         "[Highlight]\nred=7\ngreen=8\nblue=9\n",
         rgb(1, 2, 3), rgb(128, 128, 128), rgb(128, 128, 128), rgb(128, 128, 128),
         {"profile Background red \"128\"", "profile Background green \"128\"", "profile Background blue \"128\""}},
        // An invalid Background2 takes the whole Background colour, not a mix; nothing written.
        {"[Font]\nred=1\ngreen=2\nblue=3\n[Background]\nred=0\ngreen=0\nblue=64\n[Highlight]\nred=7\ngreen=8\nblue=9\n"
         "[Background2]\nred=10\ngreen=20\nblue=999\n",
         rgb(1, 2, 3), rgb(0, 0, 64), rgb(0, 0, 64), rgb(0, 0, 64), {}},
        // Background3 falls back on Background2, not on Background.
        {"[Font]\nred=1\ngreen=2\nblue=3\n[Background]\nred=0\ngreen=0\nblue=64\n[Highlight]\nred=7\ngreen=8\nblue=9\n"
         "[Background2]\nred=10\ngreen=20\nblue=30\n[Background3]\nred=-1\ngreen=0\nblue=0\n",
         rgb(1, 2, 3), rgb(0, 0, 64), rgb(10, 20, 30), rgb(10, 20, 30), {}},
    };
    for (const Case& c : cases) {
        scripted::reset();
        writeFile("ini.ini", std::string("[PrivateProfile]\nFileNumber=0\nWait=1\nWaitAuto=1\nFontSize=9\n") +
                                 c.sections);
        loadSettings();
        EXPECT_EQ(settings.fontColor, c.font) << c.sections;
        EXPECT_EQ(settings.backgroundColor, c.background) << c.sections;
        EXPECT_EQ(settings.background2Color, c.background2) << c.sections;
        EXPECT_EQ(settings.background3Color, c.background3) << c.sections;
        EXPECT_EQ(profileWrites(), c.writes) << c.sections;
    }
}

// Section and key names match in any case and with blanks around them. The last line has no ending
// and must not gain one.
TEST_F(SettingsFile, AFileWrittenOnWindowsIsReadAndKeptAsItWas)
{
    const std::string text =
        "; settings of the drill\r\n[privateprofile]\r\nfilenumber = 2\r\n WAIT=100\r\nWaitAuto=50\r\n"
        "\r\n[Other]\r\nFontSize=77\r\n\r\n[Font]\r\nred=1\r\ngreen=2\r\nblue=3\r\n"
        "[BACKGROUND]\r\nred=4\r\ngreen=5\r\nblue=6\r\n[Highlight]\r\nred=7\r\ngreen=8\r\nblue=9";
    writeFile("ini.ini", text);
    loadSettings();
    EXPECT_EQ(settings.fileNumber, 2);
    EXPECT_EQ(settings.wait, 100);
    EXPECT_EQ(settings.waitAuto, 50);
    EXPECT_EQ(settings.backgroundColor, rgb(4, 5, 6));
    EXPECT_EQ(settings.highlightColor, rgb(7, 8, 9));
    // FontSize stands in another section, so it is missing here: written into PrivateProfile
    // after its last key, with the file's own line ending; every other byte stays.
    EXPECT_EQ(settings.fontSize, 20);
    std::string expected = text;
    // "WaitAuto=50" and its CR LF are 13 characters, so the new line lands ahead of the blank line
    // before [Other].
    expected.insert(expected.find("WaitAuto=50\r\n") + 13, "FontSize=20\r\n");
    EXPECT_EQ(readFile("ini.ini"), expected);
}

// Runs `body` in a child process and returns its exit code, or -1 when it has not ended within
// ten seconds (it is killed then): a settings file that hangs the reader fails, never hangs.
int exitCodeWithin10s(const std::function<int()>& body)
{
    pid_t child = fork();
    // The child leaves through _exit, so it runs no exit handlers or test clean-up of the parent.
    // Only the exit code comes back: changes to settings or the effect log stay in the child.
    if (child == 0) _exit(body());
    for (int waited = 0; waited < 1000; ++waited) {
        int status = 0;
        // WNOHANG returns at once, with 0 while the child still runs. A child ended by a signal
        // gives -2, apart from the -1 of a timeout.
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        usleep(10000);
    }
    kill(child, SIGKILL);
    // Collects the killed child, which would otherwise remain as a zombie.
    waitpid(child, nullptr, 0);
    return -1;
}

// Names the type of a FIFO or link without opening it: opening a FIFO for reading waits for a
// writer, and reading through a link to /dev/zero never ends.
std::string typeAndBytes(const char* name)
{
    struct stat info;
    if (lstat(name, &info) != 0) return "missing";
    if (S_ISFIFO(info.st_mode)) return "fifo";
    if (S_ISLNK(info.st_mode)) return "link to " + std::filesystem::read_symlink(name).string();
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(SettingsFile, ASettingsFileThatIsNoFileGivesTheDefaultsAndIsNeverWritten)
{
    // Over 1 MiB, the largest settings file read: its keys do not count.
    const std::string huge = "[PrivateProfile]\nWait=100\n" + std::string(1 << 20, ';') + "\n";
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [] { ASSERT_EQ(mkfifo("ini.ini", 0644), 0); }},
        {"a link to /dev/zero", [] { ASSERT_EQ(symlink("/dev/zero", "ini.ini"), 0); }},
        {"a link to /dev/urandom", [] { ASSERT_EQ(symlink("/dev/urandom", "ini.ini"), 0); }},
        {"a file over the bound", [&] { writeFile("ini.ini", huge); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove("ini.ini");
        c.make();
        const std::string before = typeAndBytes("ini.ini");
        // The load runs in a child so that a hang can be ended, and so that what it remembers
        // about the unusable file does not reach the next case.
        int code = exitCodeWithin10s([&] {
            scripted::reset();
            loadSettings();
            if (settings.wait != 30000 || settings.fontSize != 20 ||
                settings.backgroundColor != rgb(128, 128, 128))
                return 1;
            if (profileWrites().size() != 13) return 2;  // the core still asks for each default
            if (typeAndBytes("ini.ini") != before) return 3;
            // For the rest of the run the file is not written, even once it could be read.
            const std::string readable = "[PrivateProfile]\nWait=5\n";
            // Written under another name and renamed, because opening ini.ini itself would reach
            // the FIFO or the device behind the link. The text has no FileNumber, so the write
            // below would change its bytes if it went through.
            writeFile("ini.ini.new", readable);
            std::rename("ini.ini.new", "ini.ini");
            platformProfileWriteString("PrivateProfile", "FileNumber", "1", SettingsFilePath);
            return readFile("ini.ini") == readable ? 0 : 4;
        });
        EXPECT_EQ(code, 0) << "-1 hung, 1 not the defaults, 2 a write not asked for, 3 the file "
                              "changed at the start, 4 written later in the run";
    }
}

int settingsReads = 0;

TEST_F(SettingsFile, TheSettingsFileIsReadOnceForEveryKey)
{
    posixIo.open = [](const char* path, int flags, mode_t mode) {
        // Counts only read-only opens of exactly this path, so opening a file of another name for
        // the write does not count.
        if ((flags & O_ACCMODE) == O_RDONLY && std::strcmp(path, SettingsFilePath) == 0) ++settingsReads;
        return ::open(path, flags, mode);
    };
    // A complete file: one read gives every key. A first run: one read at the start, then one
    // for each of the thirteen defaults written back, which read the file afresh.
    const struct {
        const char* text;
        int reads;
    } cases[] = {
        {"[PrivateProfile]\nFileNumber=2\nWait=100\nWaitAuto=50\nFontSize=9\n"
         "[Font]\nred=1\ngreen=2\nblue=3\n[Background]\nred=4\ngreen=5\nblue=6\n"
         "[Highlight]\nred=7\ngreen=8\nblue=9\n", 1},
        {nullptr, 14},
    };
    for (const auto& c : cases) {
        std::remove("ini.ini");
        if (c.text) writeFile("ini.ini", c.text);
        // Set to zero after the file is prepared, so that only opens made by loadSettings count.
        settingsReads = 0;
        loadSettings();
        EXPECT_EQ(settingsReads, c.reads);
    }
    // These hold only because the case without a file comes last; the case before it loaded
    // Wait=100 and the font colour 1, 2, 3.
    EXPECT_EQ(settings.wait, 30000);  // the first run's values, as before
    EXPECT_EQ(settings.fontColor, rgb(255, 255, 255));
}

}  // namespace
