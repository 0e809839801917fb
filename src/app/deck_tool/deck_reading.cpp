// Reading one deck for the tool through the core's parse, which shows nothing, in the deck's own
// folder so that the loader's short name and the ini.ini beside the deck are the ones the
// program would use.
#include "app/deck_tool/deck_reading.h"

#include <cstring>

#include "app/deck_tool/deck_tool.h"
#include "common/shared.h"
#include "deck/deck_encoding.h"
#include "deck/deck_stream.h"
#include "platform/platform.h"
#include "schedule/history_marks.h"
#include "settings/settings_file.h"

namespace {

// The file's own bytes, through the same file service the load uses (regular files only).
std::string rawBytes(const char* name)
{
    std::string raw;
    PlatformFile file = platformOpenRead(name);
    // An empty result stands for a file that cannot be opened as well as for an empty one. A read
    // that fails midway returns the bytes gathered so far, without a sign of the failure.
    if (file == NoFile) return raw;
    char buffer[65536];
    int n = 0;
    while (raw.size() < RawBytesKept && (n = platformRead(file, buffer, sizeof buffer)) > 0)
        raw.append(buffer, static_cast<size_t>(n));
    platformCloseRead(file);
    return raw;
}

// The reads the whole file needs, and the file line where the read that no slot holds starts;
// a UTF-8 deck counts the reads of its CP932 text, as the program does.
void countReads(const std::string& raw, ReadDeck* deck)
{
    std::string text = raw;
    if (detectDeckEncoding(raw.data(), raw.size()) != DeckCp932) {
        Utf8ToCp932 conv;
        utf8ToCp932Start(&conv, true);
        // CP932 needs no more bytes than the UTF-8 it comes from, so the raw size is enough. The
        // converter writes into `text` first, and the resize then cuts it to the returned length.
        text.assign(raw.size() + 2, '\0');
        size_t used = 0;
        text.resize(utf8ToCp932(&conv, raw.data(), raw.size(), &used, &text[0], text.size()));
    }
    DeckStream stream;
    deckStreamStart(&stream, text.data(), static_cast<int>(text.size()));
    // Static, so the buffer takes no stack; each read overwrites it and only its last byte is
    // looked at.
    static char slot[LineSlotSize];
    int line = 1;
    while (!stream.atEnd) {
        int n = deckStreamReadLine(&stream, slot);
        ++deck->totalReads;
        // Counting from 1, read number LineSlotCount is the first one refused, so a deck that
        // loads has at most LineSlotCount - 1 reads. The line is noted before it advances, which
        // gives the line where that read starts.
        if (deck->totalReads == LineSlotCount) deck->firstRefusedLine = line;
        if (n > 0 && slot[n - 1] == '\n') ++line;
    }
}

ReadDeck::Outcome parseInFolder(const std::string& name, int resultLength, DeckParse* parse)
{
    // The name needs one byte more for its terminator, which the copy below includes. This return
    // comes before the reset, so the shared tables still hold whatever was there before; readDeck
    // copies them only after Loaded.
    if (name.size() >= static_cast<size_t>(DeckNameSize)) return ReadDeck::NameTooLong;
    // The parse works on program-wide state, so what an earlier deck left is cleared first. The
    // length, the name and the state are set afterwards, where the reset cannot undo them.
    resetProgramState();
    setResultLength(&settings, resultLength);
    std::memcpy(deckFileName, name.c_str(), name.size() + 1);
    drillState = FileChosen;
    parseDeck(false, priorityOfHistory, parse);
    switch (parse->outcome) {
    case DeckCut: return ReadDeck::Loaded;
    case DeckHasNul: return ReadDeck::HasNul;
    case DeckTooBig: return ReadDeck::TooBig;
    case DeckNotInCp932: return ReadDeck::NotInCp932;
    case DeckBadUtf8: return ReadDeck::BadUtf8;
    case DeckUnreadable: break;
    }
    return ReadDeck::Unreadable;
}

}  // namespace

// Each slot gets the current line before its own ending is counted: "ab", "c\n", "d\n" give 1, 1,
// 2. An empty slot does not advance the line.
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
    // The size test allows a CR to go only if an LF was just removed. "ab\r\n" has size 4 and n =
    // 3, so the CR goes and "ab" is left; "ab\r" has a difference of 0 and keeps its CR.
    if (n > 0 && slot[n - 1] == '\r' && slot.size() - n == 1) --n;
    return slot.substr(0, n);
}

ReadDeck readDeck(const std::string& path, DeckParse* parse)
{
    ReadDeck deck;
    std::string name;
    if (!enterFolderOf(path, &name)) {
        deck.whyUnreadable = whyUnreadable(path);
        return deck;
    }
    // Resolved after entering the folder, so the ini.ini beside the deck is the one consulted.
    deck.resultLength = resolveResultLength(SettingsFilePath);
    deck.outcome = parseInFolder(name, deck.resultLength, parse);
    if (deck.outcome == ReadDeck::Loaded) {
        // Copied out of the shared tables, because the next readDeck resets and refills them.
        deck.slots.assign(lineTable, lineTable + lineCount);
        deck.fileLines = fileLinesOf(deck.slots);
        deck.cards.assign(cardTable, cardTable + cardCount);
    }
    // Refused decks get their raw bytes too; countReads needs them for TooBig.
    if (!isUnreadable(deck)) deck.raw = rawBytes(name.c_str());
    deck.rawCut = deck.raw.size() >= RawBytesKept;
    if (deck.outcome == ReadDeck::TooBig) countReads(deck.raw, &deck);
    if (deck.outcome == ReadDeck::NotInCp932 || deck.outcome == ReadDeck::BadUtf8)
        deck.firstRefusedLine = parse->errorLine;
    leaveFolder();
    // `path` is as given from the starting folder, so the reason is looked up only after leaving
    // the deck's folder. NameTooLong gets none, as outcomeText has a fixed sentence for it.
    if (deck.outcome == ReadDeck::Unreadable) deck.whyUnreadable = whyUnreadable(path);
    return deck;
}

bool isUnreadable(const ReadDeck& deck)
{
    return deck.outcome == ReadDeck::Unreadable || deck.outcome == ReadDeck::NameTooLong;
}

// A loaded deck yields an empty string. The line numbers in the texts come from firstRefusedLine,
// which readDeck must have filled in.
std::string outcomeText(const ReadDeck& deck)
{
    switch (deck.outcome) {
    case ReadDeck::Loaded:
        break;
    case ReadDeck::Unreadable:
        return "cannot be read: " + deck.whyUnreadable;
    case ReadDeck::NameTooLong:
        return "the name is longer than the 99 bytes the program can hold; rename the file";
    case ReadDeck::HasNul:
        return "holds a NUL byte, so it is no text file: the program refuses it";
    case ReadDeck::TooBig:
        return "too big: the program refuses a deck of 500 reads or more (see zelvo-deck check)";
    case ReadDeck::NotInCp932:
        return "line " + std::to_string(deck.firstRefusedLine) +
               " holds a character that Shift-JIS (CP932) cannot hold: the program refuses the deck";
    case ReadDeck::BadUtf8:
        return "line " + std::to_string(deck.firstRefusedLine) +
               " is no valid UTF-8 after the file's UTF-8 byte-order mark: the program refuses the deck";
    }
    return "";
}
