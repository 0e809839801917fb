// The program's deck load. The parse decides; this shows: each note of the parse becomes its box
// in the order the parse met it, so a load shows exactly what the program has always shown, and
// in the same order, while a tool runs the same parse without a box.
#include "drill/deck_load.h"

#include <cstring>

#include "common/messages.h"
#include "common/shared.h"
#include "deck/deck_format.h"
#include "deck/deck_parse.h"
#include "platform/platform.h"
#include "schedule/history_marks.h"

namespace {

constexpr unsigned EscapeKey = 27;

DeckParse parse;

void reportNote(const DeckNote& note)
{
    switch (note.kind) {
    case NoteNoEnding: reportNoLineEnding(); break;
    case NoteNotMarks: reportHistoryNotMarks(); break;
    case NoteOpenBlock:
        dataErrorShown = true;
        showMessage(OwnerNone, TextDataError, nullptr);
        break;
    case NoteCard: break;
    }
}

// A deck too big. When a read was still needed after the last slot, the slots go to the error
// file at the close, not over the deck; a deck that used every slot and no more is written back
// to itself.
LoadResult refuseTooBig(bool overflowed)
{
    if (overflowed) {
        // The error file must be a file of its own: were it the deck itself (or a link, or a
        // second name of some file), its first reads would cut what they were read from.
        // Such a deck keeps every byte, and the marks of this load are dropped.
        deckSaveDropped = !platformIsSeparateFile(ErrorFileName, &deckStamp);
        // The error file is not the file that was read: it is written without the stamp check.
        std::memcpy(deckFileName, ErrorFileName, std::strlen(ErrorFileName) + 1);
        deckStamp = FileStamp{};
    }
    showMessage(OwnerMain, TextTooBig, CaptionError);
    drillState = Aborted;
    platformRequestClose();  // the destroy handler writes the LineTable out
    return LoadStopped;
}

// A UTF-8 deck that cannot be read as CP932 text: the box names the line of the file.
LoadResult refuseEncoding(const char* text, int32_t line)
{
    char message[64];
    size_t n = std::strlen(text);
    std::memcpy(message, text, n);
    char digits[12];
    int k = 0;
    for (uint32_t v = static_cast<uint32_t>(line); k == 0 || v > 0; v /= 10) digits[k++] = static_cast<char>('0' + v % 10);
    while (k > 0) message[n++] = digits[--k];
    std::memcpy(message + n, TextLineOf, std::strlen(TextLineOf) + 1);
    showMessage(OwnerMain, message, CaptionError, deckFileName);
    return LoadRefused;
}

}  // namespace

LoadResult loadDeck(unsigned triggerKey)
{
    deckSaveDropped = false;
    platformClearStaleTempFiles(deckFileName);
    parseDeck(triggerKey == EscapeKey, priorityOfHistory, &parse);
    switch (parse.outcome) {
    case DeckUnreadable:
        // Nothing of it is shown, and nothing is written back over it.
        platformRequestClose();
        return LoadStopped;
    case DeckHasNul:
        showMessage(OwnerMain, TextNulRefused, nullptr);
        return LoadRefused;
    case DeckNotInCp932:
        return refuseEncoding(TextNotInCp932, parse.errorLine);
    case DeckBadUtf8:
        return refuseEncoding(TextNotUtf8, parse.errorLine);
    case DeckTooBig:
        return refuseTooBig(parse.overflowed);
    case DeckCut:
        break;
    }
    for (int i = 0; i < parse.noteCount; ++i) reportNote(parse.notes[i]);
    return LoadDone;
}
