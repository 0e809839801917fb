// Functions the Windows back-end's files share with each other (never with the core). Each
// route handles one message of the main window: true when it handled it (the window procedure
// then answers 0), false to leave it to the default handling.
#pragma once

#include <windows.h>

namespace win32app {

// win32_input.cpp: keys, buttons, the wheel and the idle timer, to the controller.
bool routeKey(HWND window, WPARAM wParam, LPARAM lParam);
bool routeLeft(HWND window, WPARAM wParam, LPARAM lParam);
bool routeRight(HWND window, WPARAM wParam, LPARAM lParam);
bool routeWheel(HWND window, WPARAM wParam, LPARAM lParam);
bool routeTimer(HWND window, WPARAM wParam, LPARAM lParam);

// win32_list.cpp: the chooser's list.
constexpr WORD FileListId = 2000;                // the list's control number
constexpr UINT MessageDestroyList = WM_APP + 1;  // a list hidden by the chooser, destroyed later
bool routeDestroyList(HWND window, WPARAM wParam, LPARAM lParam);

// win32_boxes.cpp: the About box (modal, owned by `owner`).
void runAboutBox(HWND owner);

}  // namespace win32app
