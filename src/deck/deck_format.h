// The deck text format: the mark glyphs, CP932 lead bytes, a slot's length, the keyword of a
// keyword line and the line checks. Each line check comes in two forms over one body: a plain
// form that returns what it found and shows nothing (the loader, the card view and tools ask
// this way), and the form under the name the program's callers know, which also shows
// "rnChecker error" when the line has no ending.
#pragma once

#include <cstddef>

// The four result marks, each a two-byte CP932 character (with a NUL). Defined here so that
// the history code compares against constants.
inline constexpr char MarkCorrect[3] = "\x81\x9b";  // ○ answered right
inline constexpr char MarkWrong[3] = "\x81\x7e";    // × answered wrong
inline constexpr char MarkHalf[3] = "\x81\xa2";     // △ counts as wrong one time in two
inline constexpr char MarkStar[3] = "\x81\x99";     // ☆ counts as wrong one time in twenty

static_assert(MarkCorrect[0] == MarkWrong[0] && MarkCorrect[0] == MarkHalf[0] && MarkCorrect[0] == MarkStar[0],
              "the marks share their first byte");

// Which mark begins at `text` (with at least two bytes before `end`): 0 ○, 1 ×, 2 △, 3 ☆, in the
// order of the constants above; -1 when none does. Inline: a load reads every mark of a deck.
inline int markIndexAt(const char* text, const char* end)
{
    if (end - text < 2 || text[0] != MarkCorrect[0]) return -1;
    switch (static_cast<unsigned char>(text[1])) {
    case static_cast<unsigned char>(MarkCorrect[1]): return 0;
    case static_cast<unsigned char>(MarkWrong[1]): return 1;
    case static_cast<unsigned char>(MarkHalf[1]): return 2;
    case static_cast<unsigned char>(MarkStar[1]): return 3;
    default: return -1;
    }
}
// Does `c` begin a double-byte CP932 character?
inline bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
// The bytes of `slot` before its NUL, never looking past one slot (a slot's text is at most
// LineSlotSize - 1 bytes).
size_t slotLength(const char* slot);
// The keyword of a keyword line: its text without the ending and without a leading "@", into
// `keyword` (one slot). Returns whether the line asks for the keyword to be hidden.
bool keywordOf(const char* keywordLine, char* keyword);
// Byte position of the first occurrence of `keyword` (`length` bytes) in `line` that starts on
// a character boundary, or -1. An empty keyword matches at 0.
int findKeyword(const char* line, const char* keyword, size_t length);

// ---- Plain checks: they return what they found and show nothing ----------------------------

// Puts the ending of `line`, `n` bytes long, into `ending` ("\n" or "\r\n") and returns its
// length; returns 0 and leaves `ending` as it was when the line has none.
size_t lineEndingOf(const char* line, size_t n, char ending[3]);
// Does `line`, `n` bytes long, close a question or answer block? A line without an ending never
// does; `*noEnding` says whether that was the reason.
bool closesBlock(const char* line, size_t n, bool* noEnding);
// Is `line` (at most one slot of it) a row of marks in its first resultLength units, ending
// aside? `*noEnding` says whether the line had no ending (nothing was then stripped).
bool isRowOfMarks(const char* line, bool* noEnding);

// What the priority computation met in a history line that a caller may want to report.
struct HistoryNotes {
    bool noEnding;  // the line has no ending (nothing was stripped)
    bool notMarks;  // counting stopped at a pair that is no mark
};

// ---- The checks with their report ----------------------------------------------------------

// Puts the ending of `line` ("\n" or "\r\n") into `ending`. A line without one shows
// "rnChecker error" and leaves `ending` as it was.
void rnChecker(const char* line, char ending[3]);
// Does `line` close a question or answer block? ("rnChecker error" for a line without ending.)
bool isSentenceEnd(const char* line);
// Is `line` a row of marks (its first resultLength units)? ("rnChecker error" as above.)
bool isHistoryLine(const char* line);

// The box for a line without an ending: no owner, no caption.
void reportNoLineEnding();
// The box for a history line that is no row of marks: shown at most once per run, and never
// once "data error" has been shown.
void reportHistoryNotMarks();
