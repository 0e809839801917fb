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

// Which mark begins at `text` (with at least two bytes before `end`): 0 ○, 1 ×, 2 △, 3 ☆, in the
// order of the constants above; -1 when none does.
int markIndexAt(const char* text, const char* end);
// Does `c` begin a double-byte CP932 character?
bool isLeadByte(unsigned char c);
// The keyword of a keyword line: its text without the ending and without a leading "@", into
// `keyword` (one slot). Returns whether the line asks for the keyword to be hidden.
bool keywordOf(const char* keywordLine, char* keyword);
// Byte position of the first occurrence of `keyword` (`length` bytes) in `line` that starts on
// a character boundary, or -1. An empty keyword matches at 0.
int findKeyword(const char* line, const char* keyword, size_t length);
