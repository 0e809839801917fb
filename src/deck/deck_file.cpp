// The deck writer: formats the LineTable into one fixed buffer and hands it to the platform,
// which replaces the file atomically. Nothing is allocated. A deck read as UTF-8 is written
// back as UTF-8.
#include "deck/deck_file.h"

#include "common/content_hash.h"
#include "common/messages.h"
#include "common/shared.h"
#include "deck/deck_stream.h"
#include "deck/deck_utf8.h"

namespace {

// Every slot with each LF doubled into CR LF fits, whatever the slots hold.
char saveBuffer[LineSlotCount * LineSlotSize * 2];

}  // namespace

void saveDeck()
{
    if (drillState == ChoosingFile || drillState == FileChosen || deckSaveDropped) return;
    size_t length = 0;
    if (deckSource.file.encoding == DeckCp932) {
        for (int i = 0; i < lineCount; ++i)
            length = deckEncodeText(saveBuffer, length, sizeof saveBuffer, lineTable[i]);
    } else {
        settleSlotOrigins(&deckSource);
        if (!writeUtf8Deck(&deckSource, lineCount, saveBuffer, sizeof saveBuffer, &length)) {
            // Never a UTF-8 deck with bytes that are no UTF-8: the file stays as it was.
            showMessage(OwnerNone, TextSaveFailed, nullptr, deckFileName);
            return;
        }
    }
    if (deckSource.hashPending) {
        // The first save of a load: the bytes the load read are still in memory.
        deckStamp.contentHash = contentHash(ContentHashStart, deckSource.file.raw,
                                            static_cast<size_t>(deckSource.file.rawLength));
        deckSource.hashPending = false;
    }
    FileStamp written{};
    ReplaceResult result = platformReplaceFile(deckFileName, saveBuffer, length, &deckStamp, &written);
    if (result == ReplaceDone) {
        // A later save of the same load (a second lesson end, the close) compares with this.
        deckStamp = written;
    } else if (result == ReplaceChanged) {
        showMessage(OwnerNone, TextChangedElsewhere, nullptr, deckFileName);
    } else {
        showMessage(OwnerNone, TextSaveFailed, nullptr, deckFileName);
    }
}
