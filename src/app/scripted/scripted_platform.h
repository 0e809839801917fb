// The scripted back-end: the platform for tests and for zelvo-replay. It has no window; it
// records every effect as one line of text (the replay tool's transcript format), answers every
// message box at once with OK, serves random draws from a queue a test fills, and measures text
// with a fixed-pitch width model. Files, the deck search and the profile file are real (POSIX).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace scripted {

struct Box {
    BoxOwner owner;
    bool hasCaption;
    std::string caption;  // CP932
    std::string text;     // CP932 text followed by the file name, as the box shows it
};

struct DrawCall {
    std::string text;
    int left, top, right, bottom, fontSize, weight;
    Color textColor, backColor;
};

// Puts the back-end back to its start: a live window, no list, nothing recorded, no draws
// queued, client area 800 x 600, title "Zelvo".
void reset();

// Every effect so far, one transcript line each (see the README for the format).
std::vector<std::string>& effects();
// Called with every effect line as it is produced (the replay tool prints them).
extern std::function<void(const std::string&)> effectSink;

// Message boxes shown so far, in order.
std::vector<Box>& boxes();
// Runs while a box is open (before it is dismissed), so a test can deliver events meanwhile.
extern std::function<void(const Box&)> whileBoxOpen;

// Raw generator values served to the next draws; the ordinary generator serves after them.
void queueDraws(const std::vector<uint32_t>& values);
size_t queuedDraws();

// Draw calls of the paints so far.
std::vector<DrawCall>& drawCalls();
void setClientSize(int width, int height);

// The user selects list entry `index` on the list itself.
void selectOnList(int index);

// The user closes the main window (its close box): unless the controller drops it, it is
// destroyed like at a close request of the program, but no `close-request` effect is recorded,
// since the program asked for nothing.
void closeByUser();
// The user closes the main window while the next box of the program is open.
void closeDuringNextBox();

bool windowAlive();
bool listExists();
std::vector<std::string>& listEntries();
int listSelection();
const std::string& title();
int timerPeriod();   // last armed period, -1 when never armed
bool quitPosted();
int quitCode();

// The width model: fontSize / 2 per single-byte character, fontSize per double-byte one.
int modelWidth(const char* text, int fontSize);

// Quotes bytes for a transcript: \n \r \" \\ and \xNN for other bytes below 0x20.
std::string quote(const std::string& bytes);

}  // namespace scripted
