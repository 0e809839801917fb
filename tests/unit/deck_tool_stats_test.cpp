// zelvo-deck stats on decks with known histories: the priority range of each card over every
// draw, the order weakest first, the summary counts, the 80-column layout and the CSV form.
#include <sys/stat.h>

#include "deck_fixture.h"
#include "deck_tool_run.h"

namespace {

// Builds small decks with card(), runs the stats command on them and compares the table or CSV it
// prints, in full or by single rows. Decks go in with CP932 marks, while the expected text uses
// the UTF-8 ones. The history fixes the lowest and highest priority of a card, so no random draw
// has to be controlled.
#define O "\x81\x9b"
#define X "\x81\x7e"
#define H "\x81\xa2"
#define S "\x81\x99"
#define UO "\xe2\x97\x8b"  // the same marks in UTF-8
#define UX "\xc3\x97"
#define UH "\xe2\x96\xb3"
#define US "\xe2\x98\x86"

std::string card(const std::string& keyword, const std::string& history)
{
    return keyword + "\nQ " + keyword + ".\nA.\n" + history + "\n";
}

class DeckToolStats : public DeckFolderTest {};

TEST_F(DeckToolStats, ShowsEachCardsPriorityRangeWeakestFirst)
{
    writeFile("deck.txt", card("none", "") + card("two wrong", X X) + card("one right", O) +
                              card("seven right", O O O O O O O) + card("right wrong", O X) +
                              card("wrong right right", X O O) +
                              card("three wrong seven right", X X X O O O O O O O) +
                              card("half", H) + card("star", S O));
    ToolRun run = runDeckTool({"stats", "deck.txt"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // Percentages are cut, not rounded: 19 of 28 is 67.8 and shows as 67. Half and star marks
    // count in the total of 28 but not as right. A half mark may be drawn as wrong or as right, so
    // alone it spans 0 to 100. Rows with equal ranges keep the deck order.
    EXPECT_EQ(run.out,
              "deck.txt: 9 cards, 1 never answered; marks " UO " 19 " UX " 7 " UH " 1 " US
              " 1; right 67% (19 of 28)\n"
              " low high right  keyword                  marks\n"
              "   0    0     -  none                     \n"
              "   0    0    0%  two wrong                " UX UX "\n"
              "   0  100    0%  half                     " UH "\n"
              "  50  100   50%  right wrong              " UO UX "\n"
              "  50  100   50%  star                     " US UO "\n"
              "  66  100   66%  wrong right right        " UX UO UO "\n"
              "  70  100   70%  three wrong seven right  " UX UX UX UO UO UO UO UO UO UO "\n"
              "  99  100  100%  one right                " UO "\n"
              " 100  100  100%  seven right              " UO UO UO UO UO UO UO "\n");
}

TEST_F(DeckToolStats, TakesTheHistoryLengthFromTheSettingsBesideTheDeck)
{
    ASSERT_EQ(mkdir("sub", 0700), 0);
    writeFile("sub/ini.ini", "[PrivateProfile]\nResultLength=3\n");
    writeFile("sub/deck.txt", card("late right", X X X O O O O O O O));
    // A decoy in the current folder: with its length of 10 the same card would have a low end of
    // 70, as in the test above.
    writeFile("ini.ini", "[PrivateProfile]\nResultLength=10\n");
    ToolRun run = runDeckTool({"stats", "sub/deck.txt"});
    EXPECT_EQ(run.exitCode, 0);
    // Only the three oldest marks count, all wrong; every mark of the line shows in the share.
    EXPECT_NE(run.out.find("\n   0    0   70%  late right  "), std::string::npos) << run.out;
    EXPECT_EQ(readFile("sub/ini.ini"), "[PrivateProfile]\nResultLength=3\n");  // read, never written
}

TEST_F(DeckToolStats, CutsAWideKeywordBetweenCharactersSoTheMarksStartBeforeColumn80)
{
    std::string wide;
    for (int i = 0; i < 25; ++i) wide += "\x82\xa0";  // あ, two columns each
    writeFile("deck.txt", card(wide, O) + card("short", ""));
    ToolRun run = runDeckTool({"stats", "deck.txt"});
    std::string cut;
    for (int i = 0; i < 19; ++i) cut += "\xe3\x81\x82";
    // 19 characters (38 columns) and ">" fill 39 of the 40 columns the keyword may take.
    EXPECT_NE(run.out.find("  99  100  100%  " + cut + ">   " UO "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("   0    0     -  short" + std::string(35, ' ') + "  \n"), std::string::npos);
}

TEST_F(DeckToolStats, WritesCsvInUtf8WithAByteOrderMark)
{
    // The comma and the quotes force a quoted field with its inner quotes doubled. The range of 50
    // to 100 puts this card after the unanswered one, whose right share stays empty because it has
    // no marks to divide by.
    writeFile("deck.txt", card("a, \"b\"", O X) + card("\x82\xa0", ""));
    ToolRun run = runDeckTool({"stats", "--csv", "deck.txt"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "\xef\xbb\xbf"
              "file,line,keyword,marks,right,wrong,half,star,right share,lowest priority,highest priority\n"
              "deck.txt,5,\xe3\x81\x82,,0,0,0,0,,0,0\n"
              "deck.txt,1,\"a, \"\"b\"\"\"," UO UX ",1,1,0,0,50,50,100\n");
}

TEST_F(DeckToolStats, ReportsDecksItCannotShow)
{
    // The length 1 is needed: built from the literal alone, the string would end at the NUL and be
    // empty.
    writeFile("nul.txt", card("a", "") + std::string("\0", 1));
    writeFile("good.txt", card("a", O));
    ToolRun run = runDeckTool({"stats", "missing.txt", "nul.txt", "good.txt"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err,
              "missing.txt: error: cannot be read: no such file\n"
              "nul.txt: error: holds a NUL byte, so it is no text file: the program refuses it\n");
    // Position 0 means that the failed decks left nothing on standard output, and the good one is
    // still shown after them.
    EXPECT_EQ(run.out.rfind("good.txt: 1 card,", 0), 0u) << run.out;
}

}  // namespace
