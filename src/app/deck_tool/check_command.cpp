// zelvo-deck check: every cause of a box when the program loads a deck, and what loads without
// one but is probably not meant, each on the line an editor shows, in the form compilers use.
// The verdict is the parse's: each note it makes becomes an error, said in plain words.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/deck_tool/deck_reading.h"
#include "app/deck_tool/deck_tool.h"
#include "common/messages.h"
#include "common/shared.h"
#include "deck/deck_encoding.h"
#include "deck/deck_format.h"

namespace {

// Each file goes through two layers of checks: fileLevel looks at the raw bytes (NUL, encoding,
// size, line endings), and DeckCheck looks at the slots of a deck that loaded. A slot is one read
// of the program, so a long file line takes several slots; Layout ties slots to roles, cards and
// file lines. Both layers produce Diagnostic values, which runCheck merges, sorts by line, prints
// and turns into the exit code. Inside DeckCheck the order counts: the parse's notes come first,
// since longLines looks for their errors, and falseEnds comes last, since it rewrites what the
// others found.
const char CheckHelp[] =
    "usage: zelvo-deck check [--quiet] [FILE...]\n"
    "\n"
    "Finds the mistakes of decks. Each problem is one line, FILE:LINE: error: ... or\n"
    "FILE:LINE: warning: ..., then one summary line per file. An error is whatever makes the\n"
    "program show a message when it loads the deck; a warning is what loads without one but is\n"
    "probably not meant. LINE counts the lines of the file as an editor does.\n"
    "Without FILE, every deck of the current folder that the program would list.\n"
    "\n"
    "  --quiet  print only the summary lines\n"
    "  --help   this text\n"
    "\n"
    "exit status: 0 no errors, 1 a deck has an error, 2 a file could not be read.\n";

constexpr int LongBlockLines = 4;  // a block longer than this has probably run into the next card

// The part a slot plays in its card. Trailing is the starting value in layOut and stays on slots
// that belong to no card, so it goes together with a cardOf of -1.
enum Role { Keyword, Question, Answer, History, Trailing };

const char* roleName(Role role)
{
    switch (role) {
    case Keyword: return "keyword line";
    case Question: return "question block";
    case Answer: return "answer block";
    case History: return "history line";
    case Trailing: break;
    }
    return "line after the last card";
}

// One problem, still without its path. The line is a file line counted from 1, not a slot index.
// The card number is what falseEnds uses to find the diagnostic that a false block end explains,
// so a problem given -1 is never moved.
struct Diagnostic {
    int line;
    bool error;
    int card;          // the card it is about, -1 for none
    std::string text;  // UTF-8
};

// Where each slot stands in the deck, found from the cards of the parse and the block check.
struct Layout {
    std::vector<Role> roles;
    std::vector<int> cardOf;     // the card each slot belongs to; the open card is cards.size()
    std::vector<int> firstSlot;  // the first slot of each file line (index: line - 1)
};

// Slots hold CP932 and messages are UTF-8, so deck text must pass through displayText before it is
// joined to a message.
std::string quoted(const std::string& cp932)
{
    return "\"" + displayText(cp932.data(), cp932.size()) + "\"";
}

// Asks the program's own block rule, so that the layout splits cards where the parse does. The
// missing-ending flag is dropped because the parse's notes already carry it. Callers that have cut
// the ending off, or test a last line without one, add "\n" before asking.
bool closes(const std::string& slot)
{
    bool noEnding = false;
    return closesBlock(slot.c_str(), slot.size(), &noEnding);
}

// Marks the slots of one card from its keyword line to `last`; a card that has its history line
// ends with it, the open one runs to the end of the file.
void layCard(const ReadDeck& deck, int card, int keyword, int last, bool complete, Layout* layout)
{
    // The role is stored before the slot is tested, so the line that closes the question still
    // counts as question and the answer starts on the next slot. A complete card on slots 0 to 4
    // whose slot 2 closes the question becomes keyword 0, question 1 and 2, answer 3, history 4.
    // The end of the answer needs no test, since the history slot is known from the parse.
    layout->roles[keyword] = Keyword;
    Role role = Question;
    int blockEnd = complete ? last - 1 : last;
    for (int s = keyword + 1; s <= blockEnd; ++s) {
        layout->roles[s] = role;
        if (role == Question && closes(deck.slots[s])) role = Answer;
    }
    if (complete) layout->roles[last] = History;
    for (int s = keyword; s <= last; ++s) layout->cardOf[s] = card;
}

// Lays the complete cards first and keeps in `next` the slot after the latest history line. That
// is where an open card must begin, and it gets the number cards.size(), one past the complete
// ones. Without an open card the slots from `next` on stay Trailing with card -1.
Layout layOut(const ReadDeck& deck, bool openCard)
{
    Layout layout;
    const int count = static_cast<int>(deck.slots.size());
    layout.roles.assign(count, Trailing);
    layout.cardOf.assign(count, -1);
    int next = 0;
    for (size_t c = 0; c < deck.cards.size(); ++c) {
        layCard(deck, static_cast<int>(c), deck.cards[c].firstLine, deck.cards[c].historyLine, true, &layout);
        next = deck.cards[c].historyLine + 1;
    }
    if (openCard && next < count) layCard(deck, static_cast<int>(deck.cards.size()), next, count - 1, false, &layout);
    // A new file line starts where the line number differs from that of the slot before. Indexing
    // firstSlot by line - 1 relies on the file lines starting at 1 and rising without gaps.
    for (int s = 0; s < count; ++s)
        if (s == 0 || deck.fileLines[s] != deck.fileLines[s - 1]) layout.firstSlot.push_back(s);
    return layout;
}

// The slots that make up the file line of slot `s`.
std::pair<int, int> piecesOf(const ReadDeck& deck, const Layout& layout, int s)
{
    // Going back to the line's first slot lets the caller pass any piece of the line. The pair
    // returned is inclusive at both ends, and both are equal for a line that fits one read.
    int first = layout.firstSlot[deck.fileLines[s] - 1];
    int last = first;
    while (last + 1 < static_cast<int>(deck.slots.size()) && deck.fileLines[last + 1] == deck.fileLines[s]) ++last;
    return {first, last};
}

// Joins the pieces before the ending is removed, so the size of the result is the length of the
// whole line without its ending. The bytes are counted in CP932, as the slots hold them, which for
// a UTF-8 deck differs from the size in the file.
std::string lineBytes(const ReadDeck& deck, std::pair<int, int> pieces)
{
    std::string text;
    for (int s = pieces.first; s <= pieces.second; ++s) text += deck.slots[s];
    return withoutEnding(text);
}

// A line that looks as if it closes its block but does not: it ends with a full-width sentence
// mark, or with an ASCII one followed by blanks. What it does and how to mend it, or "" for any
// other line.
std::string falseEndOf(const std::string& slot)
{
    // The blank test comes first and fires only if something was trimmed and the trimmed text
    // would close a block. "Is it? " trims from 7 bytes to 6 and "Is it?" closes, so it is
    // reported; "Is it?" trims nothing and falls through. The full-width test below works on the
    // untrimmed text, so a full-width mark followed by a blank gives "".
    std::string text = withoutEnding(slot);
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    if (end < text.size() && end > 0 && closes(text.substr(0, end) + "\n"))
        return "has blanks after its sentence mark, so it closes no block; remove the blanks";
    // The last character, found from the start so that a trail byte is never taken for a lead.
    size_t last = 0;
    for (size_t i = 0; i < text.size(); i += (isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1))
        last = i;
    // A two-byte last character starts at size - 2, a single byte at size - 1, so this drops lines
    // that end in a single byte. The size test must stand first: size() is unsigned and size() - 2
    // would wrap round for a shorter text.
    if (text.size() < 2 || last != text.size() - 2) return "";
    static const char* const fullWidth[][2] = {
        {"\x81\x42", "."}, {"\x81\x44", "."}, {"\x81\x48", "?"}, {"\x81\x49", "!"}};  // 。．？！
    for (const auto& mark : fullWidth)
        if (text.compare(last, 2, mark[0]) == 0)
            return "ends with the full-width " + quoted(mark[0]) + ", which closes no block; put \"" +
                   mark[1] + "\" there instead";
    return "";
}

// Keeps references to the deck and the parse, so both must outlive it and stay unchanged while it
// works. It is meant for one run: diagnostics_ is not cleared, and a second call would add
// everything again.
class DeckCheck {
public:
    DeckCheck(const ReadDeck& deck, const DeckParse& parse) : deck_(deck), parse_(parse)
    {
        // The notes are searched for an open block before the layout is built, because layOut has
        // to know whether the slots after the last complete card form an unfinished card or are
        // merely trailing.
        bool open = false;
        for (int i = 0; i < parse.noteCount; ++i) open = open || parse.notes[i].kind == NoteOpenBlock;
        openCard_ = open;
        layout_ = layOut(deck, open);
    }

    std::vector<Diagnostic> run()
    {
        // An empty file gets this one error and no other check, since the general message about a
        // missing card would only repeat it.
        if (isEmptyFile()) {
            add(1, true, -1, "the file is empty: a deck holds cards, each a keyword line, a question, "
                             "an answer and a history line");
            return diagnostics_;
        }
        for (int i = 0; i < parse_.noteCount; ++i) fromNote(parse_.notes[i]);
        if (deck_.cards.empty())
            add(1, true, -1, "no complete card (the program says " + quoted(TextNoCard) +
                                 "); give the deck at least one whole card: a keyword line, a "
                                 "question block, an answer block and a history line");
        blankLines();
        keywords();
        longBlocks();
        longLines();
        loneKeyword();
        falseEnds();
        return diagnostics_;
    }

private:
    int lineOf(int slot) const { return deck_.fileLines[slot]; }
    int last() const { return static_cast<int>(deck_.slots.size()) - 1; }

    void add(int line, bool error, int card, const std::string& text)
    {
        diagnostics_.push_back(Diagnostic{line, error, card, text});
    }

    // A line's text for a message, cut short when long.
    static std::string excerpt(const std::string& slot)
    {
        std::string text = withoutEnding(slot);
        if (text.size() <= 40) return quoted(text);
        // Steps by whole characters, so a two-byte character is never cut in half. The cut lands
        // on 36 or 37: with 35 single bytes and then a two-byte character it goes from 35 to 37.
        // Text over 40 bytes is long enough for either.
        size_t cut = 0;
        while (cut < 36) cut += isLeadByte(static_cast<unsigned char>(text[cut])) ? 2 : 1;
        return quoted(text.substr(0, cut)) + "...";
    }

    // An empty file still yields one slot, and that slot is empty. A file holding just a line
    // break is different, as its first slot contains the ending.
    bool isEmptyFile() const { return deck_.slots.size() == 1 && deck_.slots[0].empty(); }

    // The open card is not in deck_.cards, so its keyword slot is worked out as the one after the
    // last history line, or slot 0 when there is no complete card. For -1 the result is empty,
    // which lets callers append it to a message without testing.
    std::string cardAt(int card) const
    {
        if (card < 0) return "";
        int keyword = card < static_cast<int>(deck_.cards.size()) ? deck_.cards[card].firstLine
                                                                 : (card == 0 ? 0 : deck_.cards[card - 1].historyLine + 1);
        return " of the card at line " + std::to_string(lineOf(keyword));
    }

    // Turns one note of the parse into at most one error; NoteCard reports nothing wrong and is
    // passed over. The note gives a slot, from which the layout supplies the card and lineOf the
    // line to print.
    void fromNote(const DeckNote& note)
    {
        const int s = note.slot;
        switch (note.kind) {
        case NoteCard:
            break;
        case NoteNotMarks:
            add(lineOf(s), true, layout_.cardOf[s],
                "the history line" + cardAt(layout_.cardOf[s]) + ", " + excerpt(deck_.slots[s]) +
                    ", is no row of marks: only " +
                    displayText(MarkCorrect, 2) + " " + displayText(MarkWrong, 2) + " " +
                    displayText(MarkHalf, 2) + " " + displayText(MarkStar, 2) +
                    " may stand there, and the program says \"data error B\"; correct the line or "
                    "empty it");
            break;
        case NoteOpenBlock:
            openBlock();
            break;
        case NoteNoEnding:
            noEnding(s);
            break;
        }
    }

    // A slot without an ending that the parse examined: the last slot (whose cause is said by
    // the open block or the missing card) or a piece of a line longer than one read.
    void noEnding(int s)
    {
        // The last slot has no ending even in a sound deck, so it is reported only when it is the
        // sole slot and holds text. Other cases are left to openBlock or to the check for a
        // missing card, which avoids two errors for one cause.
        if (s == last()) {
            if (s == 0 && !deck_.slots[0].empty())
                add(1, true, -1, "the file is one line without a line ending, and the program says "
                                 "\"rnChecker error\"; a deck holds whole cards, each line ended");
            return;
        }
        // The note names a single piece, but the message describes the whole line. For a 150-byte
        // line on slots 4 and 5, a note on slot 4 reads as 150 bytes, piece 1 of 2. A slot outside
        // every card has no block to name and is called the first line.
        auto pieces = piecesOf(deck_, layout_, s);
        std::string where = layout_.roles[s] == Trailing ? "first line" : roleName(layout_.roles[s]);
        add(lineOf(s), true, layout_.cardOf[s],
            "this line is " + std::to_string(lineBytes(deck_, pieces).size()) +
                " bytes long; the program reads at most 97 bytes of a line and its ending at a "
                "time, so piece " + std::to_string(s - pieces.first + 1) + " of " +
                std::to_string(pieces.second - pieces.first + 1) + ", in the " + where +
                cardAt(layout_.cardOf[s]) + ", has no line ending (\"rnChecker error\"); break the "
                "line into lines of at most 97 bytes");
    }

    void openBlock()
    {
        const int card = static_cast<int>(deck_.cards.size());
        const int keyword = card == 0 ? 0 : deck_.cards[card - 1].historyLine + 1;
        const Role role = layout_.roles[last()];
        const std::string& tail = deck_.slots[last()];
        // A file that ends with a line break has an empty last slot and takes the second path. If
        // the last slot is "Yes." without an ending, adding "\n" makes it close, so the missing
        // line break is the cause and the error goes on the last line instead of the card's
        // keyword line.
        if (!tail.empty() && closes(tail + "\n")) {
            add(lineOf(last()), true, card,
                "the last line would close the " + std::string(roleName(role)) + cardAt(card) +
                    ", but the file ends without a line ending, so the card never ends and the "
                    "program says \"data error\"; end the file with a line break");
            return;
        }
        std::string what = withoutEnding(deck_.slots[keyword]).empty()
                               ? "this blank line is taken as the keyword line of a card that never ends: "
                               : "the card that starts here never ends: ";
        add(lineOf(keyword), true, card,
            what + "the file ends inside its " + roleName(role) +
                ", and the program says \"data error\"; end each block with a line that ends in "
                "\".\", \"?\" or \"!\", give the card a history line, or remove the lines");
    }

    // A blank line where a card's keyword line or history line stands, when the lines around
    // it suggest it was meant as a gap.
    void blankLines()
    {
        for (size_t c = 0; c < deck_.cards.size(); ++c) {
            const CardEntry& card = deck_.cards[c];
            int h = card.historyLine;
            bool blankHistory = withoutEnding(deck_.slots[h]).empty();
            // A row of marks right after a blank history line suggests that the blank pushed the
            // real history line down by one, making it the next card's keyword. The row must hold
            // text, since a second blank line is no such sign.
            if (blankHistory && h + 1 < last() && isMarks(deck_.slots[h + 1]) &&
                !withoutEnding(deck_.slots[h + 1]).empty())
                add(lineOf(h), false, static_cast<int>(c),
                    "this blank line is taken as the history line" + cardAt(static_cast<int>(c)) +
                        ", and the row of marks after it as the keyword line of the next card; "
                        "remove the blank line");
        }
    }

    bool isMarks(const std::string& slot) const
    {
        bool noEnding = false;
        return isRowOfMarks(slot.c_str(), &noEnding);
    }

    void keywords()
    {
        // Each keyword line gets at most one warning: blank, no keyword in it, or a keyword
        // missing from the question. The two `continue` statements keep the later cases from
        // reporting the same line again.
        for (size_t c = 0; c < deck_.cards.size(); ++c) {
            const int k = deck_.cards[c].firstLine;
            char keyword[LineSlotSize];
            keywordOf(deck_.slots[k].c_str(), keyword);
            const int card = static_cast<int>(c);
            if (withoutEnding(deck_.slots[k]).empty()) {
                add(lineOf(k), false, card,
                    "this blank line is taken as the keyword line of a card, and the line after it "
                    "as its question; remove the blank line if it stands between two cards");
                continue;
            }
            if (keyword[0] == '\0') {
                add(lineOf(k), false, card, "the keyword line holds no keyword, so nothing will be highlighted");
                continue;
            }
            // Searches the question slots one by one and stops at the first hit. A keyword that is
            // split between two lines or two pieces of a long line therefore counts as not found.
            bool found = false;
            for (int s = k + 1; s < deck_.cards[c].historyLine && layout_.roles[s] == Question && !found; ++s)
                found = findKeyword(deck_.slots[s].c_str(), keyword, std::strlen(keyword)) >= 0;
            if (!found)
                add(lineOf(k), false, card,
                    "the keyword " + excerpt(keyword) + " does not occur in the question, so nothing will "
                    "be highlighted");
        }
    }

    void longBlocks()
    {
        const int count = static_cast<int>(deck_.slots.size());
        for (int s = 0; s < count;) {
            Role role = layout_.roles[s];
            int end = s;
            while (end + 1 < count && layout_.roles[end + 1] == role && layout_.cardOf[end + 1] == layout_.cardOf[s]) ++end;
            int lines = lineOf(end) - lineOf(s) + 1;
            if ((role == Question || role == Answer) && lines > LongBlockLines && !(openCard_ && end == last()))
                add(lineOf(s), false, layout_.cardOf[s],
                    "the " + std::string(roleName(role)) + cardAt(layout_.cardOf[s]) + " runs over " +
                        std::to_string(lines) + " lines, to line " + std::to_string(lineOf(end)) +
                        "; has a line that was meant to close it no \".\", \"?\" or \"!\" at its very end?");
            s = end + 1;
        }
    }

    // Lines longer than one read whose pieces caused no error: say where the pieces go.
    void longLines()
    {
        for (size_t l = 0; l < layout_.firstSlot.size(); ++l) {
            auto pieces = piecesOf(deck_, layout_, layout_.firstSlot[l]);
            if (pieces.first == pieces.second) continue;
            bool reported = false;
            // Relies on the notes having been turned into errors first. A line that already has an
            // error is left out, so one long line is not reported both as an error and as a
            // warning.
            for (const Diagnostic& d : diagnostics_) reported = reported || (d.error && d.line == static_cast<int>(l) + 1);
            if (reported) continue;
            std::string where;
            for (int s = pieces.first; s <= pieces.second; ++s) {
                const Role role = layout_.roles[s];
                // Positions count from 1 within the line, and each earlier piece took a full read
                // of 98 bytes. In a 150-byte line the first piece covers bytes 1-98; the second
                // starts at 1 * 98 + 1 = 99 and, with 52 bytes left, ends at 99 + 52 - 1 = 150.
                const size_t from = static_cast<size_t>(s - pieces.first) * ReadChunkBytes + 1;
                const size_t to = from + withoutEnding(deck_.slots[s]).size() - 1;
                where += std::string(s == pieces.first ? "" : ", ") + "bytes " + std::to_string(from) + "-" +
                         std::to_string(to) + " as the " + roleName(role);
            }
            add(static_cast<int>(l) + 1, false, layout_.cardOf[pieces.first],
                "this line is " + std::to_string(lineBytes(deck_, pieces).size()) +
                    " bytes long; the program reads it in pieces of 98 bytes: " + where +
                    "; break it into lines of at most 97 bytes");
        }
    }

    void loneKeyword()
    {
        // An open card has had its own error, and a single slot is covered by the empty-file,
        // missing-ending and missing-card checks. What remains is one slot after the last card; it
        // is empty when the file ends with a line break, and then there is nothing to warn about.
        if (openCard_ || deck_.slots.size() < 2) return;
        int lone = deck_.cards.empty() ? 0 : deck_.cards.back().historyLine + 1;
        if (lone == last() && !deck_.slots[lone].empty())
            add(lineOf(lone), false, -1,
                "the last line is a keyword line without its card, which the program does not study");
    }

    // A block that ran past a line that looks like its end: its first diagnostic (an error
    // when there is one) is moved to that line and says why the block went on.
    void falseEnds()
    {
        const int count = static_cast<int>(deck_.slots.size());
        // One flag per card plus one for the open card, whose number is cards.size(). The slots
        // are scanned in order, so the earliest false end in a card is the one that gets the blame
        // and later ones are passed over.
        std::vector<bool> done(deck_.cards.size() + 1, false);
        for (int s = 0; s < count; ++s) {
            const int card = layout_.cardOf[s];
            const Role role = layout_.roles[s];
            if (card < 0 || done[card] || (role != Question && role != Answer)) continue;
            std::string reason = falseEndOf(deck_.slots[s]);
            if (reason.empty()) continue;
            done[card] = true;
            std::string why = "this line " + reason + " (only an ASCII \".\", \"?\" or \"!\", "
                              "optionally followed by a double quote, at the very end of a line closes a "
                              "block); the " + roleName(role) + " runs on";
            // Picks the card's first error, or its first diagnostic when it has no error: with a
            // warning, then two errors, the first error wins. The pointer goes into diagnostics_,
            // so nothing may be added while it is in use; add is called only on the path where it
            // is null.
            Diagnostic* first = nullptr;
            for (Diagnostic& d : diagnostics_)
                if (d.card == card && (first == nullptr || (d.error && !first->error))) first = &d;
            if (first == nullptr) {
                add(lineOf(s), false, card, why);
            } else {
                first->text = why + ", and so at line " + std::to_string(first->line) + ": " + first->text;
                first->line = lineOf(s);
            }
        }
    }

    const ReadDeck& deck_;
    const DeckParse& parse_;
    bool openCard_ = false;
    Layout layout_;
    std::vector<Diagnostic> diagnostics_;
};

}  // namespace

namespace {

int lineAtOffset(const std::string& raw, size_t offset)
{
    return 1 + static_cast<int>(std::count(raw.begin(), raw.begin() + static_cast<long>(offset), '\n'));
}

// The way each line of the file ends, in its own bytes: LF, CR LF or CR CR LF.
void lineEndings(const std::string& raw, std::vector<Diagnostic>* out)
{
    const char* names[3] = {"LF alone", "CR LF", "CR CR LF"};
    int counts[3] = {0, 0, 0}, firstKind = -1, otherLine = 0, line = 1;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\n') continue;
        // Looks back from the LF for one or two CRs; the tests on i keep the first bytes of the
        // file from reading before its start. The number chosen is the index into both names and
        // counts.
        int kind = i >= 1 && raw[i - 1] == '\r' ? (i >= 2 && raw[i - 2] == '\r' ? 2 : 1) : 0;
        ++counts[kind];
        if (firstKind < 0) firstKind = kind;
        else if (kind != firstKind && otherLine == 0) otherLine = line;
        ++line;
    }
    if (otherLine == 0) return;
    std::string mix;
    for (int k = 0; k < 3; ++k)
        if (counts[k]) mix += (mix.empty() ? "" : ", ") + std::to_string(counts[k]) + " with " + names[k];
    out->push_back(Diagnostic{otherLine, false, -1,
                              "the lines end in more than one way (" + mix + "; this is the first "
                              "that ends unlike line 1); the program writes every line back with CR LF"});
}

// Bytes that are no CP932 character, once per line.
void invalidBytes(const std::string& raw, std::vector<Diagnostic>* out)
{
    size_t at = 0;
    while (at < raw.size()) {
        size_t bad = firstInvalidCp932(raw.data() + at, raw.size() - at);
        if (bad == std::string::npos) return;
        // The search starts at `at`, so its result has to be shifted to an offset in the whole
        // file before the line and the position in the line are worked out.
        size_t offset = at + bad;
        size_t lineStart = raw.rfind('\n', offset);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(raw[offset]));
        out->push_back(Diagnostic{lineAtOffset(raw, offset), false, -1,
                                  "byte " + std::string(hex) + " at byte " + std::to_string(offset - lineStart + 1) +
                                      " of the line is no Shift-JIS (CP932) character; it will show as "
                                      "something else"});
        size_t next = raw.find('\n', offset);
        if (next == std::string::npos) return;
        // Going on after the next LF gives one warning per line and restarts the search at a
        // character boundary. Resuming right after the bad byte could pair the following bytes
        // wrongly and report good text.
        at = next + 1;
    }
}

// How the program takes the file's encoding, where the bytes would also read the other way.
void encodingDoubts(const std::string& raw, DeckEncoding encoding, std::vector<Diagnostic>* out)
{
    EncodingScan scan;
    encodingScanStart(&scan);
    encodingScanFeed(&scan, raw.data(), raw.size());
    const bool beyondAscii = std::any_of(raw.begin(), raw.end(), [](char c) { return (c & 0x80) != 0; });
    // Pure ASCII is left out because it reads the same in both encodings. The two bytes C3 A9, for
    // example, are valid UTF-8 without a longer character, so such a file gets this warning. The
    // opposite case below asks for DeckUtf8 alone, since a byte-order mark settles the matter.
    if (encoding == DeckCp932 && beyondAscii && !scan.invalid && !scan.sawLong) {
        out->push_back(Diagnostic{1, false, -1,
                                  "the file is valid UTF-8 but holds no character of three bytes or more "
                                  "(kana, kanji) and no byte-order mark, so the program reads it as "
                                  "Shift-JIS (CP932); to have it read as UTF-8, save it with a byte-order "
                                  "mark (\"UTF-8 with BOM\")"});
    } else if (encoding == DeckUtf8 && firstInvalidCp932(raw.data(), raw.size()) == std::string::npos) {
        out->push_back(Diagnostic{1, false, -1,
                                  "the program reads the file as UTF-8, but its bytes are also valid "
                                  "Shift-JIS (CP932); if it was written in Shift-JIS, the program shows it "
                                  "wrongly: open it as Shift-JIS in an editor and save it as UTF-8"});
    }
}

// The character a UTF-8 deck is refused for, found by the program's own conversion.
std::string encodingRefusal(const ReadDeck& deck)
{
    // Repeats the conversion just to learn where it stops: the converted text is thrown away and
    // the error offset is read after the finishing call. That offset selects the bytes to show,
    // and the outcome of the read decides which of the two explanations is given.
    Utf8ToCp932 conv;
    utf8ToCp932Start(&conv, true);
    std::string out(deck.raw.size() + 2, '\0');
    size_t used = 0;
    utf8ToCp932(&conv, deck.raw.data(), deck.raw.size(), &used, &out[0], out.size());
    utf8ToCp932Finish(&conv);
    const size_t at = static_cast<size_t>(conv.error.offset);
    const std::string bytes = at < deck.raw.size() ? utf8SequenceAt(deck.raw, at) : std::string();
    const std::string hex = hexBytes(bytes);
    if (deck.outcome == ReadDeck::NotInCp932)
        return "this line holds \"" + bytes + "\" (UTF-8 " + hex + "), a character Shift-JIS (CP932) "
               "cannot hold, and the program refuses a UTF-8 deck it cannot hold whole; replace the "
               "character";
    return "the file starts with the UTF-8 byte-order mark, but this line holds bytes that are no "
           "UTF-8 (" + hex + "), and the program refuses the deck; save the file as UTF-8 again, or "
           "remove the mark if it is Shift-JIS";
}

std::vector<Diagnostic> fileLevel(const ReadDeck& deck)
{
    // A refused deck yields exactly one error and returns, because there is no parse to examine.
    // The warnings further down are reached for a deck that got past the refusals. Unreadable
    // files must be sorted out by the caller, as nothing here reports them.
    std::vector<Diagnostic> out;
    if (deck.outcome == ReadDeck::HasNul) {
        size_t nul = deck.raw.find('\0');
        out.push_back(Diagnostic{lineAtOffset(deck.raw, nul == std::string::npos ? 0 : nul), true, -1,
                                 "this line holds a NUL byte, so the file is no text (the program "
                                 "refuses it with " + quoted(TextNulRefused) +
                                 "); remove the byte, or check that this is a deck at all"});
        return out;
    }
    if (deck.outcome == ReadDeck::NotInCp932 || deck.outcome == ReadDeck::BadUtf8) {
        out.push_back(Diagnostic{deck.firstRefusedLine, true, -1, encodingRefusal(deck)});
        return out;
    }
    if (deck.outcome == ReadDeck::TooBig) {
        // The limit is LineSlotCount - 1 reads, so a deck needing LineSlotCount reads is 1 over.
        // When the raw bytes were cut short the count covers just a part of the file, and both
        // numbers are given as "more than".
        const int over = deck.totalReads - (LineSlotCount - 1);
        out.push_back(Diagnostic{deck.firstRefusedLine, true, -1,
                                 "the deck needs " + std::string(deck.rawCut ? "more than " : "") +
                                     std::to_string(deck.totalReads) +
                                     " reads and the program takes at most " +
                                     std::to_string(LineSlotCount - 1) + " (one per line of up to 97 "
                                     "bytes, one per further 98 bytes of a longer line, one at the end): " +
                                     std::string(deck.rawCut ? "more than " : "") + std::to_string(over) +
                                     " over, from this line on; the program "
                                     "refuses it with " + quoted(TextTooBig) + "; split it into two decks"});
        return out;
    }
    lineEndings(deck.raw, &out);
    const DeckEncoding encoding = detectDeckEncoding(deck.raw.data(), deck.raw.size());
    // The byte check applies to CP932 decks alone; the bytes of a UTF-8 deck would be reported as
    // bad although the program converts them.
    if (encoding == DeckCp932) invalidBytes(deck.raw, &out);
    encodingDoubts(deck.raw, encoding, &out);
    return out;
}

std::string plural(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int runCheck(const std::vector<std::string>& args)
{
    std::vector<ToolOption> options = {{"--quiet", false, false, ""}};
    std::vector<std::string> files;
    int code = ExitClean;
    // A false result means the run ends here, with the exit status that parseCommandLine left in
    // `code`.
    if (!parseCommandLine(args, CheckHelp, options, &files, &code)) return code;
    const bool quiet = options[0].given;
    if (files.empty() && !listDecksHere(&files)) return ExitUnreadable;
    for (const std::string& path : files) {
        // One DeckParse is reused for every file, and DeckCheck refers to it, so a file's checks
        // must be finished before the next readDeck fills it again.
        static DeckParse parse;
        ReadDeck deck = readDeck(path, &parse);
        if (isUnreadable(deck)) {
            toolWrite(ToolErr, path + ": error: " + outcomeText(deck) + "\n");
            // An unreadable file does not stop the run; the remaining files are still checked.
            // This status replaces whatever was there before.
            code = ExitUnreadable;
            continue;
        }
        std::vector<Diagnostic> found = fileLevel(deck);
        if (deck.outcome == ReadDeck::Loaded) {
            std::vector<Diagnostic> more = DeckCheck(deck, parse).run();
            found.insert(found.end(), more.begin(), more.end());
        }
        // The checks add problems in their own order and falseEnds moves some to other lines, so
        // sorting has to wait until all are collected. Being stable, it keeps the file-level
        // findings ahead of the card findings on the same line.
        std::stable_sort(found.begin(), found.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
        int errors = 0;
        std::string text;
        for (const Diagnostic& d : found) {
            errors += d.error ? 1 : 0;
            text += path + ":" + std::to_string(d.line) + (d.error ? ": error: " : ": warning: ") + d.text + "\n";
        }
        const int warnings = static_cast<int>(found.size()) - errors;
        if (!quiet) toolWrite(ToolOut, text);
        std::string summary = path + ": " + (found.empty() ? std::string("no problems") :
                              plural(errors, "error", "errors") + ", " + plural(warnings, "warning", "warnings"));
        if (deck.outcome == ReadDeck::Loaded) summary += "; " + plural(static_cast<int>(deck.cards.size()), "card", "cards");
        toolWrite(ToolOut, summary + "\n");
        // Errors raise the status from clean only, so an unreadable file outranks them whatever
        // the order. A deck with errors, an unreadable file and another deck with errors end in
        // ExitUnreadable. Warnings leave the status alone.
        if (errors > 0 && code == ExitClean) code = ExitProblems;
    }
    return code;
}
