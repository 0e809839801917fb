// Private state of the Windows program: one record, owned by win32_main.cpp, alive for the run.
#pragma once

#include <windows.h>

constexpr int ResourceTextSize = 100;  // the title and the class name, NUL included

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
