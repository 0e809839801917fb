// Input of the Windows program's main window. Keys, buttons and the wheel reach the drill with
// wParam as it comes: the virtual-key code, the button word, the wheel word (the click position
// is not used). Keys pressed with Alt arrive as WM_SYSKEYDOWN and are no drill input.
#include "app/win32/win32_backend.h"
#include "drill/controller.h"

namespace {

// The message's wParam, as it comes, to one event of the controller.
template <void (*event)(uint32_t)>
bool pass(WPARAM wParam)
{
    event(static_cast<uint32_t>(wParam));
    return true;
}

}  // namespace

namespace win32app {

bool routeKey(HWND, WPARAM wParam, LPARAM) { return pass<onKey>(wParam); }
bool routeLeft(HWND, WPARAM wParam, LPARAM) { return pass<onLeftClick>(wParam); }
bool routeRight(HWND, WPARAM wParam, LPARAM) { return pass<onRightClick>(wParam); }
bool routeWheel(HWND, WPARAM wParam, LPARAM) { return pass<onWheel>(wParam); }

bool routeTimer(HWND, WPARAM, LPARAM)
{
    onTimerTick();
    return true;
}

}  // namespace win32app
