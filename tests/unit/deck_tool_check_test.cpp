// zelvo-deck check: the exact lines it prints for broken decks (the worked examples of the
// format among them), its summaries and exit codes, the files it cannot read, and --quiet.
#include <sys/stat.h>

#include "deck_fixture.h"
#include "deck_tool_run.h"

namespace {

using Strings = std::vector<std::string>;

std::string dataFile(const char* name) { return std::string(ZELVO_TEST_DATA) + "/" + name; }

// Replaces the first occurrence only. A missing `from` fails the test, since the case would
// otherwise check an unaltered deck; the text is then returned as it is, because replace() throws
// when given npos.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Splits at LF and keeps an unfinished last line. "a\nb" and "a\nb\n" both give two lines, so a
// comparison of the result does not show whether the output ended with a line break. Empty text
// gives no lines.
Strings linesOf(const std::string& text)
{
    Strings lines;
    size_t at = 0;
    for (size_t lf; (lf = text.find('\n', at)) != std::string::npos; at = lf + 1)
        lines.push_back(text.substr(at, lf - at));
    if (at < text.size()) lines.push_back(text.substr(at));
    return lines;
}

const std::string NotMarks =
    "is no row of marks: only \u25cb \u00d7 \u25b3 \u2606 may stand there, and the program says "
    "\"data error B\"; correct the line or empty it";
const std::string NeverEnds =
    "error: this blank line is taken as the keyword line of a card that never ends: the file ends "
    "inside its question block, and the program says \"data error\"; end each block with a line "
    "that ends in \".\", \"?\" or \"!\", give the card a history line, or remove the lines";
// The line numbers and the quoted text belong to two_cards_full_width_stop.txt, so this fits only
// cases built from that deck with its lines in place. It is built from NotMarks and must stay
// below it, since constants in one source file are initialized in the order they are written.
const std::string RunsOn =
    " (only an ASCII \".\", \"?\" or \"!\", optionally followed by a double quote, at the very end "
    "of a line closes a block); the answer block runs on, and so at line 8: the history line of "
    "the card at line 1, \"To take something for a time.\", " + NotMarks;

class DeckToolCheck : public DeckFolderTest {};

TEST_F(DeckToolCheck, PrintsTheLineAndWhatToChangeForEachBrokenDeck)
{
    const std::string worked = readFile(dataFile("two_cards.txt"));
    const std::string fullWidth = readFile(dataFile("two_cards_full_width_stop.txt"));
    struct Case {
        const char* name;
        // A std::string rather than a C string, so that a deck can hold a NUL byte.
        std::string deck;
        Strings lines;  // what it prints, the summary last
        // 0 also stands for a deck with warnings only; a single error makes it 1.
        int exitCode;
    };
    const Case cases[] = {
        {"worked example", worked, {"deck.txt: no problems; 2 cards"}, 0},
        {"an answer ending with the full-width stop", fullWidth,
         {"deck.txt:4: error: this line ends with the full-width \"\u3002\", which closes no block; "
          "put \".\" there instead" + RunsOn,
          "deck.txt:9: " + NeverEnds, "deck.txt: 2 errors, 0 warnings; 1 card"},
         1},
        {"a space after the stop", replaced(fullWidth, "time\x81\x42", "time. "),
         {"deck.txt:4: error: this line has blanks after its sentence mark, so it closes no block; "
          "remove the blanks" + RunsOn,
          "deck.txt:9: " + NeverEnds, "deck.txt: 2 errors, 0 warnings; 1 card"},
         1},
        {"a blank line between cards", replaced(worked, "\r\n@borrow", "\r\n\r\n@borrow"),
         {"deck.txt:6: warning: this blank line is taken as the keyword line of a card, and the line "
          "after it as its question; remove the blank line if it stands between two cards",
          "deck.txt: 0 errors, 1 warning; 2 cards"},
         0},
        {"a history line that is no row of marks", replaced(worked, "\x81\x9b\x81\x7e\x81\x9b", "\x81\x9bx\x81\x9b"),
         {"deck.txt:5: error: the history line of the card at line 1, \"\u25cbx\u25cb\", " + NotMarks,
          "deck.txt: 1 error, 0 warnings; 2 cards"},
         1},
        {"a blank line after the last card", worked + "\r\n",
         {"deck.txt:10: " + NeverEnds, "deck.txt: 1 error, 0 warnings; 2 cards"}, 1},
        {"a closing line without its line ending", "lend\nlend me?\nTo give.",
         {"deck.txt:1: error: no complete card (the program says \"\u30ab\u30fc\u30c9\u304c\u3042\u308a\u307e"
          "\u305b\u3093\"); give the deck at least one whole card: a keyword line, a question block, an "
          "answer block and a history line",
          "deck.txt:3: error: the last line would close the answer block of the card at line 1, but the "
          "file ends without a line ending, so the card never ends and the program says \"data error\"; "
          "end the file with a line break",
          "deck.txt: 2 errors, 0 warnings; 0 cards"},
         1},
        {"an empty file", "",
         {"deck.txt:1: error: the file is empty: a deck holds cards, each a keyword line, a question, an "
          "answer and a history line",
          "deck.txt: 1 error, 0 warnings; 0 cards"},
         1},
        {"a NUL byte", std::string("lend\nlend me?\nTo give.\n\0\n", 24),
         {"deck.txt:4: error: this line holds a NUL byte, so the file is no text (the program refuses it "
          "with \"NUL \u3092\u542b\u3080\u30d5\u30a1\u30a4\u30eb\u306f\u8aad\u3081\u307e\u305b\u3093\"); "
          "remove the byte, or check that this is a deck at all",
          "deck.txt: 1 error, 0 warnings"},
         1},
        {"a question line longer than one read", "lend\nlend " + std::string(150, 'q') + "?\nTo give.\n\n",
         {"deck.txt:2: error: this line is 156 bytes long; the program reads at most 97 bytes of a line "
          "and its ending at a time, so piece 1 of 2, in the question block of the card at line 1, has "
          "no line ending (\"rnChecker error\"); break the line into lines of at most 97 bytes",
          "deck.txt: 1 error, 0 warnings; 1 card"},
         1},
        {"a keyword line longer than one read",
         "lend\nlend me?\nTo give.\n\n" + std::string(120, 'k') + "\nk?\nTo give.\n\n",
         {"deck.txt:5: warning: the keyword \"" + std::string(36, 'k') + "\"... does not occur in the "
          "question, so nothing will be highlighted",
          "deck.txt:5: warning: this line is 120 bytes long; the program reads it in pieces of 98 bytes: "
          "bytes 1-98 as the keyword line, bytes 99-120 as the question block; break it into lines of "
          "at most 97 bytes",
          "deck.txt: 0 errors, 2 warnings; 2 cards"},
         0},
        {"a keyword line without its card", worked + "extra",
         {"deck.txt:10: warning: the last line is a keyword line without its card, which the program "
          "does not study",
          "deck.txt: 0 errors, 1 warning; 2 cards"},
         0},
        {"too many reads", repeated("x\n", 520),
         {"deck.txt:500: error: the deck needs 521 reads and the program takes at most 499 (one per line "
          "of up to 97 bytes, one per further 98 bytes of a longer line, one at the end): 22 over, from "
          "this line on; the program refuses it with \"\u30d5\u30a1\u30a4\u30eb\u304c\u3067\u304b\u3059"
          "\u304e\u307e\u3059\"; split it into two decks",
          "deck.txt: 1 error, 0 warnings"},
         1},
        {"a keyword missing from its question and an empty one", "lend\nCould you borrow?\nA.\n\n@\nQ?\nA.\n\n",
         {"deck.txt:1: warning: the keyword \"lend\" does not occur in the question, so nothing will be "
          "highlighted",
          "deck.txt:5: warning: the keyword line holds no keyword, so nothing will be highlighted",
          "deck.txt: 0 errors, 2 warnings; 2 cards"},
         0},
        {"blocks that ran together", "lend\nlend\nb\nc\nd\ne?\nA.\n\n",
         {"deck.txt:2: warning: the question block of the card at line 1 runs over 5 lines, to line 6; "
          "has a line that was meant to close it no \".\", \"?\" or \"!\" at its very end?",
          "deck.txt: 0 errors, 1 warning; 1 card"},
         0},
        {"mixed line endings and a byte that is no CP932", "lend\r\nlend \x80?\nA.\r\n\x81\x9b\n",
         {"deck.txt:2: warning: the lines end in more than one way (2 with LF alone, 2 with CR LF; this "
          "is the first that ends unlike line 1); the program writes every line back with CR LF",
          "deck.txt:2: warning: byte 0x80 at byte 6 of the line is no Shift-JIS (CP932) character; it "
          "will show as something else",
          "deck.txt: 0 errors, 2 warnings; 1 card"},
         0},
        {"valid UTF-8 of two-byte characters only", "caf\xc3\xa9\ncaf\xc3\xa9?\nA.\n\n",
         {"deck.txt:1: warning: the file is valid UTF-8 but holds no character of three bytes or more "
          "(kana, kanji) and no byte-order mark, so the program reads it as Shift-JIS (CP932); to have it "
          "read as UTF-8, save it with a byte-order mark (\"UTF-8 with BOM\")",
          "deck.txt: 0 errors, 1 warning; 1 card"},
         0},
        {"the full-width stop in a UTF-8 deck: the lines of the file", 
         "lend\nlend?\nTo give\xe3\x80\x82\n\xe2\x97\x8b\nborrow\nborrow?\nTo take.\n\n",
         {"deck.txt:3: error: this line ends with the full-width \"\u3002\", which closes no block; put \".\" "
          "there instead (only an ASCII \".\", \"?\" or \"!\", optionally followed by a double quote, at the "
          "very end of a line closes a block); the answer block runs on, and so at line 7: the history line "
          "of the card at line 1, \"To take.\", " + NotMarks,
          "deck.txt:8: " + NeverEnds, "deck.txt: 2 errors, 0 warnings; 1 card"},
         1},
        {"a UTF-8 character that CP932 cannot hold", "\xe3\x81\x82\nq?\n\xf0\x9f\x98\x80.\n\n",
         {"deck.txt:3: error: this line holds \"\xf0\x9f\x98\x80\" (UTF-8 F0 9F 98 80), a character Shift-JIS "
          "(CP932) cannot hold, and the program refuses a UTF-8 deck it cannot hold whole; replace the character",
          "deck.txt: 1 error, 0 warnings"},
         1},
        {"no UTF-8 after the byte-order mark", "\xef\xbb\xbfk\nq?\nA \x82\xa0.\n\n",
         {"deck.txt:3: error: the file starts with the UTF-8 byte-order mark, but this line holds bytes that "
          "are no UTF-8 (82), and the program refuses the deck; save the file as UTF-8 again, or remove the "
          "mark if it is Shift-JIS",
          "deck.txt: 1 error, 0 warnings"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses the same name, because the expected lines begin with "deck.txt".
        writeFile("deck.txt", c.deck);
        ToolRun run = runDeckTool({"check", "deck.txt"});
        // Whole lists are compared, so an extra, missing or reordered message fails too. Problems
        // in a deck are results and go to standard output; standard error stays empty.
        EXPECT_EQ(linesOf(run.out), c.lines);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exitCode, c.exitCode);
    }
}

TEST_F(DeckToolCheck, ChecksEveryListedDeckAndLeavesThemAsTheyWere)
{
    const std::string worked = readFile(dataFile("two_cards.txt"));
    // Only a.txt and b.txt are to be picked up. The empty notes.TXT would add an error if it were
    // read, so its absence from the output shows that the ending is matched by case; folder.txt
    // shows that a folder is passed over in silence.
    writeFile("a.txt", worked);
    writeFile("b.txt", worked + "\r\n");
    writeFile("notes.TXT", "");
    ASSERT_EQ(mkdir("folder.txt", 0700), 0);
    // With no names given, the decks of the current folder are checked. --quiet leaves out the
    // detailed line for the blank line that ends b.txt and keeps one summary for each deck.
    ToolRun run = runDeckTool({"check", "--quiet"});
    EXPECT_EQ(run.out, "a.txt: no problems; 2 cards\nb.txt: 1 error, 0 warnings; 2 cards\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readFile("b.txt"), worked + "\r\n");
    EXPECT_EQ(folderNames(), (Strings{"a.txt", "b.txt", "folder.txt", "notes.TXT"}));
}

TEST_F(DeckToolCheck, AFileThatCannotBeReadGetsOneLineAndTheOthersAreStillChecked)
{
    // The closing line has no line ending, so this deck gives two errors: no complete card, and a
    // last card that never ends.
    writeFile("bad.txt", "lend\nlend?\nA.");
    ASSERT_EQ(mkdir("folder.txt", 0700), 0);
    ToolRun run = runDeckTool({"check", "missing.txt", "folder.txt", "bad.txt", "sub/"});
    // A folder named on the command line is an error, unlike one met while listing. The messages
    // keep the order of the arguments, and bad.txt has none here because its report goes to
    // standard output.
    EXPECT_EQ(run.err,
              "missing.txt: error: cannot be read: no such file\n"
              "folder.txt: error: cannot be read: is a folder, not a deck\n"
              "sub/: error: cannot be read: no such file\n");
    EXPECT_NE(run.out.find("bad.txt: 2 errors"), std::string::npos) << run.out;
    // bad.txt alone would give 1; a file that cannot be read raises the code for the whole run to
    // 2.
    EXPECT_EQ(run.exitCode, 2);
}

TEST_F(DeckToolCheck, TheCommandLineIsCheckedAndEachCommandHasItsHelp)
{
    struct Case {
        Strings args;
        int exitCode;
        const char* outStart;  // the beginning of what it prints, on standard output
        const char* errStart;  // ... and on standard error
    };
    // The test writes no files, so the last two cases, which name no deck, find none in the
    // folder. A wrong command line gives 2, the same code as an unreadable file, while a request
    // for help gives 0 and prints to standard output.
    const Case cases[] = {
        {{}, 2, "", "usage: zelvo-deck COMMAND"},
        {{"--help"}, 0, "usage: zelvo-deck COMMAND", ""},
        {{"check", "--help"}, 0, "usage: zelvo-deck check [--quiet]", ""},
        {{"help", "stats"}, 0, "usage: zelvo-deck stats [--csv]", ""},
        {{"convert", "--help"}, 0, "usage: zelvo-deck convert --to utf-8|cp932", ""},
        {{"lint"}, 2, "", "zelvo-deck: unknown command 'lint'"},
        {{"check", "--fast"}, 2, "", "zelvo-deck: unknown option '--fast'"},
        {{"convert", "--to", "latin1", "a.txt"}, 2, "", "zelvo-deck: convert needs --to utf-8 or --to cp932"},
        {{"convert", "--to"}, 2, "", "zelvo-deck: option '--to' needs a value"},
        {{"check"}, 2, "", "zelvo-deck: no deck (*.txt) in this folder; name the files to read\n"},
        {{"stats", "--csv"}, 2, "", "zelvo-deck: no deck (*.txt) in this folder"},  // and no header
    };
    for (const Case& c : cases) {
        // Only the first two arguments go into the trace, and the sizes are checked first because
        // the first case has no arguments at all.
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        ToolRun run = runDeckTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // rfind with position 0 can match only at the very start, so this tests for a prefix
        // without searching the rest of the text.
        EXPECT_EQ(run.out.rfind(c.outStart, 0), 0u) << run.out;
        // An empty prefix matches any text, so a case that expects nothing on standard output
        // needs this separate comparison. It is also what shows that stats --csv prints no header
        // when there is no deck.
        if (c.outStart[0] == '\0') {
            EXPECT_EQ(run.out, "");
        }
        EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << run.err;
    }
}

}  // namespace
