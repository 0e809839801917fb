// Arbitrary event sequences over an arbitrary deck and settings file, on the scripted back-end.
// Input: one byte n, n bytes of ini.ini, two bytes m (little end first), m bytes of the deck,
// then two bytes per event. Checked: no crash or undefined behaviour (ASan, UBSan); a card index
// in range whenever a card is shown; every save of the deck is the LineTable written with CR LF;
// and at the end the deck file is either untouched or exactly its last complete save.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/scripted/scripted_platform.h"
#include "common/shared.h"
#include "drill/controller.h"
#include "app/posix/posix_io.h"
#include "settings/settings_file.h"
#include "view/card_view.h"

namespace {

const char DeckName[] = "a.txt";
std::string lastSave;
bool saved = false;

std::string readFile(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_controller: %s\n", what);
    std::abort();
}

std::string lineTableWithCrLf()
{
    std::string bytes;
    for (int i = 0; i < lineCount; ++i)
        for (const char* p = lineTable[i]; *p; ++p) {
            if (*p == '\n') bytes += '\r';
            bytes += *p;
        }
    return bytes;
}

// Every replacement of the deck is checked against the LineTable it was written from.
int checkedRename(const char* from, const char* to)
{
    size_t n = std::strlen(to);
    if (n >= 5 && std::strcmp(to + n - 5, DeckName) == 0) {
        std::string bytes = readFile(from);
        if (bytes != lineTableWithCrLf()) fail("a save is not the LineTable with CR LF");
        lastSave = bytes;
        saved = true;
    }
    return ::rename(from, to);
}

void enterScratchFolder()
{
    static bool entered = false;
    if (entered) return;
    char pattern[] = "/tmp/zelvo-fuzz-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) fail("no scratch folder");
    entered = true;
}

void emptyFolder()
{
    for (const auto& entry : std::filesystem::directory_iterator("."))
        std::filesystem::remove_all(entry.path());
}

void writeFile(const char* name, const uint8_t* bytes, size_t length)
{
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes),
                                               static_cast<std::streamsize>(length));
}

void deliver(uint8_t kind, uint8_t arg)
{
    static const uint32_t keys[] = {13, 90, 40, 38, 27, 65, 16};
    switch (kind % 8) {
    case 0: onKey(arg % 8 < 7 ? keys[arg % 8] : arg); break;
    case 1: onLeftClick(arg & 1u); break;
    case 2: onRightClick(arg % 3 == 0 ? 0u : arg); break;
    case 3: onWheel(static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(arg - 128))) << 16); break;
    case 4: onTimerTick(); break;
    case 5: scripted::selectOnList(arg % 4); break;
    case 6: scripted::queueDraws({static_cast<uint32_t>(arg) * 131u}); break;
    case 7: paintCardView(); break;
    }
}

void checkCardIndex()
{
    if ((drillState == Question || drillState == Answer) && (currentCard < 0 || currentCard >= cardCount))
        fail("a card is shown whose index is out of range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterScratchFolder();
    emptyFolder();
    size_t at = 0;
    size_t iniLength = size > 0 ? data[at++] : 0;
    iniLength = std::min(iniLength, size - at);
    writeFile("ini.ini", data + at, iniLength);
    at += iniLength;
    size_t deckLength = at + 2 <= size ? data[at] | (data[at + 1] << 8) : 0;
    at = std::min(at + 2, size);
    deckLength = std::min(deckLength, size - at);
    writeFile(DeckName, data + at, deckLength);
    const std::string original(reinterpret_cast<const char*>(data + at), deckLength);
    at += deckLength;

    resetProgramState();
    scripted::reset();
    resetPosixIo();
    posixIo.rename = checkedRename;
    posixIo.fsync = [](int) { return 0; };  // durability is not what is fuzzed here
    saved = false;
    loadSettings();
    onCreate();
    for (; at + 1 < size && scripted::windowAlive(); at += 2) {
        deliver(data[at], data[at + 1]);
        checkCardIndex();
        scripted::effects().clear();
    }
    platformRequestClose();
    std::string onDisk = readFile(DeckName);
    if (onDisk != original && !(saved && onDisk == lastSave))
        fail("the deck is neither untouched nor its last complete save");
    resetPosixIo();
    return 0;
}
