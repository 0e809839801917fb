// History lines: the randomised priority of a card from its marks, and recording an answer.
// Both work in fixed buffers of one slot; the draws come in line order, then the final ones.
#include "schedule/history_marks.h"

#include <cstring>

#include "common/random.h"
#include "common/shared.h"
#include "deck/deck_format.h"

namespace {

// Copies at most one slot of `line` into `copy` and drops its line ending, if it has one
// (rnChecker reports a line without one).
void copyWithoutEnding(const char* line, char copy[LineSlotSize])
{
    size_t n = slotLength(line);
    std::memcpy(copy, line, n);
    copy[n] = '\0';
    char ending[LineEndingSize] = "";
    rnChecker(copy, ending);
    copy[n - std::strlen(ending)] = '\0';
}

// How each mark counts as wrong: never, always, or when a draw is below the chance; in the
// order of markIndexAt.
struct MarkRule {
    bool draws;
    int wrongBelow;  // without a draw: 0 never wrong, 100 always
};

constexpr MarkRule markRules[] = {
    {false, 0},    // ○
    {false, 100},  // ×
    {true, 50},    // △
    {true, 5},     // ☆
};

// The rule of the mark at `text` (before `end`), or null when no mark starts there.
const MarkRule* markAt(const char* text, const char* end)
{
    int index = markIndexAt(text, end);
    return index < 0 ? nullptr : &markRules[index];
}

}  // namespace

int priorityOfHistory(const char* line, HistoryNotes* notes)
{
    *notes = HistoryNotes{false, false};
    // The text is read in place, within one slot and in front of its ending.
    size_t n = slotLength(line);
    char ending[LineEndingSize] = "";
    size_t k = lineEndingOf(line, n, ending);
    notes->noEnding = k == 0;
    const char* end = line + n - k;
    if (end == line) return 0;
    int markCount = 0, wrongCount = 0, halvingWeight = 100;
    const char* p = line;
    const int passes = settings.resultLength;
    for (int pass = 0; pass < passes && p < end; ++pass) {
        const MarkRule* rule = markAt(p, end);
        if (rule == nullptr) {
            // Counting ends at the first pair that is no mark; later passes would meet it again.
            notes->notMarks = true;
            break;
        }
        ++markCount;
        if (rule->draws ? drawPercent() < rule->wrongBelow : rule->wrongBelow != 0) ++wrongCount;
        halvingWeight /= 2;
        p += 2;
    }
    if (halvingWeight == 100) return 0;
    int wrongPercent = wrongCount * 100 / markCount;
    int rightPercent = (markCount - wrongCount) * 100 / markCount;
    if (drawPercent() < wrongPercent) return rightPercent;
    return drawPercent() < halvingWeight ? 99 : 100;
}

int computePriority(const char* line)
{
    HistoryNotes notes;
    int priority = priorityOfHistory(line, &notes);
    if (notes.noEnding) reportNoLineEnding();
    if (notes.notMarks) reportHistoryNotMarks();
    return priority;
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
