// History lines: a card's priority from its marks, and recording the mark of an answer.
#pragma once

#include "deck/deck_format.h"

// The priority (0 to 100) of a card from its history line; consumes draws in line order.
// Shows nothing: `notes` receives what a report would say.
int priorityOfHistory(const char* line, HistoryNotes* notes);
// priorityOfHistory with its reports: "rnChecker error", then "data error B" (once a run).
int computePriority(const char* line);
// Appends `mark` to the history line in `slot`, keeping the newest resultLength marks.
void recordMark(char* slot, const char mark[3]);
