// One deck read through the core, as the program reads it when the learner chooses it in a
// fresh run: the same file layer, the same cut into cards, the ResultLength of the ini.ini
// beside it. What the load found is kept here, apart from the program-wide tables.
#pragma once

#include <string>
#include <vector>

#include "common/shared.h"

struct ReadDeck {
    enum Outcome {
        Loaded,       // the deck is in memory; `cards` may still be empty
        Unreadable,   // the file could not be opened or read (a folder, no such file, no right)
        NameTooLong,  // the program cannot hold the name (more than 99 bytes)
        HasNul,       // a NUL byte: the program refuses the deck
        TooBig,       // the deck needs more reads than the program has slots
    };
    Outcome outcome = Unreadable;
    std::vector<std::string> slots;  // one read each, as the program holds them
    std::vector<int> fileLines;      // the file's 1-based line of each slot
    std::vector<CardEntry> cards;
    int resultLength = 10;           // as the program resolves it for this deck
};

// Reads the deck at `path` (UTF-8, as given on the command line).
ReadDeck readDeck(const std::string& path);

// Whether the deck could not be read at all (rather than read and refused).
bool isUnreadable(const ReadDeck& deck);
// What stops the program from reading the deck, in plain words; for a deck that did not load.
std::string outcomeText(const ReadDeck& deck);

// The file line of each slot: a slot that ends with LF ends its line, the pieces of a longer
// line before it share that line.
std::vector<int> fileLinesOf(const std::vector<std::string>& slots);

// The text of a slot without its line ending.
std::string withoutEnding(const std::string& slot);
