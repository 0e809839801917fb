// zelvo-deck stats: what the history lines of decks say. Per deck the cards, the cards never
// answered, the marks of each kind and the share of right answers; per card, weakest first, its
// keyword, marks, right share and the lowest and highest priority the program can give it.
#include <algorithm>
#include <cstdio>

#include "app/deck_tool/deck_reading.h"
#include "app/deck_tool/deck_tool.h"
#include "common/shared.h"
#include "deck/deck_format.h"
#include "schedule/history_marks.h"

namespace {

const char StatsHelp[] =
    "usage: zelvo-deck stats [--csv] [FILE...]\n"
    "\n"
    "Shows for each deck its cards, the cards never answered, the marks of each kind and the\n"
    "share of right answers (the right marks over all marks), then one row per card, weakest\n"
    "first: the lowest and the highest priority the program can give the card at a load (lower\n"
    "comes sooner), its right share, its keyword and its marks, oldest first.\n"
    "Without FILE, every deck of the current folder that the program would list.\n"
    "\n"
    "  --csv    one row per card with a header line, in UTF-8 with a byte-order mark\n"
    "  --help   this text\n";

constexpr int MarkKinds = 4;
constexpr int KeywordColumnMax = 40;  // keeps every column before the marks on an 80-column line
constexpr int KeywordColumnMin = 7;   // the width of its heading

struct CardStats {
    int order;                  // place in the deck
    int line;                   // the file line of the keyword line
    std::string keyword;        // CP932
    std::string marks;          // CP932: the history text
    int counts[MarkKinds] = {};  // ○ × △ ☆
    int total = 0;
    int lowest = 0, highest = 0;
};

// The marks of a history line, every one of them, up to the first pair that is no mark.
void countMarks(const std::string& text, CardStats* card)
{
    const char* end = text.data() + text.size();
    for (const char* p = text.data(); ; p += 2) {
        int kind = markIndexAt(p, end);
        if (kind < 0) break;
        ++card->counts[kind];
        ++card->total;
    }
}

// Every draw of a priority is compared with a bound of 0 to 100, so the draws 0 and 99 give
// every outcome one draw can have. The marks' draws may come out any way, then the two last
// ones: the rows "0 for i draws, 99 for j, then 0" and the same with 0 and 99 swapped reach all
// of these. The walk stops growing i or j once a row is not that long.
void priorityRange(const char* history, int* lowest, int* highest)
{
    *lowest = 100;
    *highest = 0;
    const uint32_t values[2] = {0, 99};
    for (int family = 0; family < 2; ++family) {
        for (int i = 0;; ++i) {
            bool longer = false;
            for (int j = 0;; ++j) {
                scriptDraws(values[family], i, values[1 - family], j);
                HistoryNotes notes{};
                int priority = priorityOfHistory(history, &notes);
                *lowest = std::min(*lowest, priority);
                *highest = std::max(*highest, priority);
                if (drawsTaken() > i) longer = true;
                if (drawsTaken() <= i + j) break;
            }
            if (!longer) break;
        }
    }
}

int displayWidth(const std::string& cp932)
{
    int width = 0;
    for (size_t i = 0; i < cp932.size(); ++i) {
        bool pair = isLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size();
        width += pair ? 2 : 1;
        if (pair) ++i;
    }
    return width;
}

// `cp932` cut to at most `width` columns between two characters, ending with ">" when cut.
std::string fitToWidth(const std::string& cp932, int width)
{
    if (displayWidth(cp932) <= width) return cp932;
    std::string out;
    int used = 0;
    for (size_t i = 0; i < cp932.size();) {
        size_t size = isLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
        if (used + static_cast<int>(size) > width - 1) break;
        out.append(cp932, i, size);
        used += static_cast<int>(size);
        i += size;
    }
    return out + ">";
}

std::string percent(int part, int whole)
{
    return whole == 0 ? "-" : std::to_string(part * 100 / whole) + "%";
}

std::string padLeft(const std::string& text, int width)
{
    return std::string(text.size() < static_cast<size_t>(width) ? width - text.size() : 0, ' ') + text;
}

std::string mark(int kind)
{
    const char* glyphs[MarkKinds] = {MarkCorrect, MarkWrong, MarkHalf, MarkStar};
    return displayText(glyphs[kind], 2);
}

std::vector<CardStats> statsOf(const ReadDeck& deck)
{
    std::vector<CardStats> cards;
    setResultLength(&settings, deck.resultLength);
    for (size_t c = 0; c < deck.cards.size(); ++c) {
        CardStats card;
        card.order = static_cast<int>(c);
        const std::string& keywordLine = deck.slots[deck.cards[c].firstLine];
        card.line = deck.fileLines[deck.cards[c].firstLine];
        char keyword[LineSlotSize];
        keywordOf(keywordLine.c_str(), keyword);
        card.keyword = keyword;
        const std::string& history = deck.slots[deck.cards[c].historyLine];
        card.marks = withoutEnding(history);
        countMarks(card.marks, &card);
        priorityRange(history.c_str(), &card.lowest, &card.highest);
        cards.push_back(card);
    }
    std::stable_sort(cards.begin(), cards.end(), [](const CardStats& a, const CardStats& b) {
        return a.lowest != b.lowest ? a.lowest < b.lowest : a.highest < b.highest;
    });
    return cards;
}

std::string summaryLine(const std::string& path, const std::vector<CardStats>& cards)
{
    int counts[MarkKinds] = {}, total = 0, never = 0;
    for (const CardStats& card : cards) {
        for (int k = 0; k < MarkKinds; ++k) counts[k] += card.counts[k];
        total += card.total;
        if (card.total == 0) ++never;
    }
    std::string line = path + ": " + std::to_string(cards.size()) + (cards.size() == 1 ? " card, " : " cards, ") +
                       std::to_string(never) + " never answered; marks";
    for (int k = 0; k < MarkKinds; ++k) line += " " + mark(k) + " " + std::to_string(counts[k]);
    line += "; right " + percent(counts[0], total);
    if (total > 0) line += " (" + std::to_string(counts[0]) + " of " + std::to_string(total) + ")";
    return line + "\n";
}

void printTable(const std::string& path, const std::vector<CardStats>& cards)
{
    toolWrite(ToolOut, summaryLine(path, cards));
    if (cards.empty()) return;
    int column = KeywordColumnMin;
    for (const CardStats& card : cards) column = std::max(column, displayWidth(card.keyword));
    column = std::min(column, KeywordColumnMax);
    std::string text = " low high right  keyword" + std::string(column - KeywordColumnMin, ' ') + "  marks\n";
    for (const CardStats& card : cards) {
        std::string keyword = fitToWidth(card.keyword, column);
        text += padLeft(std::to_string(card.lowest), 4) + padLeft(std::to_string(card.highest), 5) +
                padLeft(percent(card.counts[0], card.total), 6) + "  " + displayText(keyword.data(), keyword.size()) +
                std::string(column - displayWidth(keyword), ' ') + "  " +
                displayText(card.marks.data(), card.marks.size()) + "\n";
    }
    toolWrite(ToolOut, text);
}

std::string csvField(const std::string& utf8)
{
    if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
    std::string out = "\"";
    for (char c : utf8) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

void printCsv(const std::string& path, const std::vector<CardStats>& cards)
{
    std::string text;
    for (const CardStats& card : cards) {
        text += csvField(path) + "," + std::to_string(card.line) + "," +
                csvField(displayText(card.keyword.data(), card.keyword.size())) + "," +
                csvField(displayText(card.marks.data(), card.marks.size()));
        for (int k = 0; k < MarkKinds; ++k) text += "," + std::to_string(card.counts[k]);
        text += "," + (card.total ? std::to_string(card.counts[0] * 100 / card.total) : std::string()) +
                "," + std::to_string(card.lowest) + "," + std::to_string(card.highest) + "\n";
    }
    toolWrite(ToolOut, text);
}

}  // namespace

int runStats(const std::vector<std::string>& args)
{
    std::vector<ToolOption> options = {{"--csv", false, false, ""}};
    std::vector<std::string> files;
    int code = ExitClean;
    if (!parseCommandLine(args, StatsHelp, options, &files, &code)) return code;
    const bool csv = options[0].given;
    if (files.empty() && !listDecksHere(&files)) return ExitUnreadable;
    if (csv) {
        toolWrite(ToolOut, "\xEF\xBB\xBF" "file,line,keyword,marks,right,wrong,half,star,"
                           "right share,lowest priority,highest priority\n");
    }
    for (const std::string& path : files) {
        static DeckParse parse;
        ReadDeck deck = readDeck(path, &parse);
        if (deck.outcome != ReadDeck::Loaded) {
            toolWrite(ToolErr, path + ": error: " + outcomeText(deck) + "\n");
            code = std::max(code, isUnreadable(deck) ? ExitUnreadable : ExitProblems);
            continue;
        }
        std::vector<CardStats> cards = statsOf(deck);
        if (csv) printCsv(path, cards);
        else printTable(path, cards);
    }
    return code;
}
