// The sample decks that scripts/run.sh starts the program on: each loads without a message,
// every card is complete, and a save gives back the very bytes of the file.
#include "deck_fixture.h"

namespace {

std::string sample(const char* name) { return std::string(ZELVO_TEST_DATA) + "/../../samples/" + name; }

class Samples : public DeckFolderTest {};

TEST_F(Samples, LoadWithoutAMessageAndSaveUnchanged)
{
    settings.resultLength = 10;
    settings.markBytes = 20;
    struct Case { const char* name; int cards; };
    for (const Case& c : {Case{"english-verbs.txt", 5}, Case{"english-phrases.txt", 5},
                          Case{"english-nouns.txt", 3}}) {
        SCOPED_TRACE(c.name);
        const std::string bytes = readFile(sample(c.name));
        ASSERT_FALSE(bytes.empty());
        writeFile(c.name, bytes);
        ASSERT_EQ(load(c.name), LoadDone);
        EXPECT_EQ(cardCount, c.cards);
        EXPECT_TRUE(boxTexts().empty());
        drillState = Question;
        saveDeck();
        EXPECT_EQ(readFile(c.name), bytes);
        EXPECT_TRUE(boxTexts().empty());
    }
}

}  // namespace
