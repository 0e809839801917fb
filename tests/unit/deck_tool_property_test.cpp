// Same code, same verdict: over many generated decks, valid and broken, zelvo-deck check finds
// an error exactly when the program, loading the deck in a fresh run, shows a box.
#include <cstdio>
#include <random>

#include "deck_fixture.h"
#include "deck_tool_run.h"
#include "deck/deck_encoding.h"
#include "drill/controller.h"

namespace {

// Pieces decks are made of: the usual lines and the mistakes learners make.
const char* const Keywords[] = {"lend", "@borrow", "", "take.", "k"};
const char* const GoesOn[] = {"Could you lend me", "\x82\xa0\x82\xa2", ""};
const char* const Closes[] = {"your pen?", "To give something for a time.", "It ends here!\"", "May I borrow it?"};
// Lines that look closed but are not: the block runs on into the next card.
const char* const LooksClosed[] = {"full width\x81\x42", "a space after. ", "two quotes.\"\"", "what\x81\x48"};
const char* const Histories[] = {"", "\x81\x9b\x81\x7e\x81\x9b", "\x81\xa2\x81\x99", "\x81\x9bx", "no marks"};

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    std::string deck()
    {
        std::string text;
        const int cards = chance(40) ? 0 : 1 + pick(5);
        for (int c = 0; c < cards; ++c) text += card();
        if (chance(8)) text += line(Keywords[pick(5)]);  // a keyword line without its card
        if (chance(40)) text += repeated("x\n", 495 + pick(10));  // near the size rule
        if (chance(25) && !text.empty()) text.pop_back();        // no final line ending
        if (chance(30)) text = withEndings(text, chance(20) ? "\r\r\n" : "\r\n");
        if (chance(60) && !text.empty()) text.insert(static_cast<size_t>(pick(static_cast<int>(text.size()))), 1, '\0');
        if (chance(4)) text = asUtf8(text);
        return text;
    }

private:
    int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    bool chance(int inOne) { return pick(inOne) == 0; }

    std::string line(const std::string& text)
    {
        if (chance(80)) return text + std::string(90 + pick(120), 'q') + "?\n";  // longer than one read
        return text + "\n";
    }

    std::string block()
    {
        std::string text;
        if (chance(2)) text += line(GoesOn[pick(3)]);
        if (chance(12)) text += line(LooksClosed[pick(4)]);
        return text + line(Closes[pick(4)]);
    }

    std::string card()
    {
        std::string text = line(Keywords[pick(5)]) + block() + block();
        // Mostly rows of marks; now and then a line that is none.
        if (!chance(10)) text += line(chance(40) ? std::string(60, 'o') : Histories[chance(12) ? 3 + pick(2) : pick(3)]);
        if (chance(25)) text += "\n";  // a blank line between cards
        return text;
    }

    static std::string repeated(const std::string& piece, int times)
    {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    }

    // The same deck in UTF-8, at times with its mark, now and then with a character CP932
    // cannot hold or with bytes that are no UTF-8 after the mark.
    std::string asUtf8(const std::string& cp932)
    {
        Cp932ToUtf8 conv;
        cp932ToUtf8Start(&conv, false);
        std::string out(cp932.size() * 3 + 3, '\0');
        size_t used = 0;
        out.resize(cp932ToUtf8(&conv, cp932.data(), cp932.size(), &used, &out[0], out.size()));
        if (conv.error.status != ConvertOk || cp932ToUtf8Finish(&conv) != ConvertOk) return cp932;
        if (chance(10)) out.insert(static_cast<size_t>(pick(static_cast<int>(out.size()) + 1)), "\xf0\x9f\x98\x80");
        if (chance(3)) out.insert(0, "\xef\xbb\xbf");
        if (chance(10) && out.size() > 3) out.insert(static_cast<size_t>(3 + pick(static_cast<int>(out.size()) - 2)), "\x82");
        return out;
    }

    static std::string withEndings(const std::string& text, const std::string& ending)
    {
        std::string out;
        for (char c : text) out += c == '\n' ? ending : std::string(1, c);
        return out;
    }

    std::mt19937 random_;
};

class DeckToolVerdict : public DeckFolderTest {
protected:
    // Loads `name` as the program does when the learner chooses it in a fresh run, and says
    // whether any box was shown (the controller's own box for a deck without a card included).
    static bool programShowsABox(const std::string& name)
    {
        resetProgramState();
        scripted::reset();
        LoadResult result = load(name);
        bool noCard = result == LoadDone && cardCount == 0;
        return noCard || !scripted::boxes().empty();
    }
};

TEST_F(DeckToolVerdict, CheckFindsAnErrorExactlyWhenTheProgramShowsABox)
{
    constexpr int Decks = 400;
    Generator generator(20261222);
    std::vector<std::string> names;
    for (int i = 0; i < Decks; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "d%03d.txt", i);
        writeFile(name, generator.deck());
        names.push_back(name);
    }
    std::vector<std::string> args{"check", "--quiet"};
    args.insert(args.end(), names.begin(), names.end());
    ToolRun run = runDeckTool(args);
    int broken = 0;
    for (const std::string& name : names) {
        const bool box = programShowsABox(name);
        broken += box ? 1 : 0;
        size_t at = run.out.find("\n" + name + ": ");
        if (name == names.front()) at = run.out.rfind(name + ": ", 0) == 0 ? 0 : std::string::npos;
        ASSERT_NE(at, std::string::npos) << name;
        std::string summary = run.out.substr(at, run.out.find('\n', at + 1) - at);
        const bool error = summary.find(" 0 errors") == std::string::npos &&
                           summary.find("no problems") == std::string::npos;
        EXPECT_EQ(error, box) << name << summary << "\n" << readFile(name);
    }
    // The generator must give both kinds in numbers, or the comparison says little.
    EXPECT_GT(broken, Decks / 5);
    EXPECT_LT(broken, Decks * 4 / 5);
}

}  // namespace
