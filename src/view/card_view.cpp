// The card view: lays out the current card's question (keyword heavy, or hidden under a bar)
// and, once revealed, its answer, then draws each run through the platform. It keeps nothing
// between paints; every paint recomputes the layout from the drill state and the LineTable.
#include "view/card_view.h"

#include <cstring>

#include "deck/deck_format.h"
#include "platform/platform.h"

namespace {

constexpr int LastCardLine = 14;  // lines after the keyword line that can ever be shown
constexpr int WeightNormal = 400;
constexpr int WeightKeyword = 900;

// Copies a slot with its NUL, never reading past the slot's end.
void copySlot(char* out, const char* slot)
{
    size_t n = slotLength(slot);
    std::memcpy(out, slot, n);
    out[n] = '\0';
}

// The keyword of the keyword line, and whether it is hidden now. The ending is found
// silently: a paint never opens a box (a box would ask for another paint, and so on).
bool prepareKeyword(const char* keywordLine, char* keyword)
{
    return keywordOf(keywordLine, keyword) && drillState == Question;
}

// Does the line close a block? A line without an ending never does, and a paint never shows a
// box for it (a box would ask for another paint, and so on).
bool endsBlock(const char* line)
{
    bool noEnding = false;
    return closesBlock(line, slotLength(line), &noEnding);
}

void emitWholeLine(RunSink sink, const char* line, int row)
{
    sink(TextRun{line, row, 0, WeightNormal, false});
}

// One question line: prefix, keyword and remainder when the keyword occurs, else the whole line.
void emitQuestionLine(RunSink sink, const char* slot, int row, const char* keyword, bool masked)
{
    char line[LineSlotSize];
    copySlot(line, slot);
    size_t length = std::strlen(keyword);
    int p = findKeyword(line, keyword, length);
    if (p < 0) {
        emitWholeLine(sink, line, row);
        return;
    }
    char prefix[LineSlotSize];
    std::memcpy(prefix, line, static_cast<size_t>(p));
    prefix[p] = '\0';
    int x = sink(TextRun{prefix, row, 0, WeightNormal, false});
    x = sink(TextRun{keyword, row, x, WeightKeyword, masked});
    sink(TextRun{line + p + length, row, x, WeightNormal, false});
}

}  // namespace

void layoutCardView(RunSink sink)
{
    if (drillState != Question && drillState != Answer) return;
    if (currentCard < 0 || currentCard >= CardTableSize) return;
    const int k = cardTable[currentCard].firstLine;
    if (k < 0 || k >= LineSlotCount) return;
    const int last = (LineSlotCount - 1 - k < LastCardLine) ? LineSlotCount - 1 - k : LastCardLine;

    char keyword[LineSlotSize];
    const bool masked = prepareKeyword(lineTable[k], keyword);
    int q = 0;  // the line that ended the question block, 0 when none did
    for (int i = 1; i <= last && q == 0; ++i) {
        emitQuestionLine(sink, lineTable[k + i], i, keyword, masked);
        if (endsBlock(lineTable[k + i])) q = i;
    }
    if (drillState != Answer || q == 0 || q >= LastCardLine) return;
    for (int j = q + 1; j <= last; ++j) {
        emitWholeLine(sink, lineTable[k + j], j + 1);
        if (endsBlock(lineTable[k + j])) break;
    }
}

int drawSegment(const TextRun& run)
{
    int width = 0, height = 0;
    platformClientSize(&width, &height);
    const int left = run.x + CardMargin;
    const int top = settings.fontSize * run.row + CardMargin;
    const int size = settings.fontSize;
    if (run.masked)  // the keyword's own colour on itself: a bar exactly as wide as the keyword
        return run.x + platformDrawBar(run.text, left, top, width, height, size, run.fontWeight,
                                       settings.highlightColor);
    const bool keyword = run.fontWeight == WeightKeyword;
    const Color text = keyword ? settings.highlightColor : settings.fontColor;
    const Color back = keyword ? settings.background3Color : settings.background2Color;
    return run.x + platformDrawText(run.text, left, top, width, height, size, run.fontWeight,
                                    text, back);
}

void paintCardView()
{
    platformBeginPaint();
    layoutCardView(drawSegment);
    platformEndPaint();
}
