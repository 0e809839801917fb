// Private state of the Windows program: one record for the whole run, shared by the back-end's
// files (win32_main.cpp owns it) and by nothing else. Only the seam is exported to the core.
#pragma once

#include <windows.h>

#include "common/shared.h"

constexpr int ResourceTextSize = 100;          // the title and the class name, NUL included
constexpr int WideTextSize = LineSlotSize + 1;  // a converted slot: at most one unit per byte

struct Win32State {
    HINSTANCE instance;                     // kept for the list control and the About box
    HWND mainWindow;                        // null before WM_NCCREATE and after WM_NCDESTROY
    bool destroying;                        // WM_DESTROY has begun: no more window requests
    bool sessionEnding;                     // WM_ENDSESSION has saved: boxes go to stderr, and
                                            // the destruction does not save again
    HWND list;                              // the chooser's list, or null
    HFONT listFont;                         // a font with Japanese glyphs for the list, made once
    wchar_t title[ResourceTextSize];        // string 103
    wchar_t className[ResourceTextSize];    // string 109
    HDC paintDc;                            // the device context of the paint under way, or null
    PAINTSTRUCT paint;
};

namespace win32app {

extern Win32State win;

// The window exists and is not being destroyed: requests of the core may go to it.
inline bool windowUsable() { return win.mainWindow != nullptr && !win.destroying; }

}  // namespace win32app
