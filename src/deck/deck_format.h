// The deck text format: the mark glyphs and the three line checks every reader of a deck uses.
#pragma once

#include <cstddef>

// The four result marks, each a two-byte CP932 character (with a NUL). Defined here so that
// the history code compares against constants.
inline constexpr char MarkCorrect[3] = "\x81\x9b";  // ○ answered right
inline constexpr char MarkWrong[3] = "\x81\x7e";    // × answered wrong
inline constexpr char MarkHalf[3] = "\x81\xa2";     // △ counts as wrong one time in two
inline constexpr char MarkStar[3] = "\x81\x99";     // ☆ counts as wrong one time in twenty

// Puts the ending of `line` ("\n" or "\r\n") into `ending`. A line without one shows
// "rnChecker error" and leaves `ending` as it was.
void rnChecker(const char* line, char ending[3]);
// Like rnChecker, but a line without an ending shows nothing (the card view asks this way).
void rnCheckerSilent(const char* line, char ending[3]);
// rnChecker on a line whose length `n` the caller knows; returns the ending's length, 0 when
// the line has none (after the message).
size_t lineEnding(const char* line, size_t n, char ending[3]);
// Does `line` close a question or answer block?
bool isSentenceEnd(const char* line);
// isSentenceEnd on a line whose length `n` the caller knows (the loader has it from the read).
bool isSentenceEndOfLength(const char* line, size_t n);
// Is `line` a row of marks (its first resultLength units)?
bool isHistoryLine(const char* line);
