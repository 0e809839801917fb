// The deck text format: the mark glyphs and the three line checks every reader of a deck uses.
#pragma once

// The four result marks, each a two-byte CP932 character (with a NUL).
extern const char MarkCorrect[3];  // ○ answered right
extern const char MarkWrong[3];    // × answered wrong
extern const char MarkHalf[3];     // △ counts as wrong one time in two
extern const char MarkStar[3];     // ☆ counts as wrong one time in twenty

// Puts the ending of `line` ("\n" or "\r\n") into `ending`. A line without one shows
// "rnChecker error" and leaves `ending` as it was.
void rnChecker(const char* line, char ending[3]);
// Like rnChecker, but a line without an ending shows nothing (the card view asks this way).
void rnCheckerSilent(const char* line, char ending[3]);
// Does `line` close a question or answer block?
bool isSentenceEnd(const char* line);
// Is `line` a row of marks (its first resultLength units)?
bool isHistoryLine(const char* line);
