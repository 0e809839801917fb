// Painting the current card: the question with its keyword heavy or masked, then the answer.
// The layout (which runs go where, in which style) is separate from the drawing, so that it can
// be computed with any width function and compared without a display.
#pragma once

#include "common/shared.h"

constexpr int CardMargin = 5;  // pixels left of and above the text

struct TextRun {
    const char* text;  // CP932 bytes, NUL-terminated; may carry the line's ending
    int row;           // text row from the top; row 0 is never drawn on
    int x;             // offset in pixels from the left margin
    int fontWeight;    // 400 normal, 900 keyword
    bool masked;       // a keyword to hide under a bar
};

// Takes one run of a layout and returns the x at which the next run of the same row begins.
using RunSink = int (*)(const TextRun& run);

// Handles one paint request of the main window.
void paintCardView();
// Draws one run; returns the x at which the next run of the same row begins.
int drawSegment(const TextRun& run);
// Lays out the current card and hands every run to `sink`, in order. Nothing outside Question
// and Answer. Reads only drillState, currentCard, the CardTable and the LineTable.
void layoutCardView(RunSink sink);
