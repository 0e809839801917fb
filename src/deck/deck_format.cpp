// The deck text format: the mark glyphs and the line checks. Every check compares single bytes
// below 0x40, which never occur as the second byte of a CP932 character, so they are exact on
// CP932 text without decoding it.
#include "deck/deck_format.h"

#include <cstring>

#include "common/messages.h"
#include "common/shared.h"

namespace {

bool isSentenceMark(char c) { return c == '.' || c == '?' || c == '!'; }

}  // namespace

size_t slotLength(const char* slot)
{
    // The search stops one byte short of the slot's end, so a slot without a NUL there gives
    // LineSlotSize - 1, and callers can still put a NUL at that index of a slot-sized copy.
    const void* nul = std::memchr(slot, '\0', LineSlotSize - 1);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - slot) : LineSlotSize - 1;
}

bool keywordOf(const char* keywordLine, char* keyword)
{
    size_t n = slotLength(keywordLine);
    char ending[LineEndingSize] = "";
    n -= lineEndingOf(keywordLine, n, ending);
    // The ending is already off n: "@abc\n" goes from 5 to 4 and yields "abc". Testing n > 0 keeps
    // n - from from wrapping on an empty line.
    const bool hidden = n > 0 && keywordLine[0] == '@';
    const size_t from = hidden ? 1 : 0;
    std::memcpy(keyword, keywordLine + from, n - from);
    keyword[n - from] = '\0';
    return hidden;
}

int findKeyword(const char* line, const char* keyword, size_t length)
{
    size_t lineLength = std::strlen(line);
    for (size_t p = 0;;) {
        // Compared before the end test, so an empty keyword matches even an empty line.
        if (lineLength - p >= length && std::memcmp(line + p, keyword, length) == 0)
            return static_cast<int>(p);
        if (p >= lineLength) return -1;
        // Stepping over whole characters keeps a second byte from starting a match. A lead byte
        // right before the NUL counts as one, so p never passes lineLength and the subtraction
        // above cannot wrap.
        p += (isLeadByte(static_cast<unsigned char>(line[p])) && line[p + 1] != '\0') ? 2 : 1;
    }
}

size_t lineEndingOf(const char* line, size_t n, char ending[3])
{
    if (n == 0 || line[n - 1] != '\n') return 0;
    if (n >= 2 && line[n - 2] == '\r') {
        std::memcpy(ending, "\r\n", 3);
        return 2;
    }
    std::memcpy(ending, "\n", 2);
    return 1;
}

bool closesBlock(const char* line, size_t n, bool* noEnding)
{
    char ending[LineEndingSize] = "";
    size_t k = lineEndingOf(line, n, ending);
    *noEnding = k == 0;
    if (k == 0) return false;
    size_t t = n - k;
    if (t == 0) return false;
    char c = line[t - 1];
    if (isSentenceMark(c)) return true;
    // A closing quote counts only right after a sentence mark: `Yes."` closes, a lone `"` does
    // not.
    return c == '"' && t >= 2 && isSentenceMark(line[t - 2]);
}

bool isRowOfMarks(const char* line, bool* noEnding)
{
    char copy[LineSlotSize];
    size_t n = slotLength(line);
    std::memcpy(copy, line, n);
    copy[n] = '\0';
    char ending[LineEndingSize] = "";
    size_t k = lineEndingOf(copy, n, ending);
    *noEnding = k == 0;
    n -= k;
    copy[n] = '\0';
    const char* p = copy;
    for (int pass = 0; pass < settings.resultLength; ++pass) {
        // Fewer marks than resultLength are enough, so a line holding just its ending passes too.
        // A leftover single byte fails in markIndexAt, so p never skips the NUL.
        if (*p == '\0') return true;
        if (markIndexAt(p, copy + n) < 0) return false;
        p += 2;
    }
    return true;
}

void reportNoLineEnding() { showMessage(OwnerNone, TextRnCheckerError, nullptr); }

void reportHistoryNotMarks()
{
    if (dataErrorShown) return;
    dataErrorShown = true;
    showMessage(OwnerNone, TextDataErrorB, nullptr);
}

void rnChecker(const char* line, char ending[3])
{
    if (lineEndingOf(line, std::strlen(line), ending) == 0) reportNoLineEnding();
}

bool isSentenceEnd(const char* line)
{
    bool noEnding = false;
    bool closes = closesBlock(line, std::strlen(line), &noEnding);
    if (noEnding) reportNoLineEnding();
    return closes;
}

bool isHistoryLine(const char* line)
{
    bool noEnding = false;
    bool marks = isRowOfMarks(line, &noEnding);
    // Unlike in isSentenceEnd, a line without an ending can show the box and still return true.
    if (noEnding) reportNoLineEnding();
    return marks;
}
