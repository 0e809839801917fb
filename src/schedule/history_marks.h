// History lines: a card's priority from its marks, and recording the mark of an answer.
#pragma once

// The priority (0 to 100) of a card from its history line; consumes draws in line order.
int computePriority(const char* line);
// Appends `mark` to the history line in `slot`, keeping the newest resultLength marks.
void recordMark(char* slot, const char mark[3]);
