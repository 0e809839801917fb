// The shape of the generated CP932 <-> Unicode table (cp932_table.cpp, written by
// scripts/make-cp932-table.py). Only the deck encoding code reads it; everything else goes
// through deck/deck_encoding.h.
#pragma once

#include <cstdint>

constexpr int Cp932LeadCount = 60;      // lead bytes 0x81-0x9F and 0xE0-0xFC
constexpr int Cp932TrailFirst = 0x40;   // trail bytes 0x40-0xFC (0x7F never decodes)
constexpr int Cp932TrailSpan = 0xFD - Cp932TrailFirst;
constexpr uint16_t Cp932NoSingle = 0xFFFF;  // in cp932SingleTable: the byte is no character alone

struct Cp932Encoding {
    uint16_t unicode;  // a BMP character
    uint16_t code;     // its CP932 code: a byte, or lead << 8 | trail
};

// Unicode of each single byte; Cp932NoSingle for the lead bytes and the bytes that are nothing.
extern const uint16_t cp932SingleTable[256];
// Unicode of each lead/trail pair, the row by lead index, the column by trail - 0x40; 0 for none.
extern const uint16_t cp932DoubleTable[Cp932LeadCount][Cp932TrailSpan];
// Every character that encodes, sorted by Unicode; a character with two Unicode forms has both.
extern const int cp932EncodeCount;
extern const Cp932Encoding cp932EncodeTable[];
// The codes that a decode and an encode do not give back as themselves, sorted.
extern const int cp932NoRoundTripCount;
extern const uint16_t cp932NoRoundTrip[];
