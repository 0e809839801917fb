// One deck read through the core, as the program reads it when the learner chooses it in a
// fresh run: the same file layer, the same cut into cards, the ResultLength of the ini.ini
// beside it. What the load found is kept here, apart from the program-wide tables.
#pragma once

#include <string>
#include <vector>

#include "common/shared.h"
#include "deck/deck_parse.h"

struct ReadDeck {
    enum Outcome {
        Loaded,       // the deck is in memory; `cards` may still be empty
        Unreadable,   // the file could not be opened or read (a folder, no such file, no right)
        NameTooLong,  // the program cannot hold the name (more than 99 bytes)
        HasNul,       // a NUL byte: the program refuses the deck
        TooBig,       // the deck needs more reads than the program has slots
        NotInCp932,   // a UTF-8 deck holds a character CP932 cannot hold: the program refuses it
        BadUtf8,      // starts with the UTF-8 byte-order mark but is no valid UTF-8: refused
    };
    Outcome outcome = Unreadable;
    std::vector<std::string> slots;  // one read each, as the program holds them
    std::vector<int> fileLines;      // the file's 1-based line of each slot
    std::vector<CardEntry> cards;
    int resultLength = 10;           // as the program resolves it for this deck
    std::string raw;                 // the file's own bytes (at most RawBytesKept of them)
    bool rawCut = false;             // the file holds more bytes than `raw`
    int totalReads = 0;              // TooBig: the reads the whole file needs
    int firstRefusedLine = 0;        // TooBig: the file line of the first read beyond the table;
                                     // NotInCp932, BadUtf8: the file line of the refused character
    std::string whyUnreadable;       // Unreadable: what stood in the way
};

// More than any deck the program can load needs, so a huge file costs no memory.
constexpr size_t RawBytesKept = 4u << 20;

// Reads the deck at `path` (UTF-8, as given on the command line) as the program's load does;
// `parse` receives the notes of the parse.
ReadDeck readDeck(const std::string& path, DeckParse* parse);

// Whether the deck could not be read at all (rather than read and refused).
bool isUnreadable(const ReadDeck& deck);
// What stops the program from reading the deck, in plain words; for a deck that did not load.
std::string outcomeText(const ReadDeck& deck);

// The file line of each slot: a slot that ends with LF ends its line, the pieces of a longer
// line before it share that line.
std::vector<int> fileLinesOf(const std::vector<std::string>& slots);

// The text of a slot without its line ending.
std::string withoutEnding(const std::string& slot);
