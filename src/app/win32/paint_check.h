// The repeated-paint check of zelvo-probe.exe, the test build of the Windows program
// (paint_check.cpp): with ZELVO_PAINT_CHECK naming a file, the first paint of a card is followed
// by a thousand more, and the GDI object count before and after is written to that file with the
// fonts the card view made meanwhile and the mean time of one of those repaints. Only that build
// calls these; zelvo.exe has no check.
#pragma once

#include <windows.h>

// Posted by the first paint of a card; its handler runs the repeated paints (WM_APP + 1 is the
// main window's own).
constexpr UINT MessagePaintCheck = WM_APP + 2;

// Reads ZELVO_PAINT_CHECK; while it is unset the check never starts.
void armPaintCheck();
// After every paint of the main window.
void notePaint(HWND window);
// Handles MessagePaintCheck: the thousand paints and the report.
void runPaintCheck(HWND window);
// After every text run of the card view.
void noteTextRun();
// When the card view makes a font (once for each size and weight it draws in).
void noteFontMade();
