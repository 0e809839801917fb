// Painting the current card: the question with its keyword heavy or masked, then the answer.
#pragma once

#include "common/shared.h"

struct TextRun {
    const char* text;  // CP932 bytes, NUL-terminated; may carry the line's ending
    int row;           // text row from the top; row 0 is never drawn on
    int x;             // offset in pixels from the left margin
    int fontWeight;    // 400 normal, 900 keyword
    bool masked;       // a keyword to hide under a bar
};

// Handles one paint request of the main window.
void paintCardView();
// Draws one run; returns the x at which the next run of the same row begins.
int drawSegment(const TextRun& run);
