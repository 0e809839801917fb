// History lines: the randomised priority of a card from its marks, and recording an answer.
// Both work in fixed buffers of one slot; the draws come in line order, then the final ones.
#include "schedule/history_marks.h"

#include <cstring>

#include "common/messages.h"
#include "common/random.h"
#include "common/shared.h"
#include "deck/deck_format.h"

namespace {

// Copies at most one slot of `line` into `copy` and drops its line ending, if it has one
// (rnChecker reports a line without one).
void copyWithoutEnding(const char* line, char copy[LineSlotSize])
{
    const void* nul = std::memchr(line, '\0', LineSlotSize - 1);
    size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - line) : LineSlotSize - 1;
    std::memcpy(copy, line, n);
    copy[n] = '\0';
    char ending[LineEndingSize] = "";
    rnChecker(copy, ending);
    copy[n - std::strlen(ending)] = '\0';
}

bool same(const char* text, const char mark[3]) { return text[0] == mark[0] && text[1] == mark[1]; }

// Whether the mark at `text` counts as wrong; false with *isMark false when it is no mark.
bool countsAsWrong(const char* text, bool* isMark)
{
    *isMark = true;
    if (same(text, MarkCorrect)) return false;
    if (same(text, MarkWrong)) return true;
    if (same(text, MarkHalf)) return drawPercent() < 50;
    if (same(text, MarkStar)) return drawPercent() < 5;
    *isMark = false;
    return false;
}

}  // namespace

int computePriority(const char* line)
{
    char copy[LineSlotSize];
    copyWithoutEnding(line, copy);
    if (copy[0] == '\0') return 0;
    int markCount = 0, wrongCount = 0, halvingWeight = 100;
    const char* p = copy;
    for (int pass = 0; pass < settings.resultLength && *p != '\0'; ++pass) {
        bool isMark = false;
        bool wrong = countsAsWrong(p, &isMark);
        if (!isMark) {
            // Counting ends at the first pair that is no mark; later passes would meet it again.
            if (!dataErrorShown) {
                dataErrorShown = true;
                showMessage(OwnerNone, TextDataErrorB, nullptr);
            }
            break;
        }
        ++markCount;
        if (wrong) ++wrongCount;
        halvingWeight /= 2;
        p += 2;
    }
    if (halvingWeight == 100) return 0;
    int wrongPercent = wrongCount * 100 / markCount;
    int rightPercent = (markCount - wrongCount) * 100 / markCount;
    if (drawPercent() < wrongPercent) return rightPercent;
    return drawPercent() < halvingWeight ? 99 : 100;
}

void recordMark(char* slot, const char mark[3])
{
    if (!isHistoryLine(slot)) return;
    char scratch[LineSlotSize + 2];
    copyWithoutEnding(slot, scratch);
    size_t n = std::strlen(scratch);
    scratch[n++] = mark[0];
    scratch[n++] = mark[1];
    // Oldest pairs go first, whatever they hold. The bound also keeps the ending inside a slot.
    size_t endingLength = std::strlen(deckLineEnding);
    size_t limit = static_cast<size_t>(settings.markBytes > 0 ? settings.markBytes : 0);
    if (limit > LineSlotSize - 1 - endingLength) limit = LineSlotSize - 1 - endingLength;
    size_t drop = 0;
    while (n - drop > limit) drop = drop + 2 <= n ? drop + 2 : n;
    std::memcpy(slot, scratch + drop, n - drop);
    std::memcpy(slot + (n - drop), deckLineEnding, endingLength + 1);
}
