// The chooser's list on Windows: a LISTBOX child of the main window, in a font with Japanese
// glyphs. A click on an entry chooses it at once (LBN_SELCHANGE reaches the controller).
//
// Services of the seam implemented here:
//   [x] platformListCreate, ListDestroy, ListAdd, ListCount, ListGetSelection, ListSetSelection,
//       ListGetText: names go to the list as UTF-16 and come back as UTF-8; the list is
//       destroyed only once its own notification has returned
#include <windows.h>

#include "app/win32/win32_backend.h"
#include "app/win32/win32_state.h"
#include "app/win32/win32_text.h"
#include "platform/platform.h"

using win32app::win;
using win32app::windowUsable;

namespace {

const wchar_t ListFontFace[] = L"MS UI Gothic";

HFONT listFont()
{
    if (win.listFont == nullptr) {
        HDC screen = GetDC(nullptr);
        int height = -MulDiv(10, GetDeviceCaps(screen, LOGPIXELSY), 72);
        ReleaseDC(nullptr, screen);
        win.listFont = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                   SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, ListFontFace);
    }
    return win.listFont;
}

LRESULT sendToList(UINT message, WPARAM wParam, LPARAM lParam)
{
    return win.list != nullptr ? SendMessageW(win.list, message, wParam, lParam) : LB_ERR;
}

}  // namespace

bool win32app::routeDestroyList(HWND, WPARAM wParam, LPARAM)
{
    DestroyWindow(reinterpret_cast<HWND>(wParam));
    return true;
}

void platformListCreate(int x, int y, int w, int h)
{
    if (!windowUsable()) return;
    platformListDestroy();
    win.list = CreateWindowExW(0, L"LISTBOX", L"n", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY,
                               x, y, w, h, win.mainWindow,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(win32app::FileListId)),
                               win.instance, nullptr);
    if (win.list != nullptr) SendMessageW(win.list, WM_SETFONT, reinterpret_cast<WPARAM>(listFont()), FALSE);
}

// The list may be removed from inside its own notification (a click on an entry chooses the
// deck at once), so it is hidden now and destroyed once that notification has returned.
void platformListDestroy()
{
    HWND list = win.list;
    if (list == nullptr) return;
    win.list = nullptr;
    bool hadFocus = GetFocus() == list;
    if (GetCapture() == list) ReleaseCapture();
    ShowWindow(list, SW_HIDE);
    if (hadFocus && windowUsable()) SetFocus(win.mainWindow);  // keys reach the drill again
    if (windowUsable())
        PostMessageW(win.mainWindow, win32app::MessageDestroyList, reinterpret_cast<WPARAM>(list), 0);
}

void platformListAdd(const char* text)
{
    wchar_t wide[WideTextSize];
    widenUtf8(text, wide, WideTextSize);
    sendToList(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
}

int platformListCount() { return static_cast<int>(sendToList(LB_GETCOUNT, 0, 0)); }

int platformListGetSelection() { return static_cast<int>(sendToList(LB_GETCURSEL, 0, 0)); }

void platformListSetSelection(int index) { sendToList(LB_SETCURSEL, static_cast<WPARAM>(index), 0); }

void platformListGetText(int index, char* buffer, int capacity)
{
    if (capacity <= 0) return;
    buffer[0] = '\0';
    LRESULT length = sendToList(LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR || length >= WideTextSize) return;
    wchar_t wide[WideTextSize];
    if (sendToList(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(wide)) == LB_ERR) return;
    narrowToUtf8(wide, buffer, capacity);
}
