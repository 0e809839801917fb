// Reading one deck for the tool through the core's loader, in the deck's own folder so that the
// loader's short name and the ini.ini beside the deck are the ones the program would use.
#include "app/deck_tool/deck_reading.h"

#include <cstring>

#include "app/deck_tool/deck_tool.h"
#include "common/shared.h"
#include "drill/deck_load.h"
#include "settings/settings_file.h"

namespace {

constexpr unsigned EnterKey = 13;  // a load that keeps the histories

ReadDeck::Outcome loadInFolder(const std::string& name, int resultLength)
{
    if (name.size() >= static_cast<size_t>(DeckNameSize)) return ReadDeck::NameTooLong;
    resetProgramState();
    settings.resultLength = resultLength;
    settings.markBytes = 2 * resultLength;
    std::memcpy(deckFileName, name.c_str(), name.size() + 1);
    drillState = FileChosen;
    switch (loadDeck(EnterKey)) {
    case LoadDone:
        return ReadDeck::Loaded;
    case LoadRefused:
        return ReadDeck::HasNul;
    case LoadStopped:
        break;
    }
    return drillState == Aborted ? ReadDeck::TooBig : ReadDeck::Unreadable;
}

}  // namespace

std::vector<int> fileLinesOf(const std::vector<std::string>& slots)
{
    std::vector<int> lines(slots.size());
    int line = 1;
    for (size_t i = 0; i < slots.size(); ++i) {
        lines[i] = line;
        if (!slots[i].empty() && slots[i].back() == '\n') ++line;
    }
    return lines;
}

std::string withoutEnding(const std::string& slot)
{
    size_t n = slot.size();
    if (n > 0 && slot[n - 1] == '\n') --n;
    if (n > 0 && slot[n - 1] == '\r' && slot.size() - n == 1) --n;
    return slot.substr(0, n);
}

ReadDeck readDeck(const std::string& path)
{
    ReadDeck deck;
    std::string name;
    if (!enterFolderOf(path, &name)) return deck;
    deck.resultLength = resolveResultLength(SettingsFilePath);
    deck.outcome = loadInFolder(name, deck.resultLength);
    leaveFolder();
    if (deck.outcome != ReadDeck::Loaded) return deck;
    deck.slots.assign(lineTable, lineTable + lineCount);
    deck.fileLines = fileLinesOf(deck.slots);
    deck.cards.assign(cardTable, cardTable + cardCount);
    return deck;
}

bool isUnreadable(const ReadDeck& deck)
{
    return deck.outcome == ReadDeck::Unreadable || deck.outcome == ReadDeck::NameTooLong;
}

std::string outcomeText(const ReadDeck& deck)
{
    switch (deck.outcome) {
    case ReadDeck::Loaded:
        break;
    case ReadDeck::Unreadable:
        return "cannot be read (no such file, no regular file, or no permission)";
    case ReadDeck::NameTooLong:
        return "the name is longer than the 99 bytes the program can hold; rename the file";
    case ReadDeck::HasNul:
        return "holds a NUL byte, so it is no text file: the program refuses it";
    case ReadDeck::TooBig:
        return "too big: the program refuses a deck of 500 reads or more (see zelvo-deck check)";
    }
    return "";
}
