// The sample decks that scripts/run.sh starts the program on: each loads without a message,
// every card is complete, and a save gives back the very bytes of the file, with CR LF endings
// (the one UTF-8 sample has LF endings).
#include "deck_fixture.h"

#include "deck/deck_utf8.h"

namespace {

std::string sample(const std::string& name) { return std::string(ZELVO_TEST_DATA) + "/../../samples/" + name; }

class Samples : public DeckFolderTest {};

TEST_F(Samples, LoadWithoutAMessageAndSaveUnchanged)
{
    settings.resultLength = 10;
    settings.markBytes = 20;
    struct Case { const char* name; int cards; DeckEncoding encoding; };
    for (const Case& c : {Case{"english-verbs.txt", 5, DeckCp932}, Case{"english-phrases.txt", 5, DeckCp932},
                          Case{"english-nouns.txt", 3, DeckUtf8}}) {
        SCOPED_TRACE(c.name);
        const std::string bytes = readFile(sample(c.name));
        ASSERT_FALSE(bytes.empty());
        writeFile(c.name, bytes);
        ASSERT_EQ(load(c.name), LoadDone);
        EXPECT_EQ(cardCount, c.cards);
        EXPECT_TRUE(boxTexts().empty());
        EXPECT_EQ(deckSource.file.encoding, c.encoding);
        drillState = Question;
        saveDeck();
        std::string crlf;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) crlf += '\r';
            crlf += bytes[i];
        }
        EXPECT_EQ(readFile(c.name), crlf);
        EXPECT_TRUE(boxTexts().empty());
    }
}

TEST_F(Samples, SourcesAreUtf8AndTheirCp932FormsAreCp932)
{
    // samples/utf8/ holds every sample in UTF-8 (make-samples.sh writes the CP932 ones from it).
    for (const char* name : {"english-verbs.txt", "english-phrases.txt", "english-nouns.txt"}) {
        SCOPED_TRACE(name);
        const std::string source = readFile(sample("utf8/") + name);
        ASSERT_FALSE(source.empty());
        EXPECT_EQ(detectDeckEncoding(source.data(), source.size()), DeckUtf8);
        const std::string shipped = readFile(sample(name));
        if (shipped != source) {
            EXPECT_EQ(detectDeckEncoding(shipped.data(), shipped.size()), DeckCp932);
        }
    }
}

}  // namespace
