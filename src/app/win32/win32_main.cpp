// The native Windows program: the entry point, the main window with its message routing, the
// About box, and the window-side services of the seam (message boxes, the idle timer, repaint
// and close requests, the chooser's list, the generator, and drawing the card view).
// Only WinMain and the seam are exported; everything else is file-local.
//
// Services of the seam implemented here:
//   [x] platformMessageBox: MessageBoxW, owned by the main window while it is usable
//   [x] platformArmTimer (timer 4000), RequestRepaint (the class brush of
//       settings.backgroundColor erases), RequestClose, PostQuit, SetWindowTitle
//   [x] the chooser's list (control 2000): a LISTBOX, destroyed only after its own notification
//   [x] platformSeedRandom, NextRandom: the ordinary generator
//   [x] platformBeginPaint, EndPaint, ClientSize, DrawText, DrawBar (text in its own colour)
//   [ ] file services, clock and generator: win32_files.cpp; the deck lock: win32_lock.cpp
#include <windows.h>

#include "app/win32/win32_state.h"
#include "app/win32/win32_text.h"
#include "common/random.h"
#include "common/shared.h"
#include "drill/controller.h"
#include "platform/platform.h"
#include "settings/settings_file.h"
#include "view/card_view.h"

#ifdef ZELVO_PAINT_CHECK_BUILD
#include "app/win32/paint_check.h"
#endif

namespace {

// Resource and command numbers the resource script shares.
constexpr UINT TitleString = 103;
constexpr UINT ClassNameString = 109;
constexpr UINT AboutDialog = 103;
constexpr UINT AcceleratorTable = 109;
constexpr UINT LargeIcon = 107;
constexpr UINT SmallIcon = 108;
constexpr WORD CommandAbout = 104;
constexpr WORD CommandClose = 105;

// The window's one timer and the chooser's one list, under the numbers the resources know.
constexpr UINT_PTR IdleTimerId = 4000;
constexpr WORD FileListId = 2000;

constexpr UINT MessageDestroyList = WM_APP + 1;  // a list hidden by the chooser, destroyed later
constexpr int WideTextSize = LineSlotSize + 1;   // a converted slot: at most one unit per byte
constexpr int BoxTextSize = 2048;

// The card font's face, "MS Gothic" in its Japanese name.
const wchar_t CardFontFace[] = L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
const wchar_t ListFontFace[] = L"MS UI Gothic";

Win32State win = {};

bool windowUsable() { return win.mainWindow != nullptr && !win.destroying; }

// ---- The About box ---------------------------------------------------------------------------

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// While the session ends nobody is there to close a box: what it would say goes to standard
// error, in UTF-8, when the program has one.
void reportOnStandardError(const wchar_t* caption, const wchar_t* text)
{
    HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    char line[BoxTextSize * 3 + ResourceTextSize * 6 + 16] = "zelvo: ";
    int length = 7;
    const wchar_t* parts[] = {caption, L": ", text, L"\n"};
    for (const wchar_t* part : parts) {
        int n = WideCharToMultiByte(CP_UTF8, 0, part, -1, line + length,
                                    static_cast<int>(sizeof line) - length, nullptr, nullptr);
        if (n > 0) length += n - 1;  // without its NUL
    }
    DWORD done = 0;
    WriteFile(out, line, static_cast<DWORD>(length), &done, nullptr);
}

// ---- Message routing -------------------------------------------------------------------------
// Each handler returns true when it handled the message (the window procedure then answers 0)
// and false to leave it to the default handling.

bool routeCreate(HWND, WPARAM, LPARAM)
{
    onCreate();
    return true;
}

bool routeDestroy(HWND, WPARAM, LPARAM)
{
    win.destroying = true;  // the close, the timer and the list are no longer requested
    if (win.sessionEnding) platformPostQuit(0);  // the session's end has saved already
    else onDestroy();
    return true;
}

// The session ends (a logout, a shutdown): the system may end the process at any moment once
// this returns, without destroying the window, so the lesson is saved here, as the destruction
// saves it, and a destruction that still comes does not save again.
bool routeEndSession(HWND, WPARAM wParam, LPARAM)
{
    if (wParam && !win.sessionEnding) {
        win.sessionEnding = true;
        onSessionEnd();
    }
    return true;
}

bool routePaint([[maybe_unused]] HWND window, WPARAM, LPARAM)
{
    paintCardView();
#ifdef ZELVO_PAINT_CHECK_BUILD
    notePaint(window);
#endif
    return true;
}

bool routeCommand(HWND window, WPARAM wParam, LPARAM)
{
    switch (LOWORD(wParam)) {
    case CommandAbout:
        DialogBoxParamW(win.instance, MAKEINTRESOURCEW(AboutDialog), window, aboutDialogProc, 0);
        return true;
    case CommandClose:
        if (onCloseRequest()) DestroyWindow(window);
        return true;
    case FileListId:
        if (HIWORD(wParam) == LBN_SELCHANGE) onListSelectionChange();
        return true;
    default:
        return false;
    }
}

// Keys, buttons and the wheel reach the drill with wParam as it comes: the virtual-key code,
// the button word, the wheel word. The click position is not used.
bool routeKey(HWND, WPARAM wParam, LPARAM)
{
    onKey(static_cast<uint32_t>(wParam));
    return true;
}

bool routeLeft(HWND, WPARAM wParam, LPARAM)
{
    onLeftClick(static_cast<uint32_t>(wParam));
    return true;
}

bool routeRight(HWND, WPARAM wParam, LPARAM)
{
    onRightClick(static_cast<uint32_t>(wParam));
    return true;
}

bool routeWheel(HWND, WPARAM wParam, LPARAM)
{
    onWheel(static_cast<uint32_t>(wParam));
    return true;
}

bool routeTimer(HWND, WPARAM, LPARAM)
{
    onTimerTick();
    return true;
}

// The user's close (the close box, Alt+F4): destroyed by the default handling unless the
// controller drops it. The program's own close request destroys the window directly.
bool routeClose(HWND, WPARAM, LPARAM) { return !onCloseRequest(); }

bool routeDestroyList(HWND, WPARAM wParam, LPARAM)
{
    DestroyWindow(reinterpret_cast<HWND>(wParam));
    return true;
}

#ifdef ZELVO_PAINT_CHECK_BUILD
bool routePaintCheck(HWND window, WPARAM, LPARAM)
{
    runPaintCheck(window);
    return true;
}
#endif

struct Route {
    UINT message;
    bool (*handle)(HWND window, WPARAM wParam, LPARAM lParam);
};

const Route routes[] = {
    {WM_CREATE, routeCreate},          {WM_DESTROY, routeDestroy},
    {WM_CLOSE, routeClose},
    {WM_PAINT, routePaint},            {WM_COMMAND, routeCommand},
    {WM_KEYDOWN, routeKey},            {WM_LBUTTONDOWN, routeLeft},
    {WM_RBUTTONDOWN, routeRight},      {WM_MOUSEWHEEL, routeWheel},
    {WM_TIMER, routeTimer},            {MessageDestroyList, routeDestroyList},
    {WM_ENDSESSION, routeEndSession},
#ifdef ZELVO_PAINT_CHECK_BUILD
    {MessagePaintCheck, routePaintCheck},
#endif
};

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The handle is needed by the seam while WM_CREATE runs, before CreateWindowExW returns.
    if (message == WM_NCCREATE) win.mainWindow = window;
    if (message == WM_NCDESTROY) {
        win.mainWindow = nullptr;
        win.list = nullptr;
    }
    for (const Route& route : routes)
        if (route.message == message) {
            if (route.handle(window, wParam, lParam)) return 0;
            break;
        }
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerMainWindowClass(HINSTANCE instance)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(LargeIcon));
    // The small icon at the system's small size, not the large one shrunk.
    windowClass.hIconSm = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(SmallIcon), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    // The settings are read before the class is registered; the brush lives for the whole run.
    windowClass.hbrBackground = CreateSolidBrush(static_cast<COLORREF>(settings.backgroundColor));
    windowClass.lpszClassName = win.className;
    RegisterClassExW(&windowClass);
}

int runMessageLoop(HACCEL accelerators)
{
    MSG message;
    for (;;) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return 0;
        if (!TranslateAcceleratorW(message.hwnd, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// ---- Helpers of the seam ---------------------------------------------------------------------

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

// ---- Entry point -----------------------------------------------------------------------------

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    loadSettings();
    LoadStringW(instance, TitleString, win.title, ResourceTextSize);
    LoadStringW(instance, ClassNameString, win.className, ResourceTextSize);
    registerMainWindowClass(instance);
    win.instance = instance;
#ifdef ZELVO_PAINT_CHECK_BUILD
    armPaintCheck();
#endif
    HWND window = CreateWindowExW(0, win.className, win.title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  0, CW_USEDEFAULT, 0, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 0;
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(AcceleratorTable));
    return runMessageLoop(accelerators);
}

// ---- Message boxes and the main window -------------------------------------------------------

void platformMessageBox(BoxOwner owner, const char* text, const char* fileName,
                        const char* caption)
{
    wchar_t wideText[BoxTextSize], wideCaption[ResourceTextSize * 2];
    int length = widenCp932(text, wideText, BoxTextSize);
    if (fileName != nullptr) widenUtf8(fileName, wideText + length, BoxTextSize - length);
    if (caption != nullptr) widenCp932(caption, wideCaption, ResourceTextSize * 2);
    if (win.sessionEnding) {
        reportOnStandardError(caption != nullptr ? wideCaption : L"\u30a8\u30e9\u30fc", wideText);
        return;
    }
    HWND ownerWindow = (owner == OwnerMain && windowUsable()) ? win.mainWindow : nullptr;
    MessageBoxW(ownerWindow, wideText, caption != nullptr ? wideCaption : nullptr, MB_OK);
}

void platformArmTimer(int periodMs)
{
    if (windowUsable()) SetTimer(win.mainWindow, IdleTimerId, static_cast<UINT>(periodMs), nullptr);
}

void platformRequestRepaint()
{
    if (windowUsable()) InvalidateRect(win.mainWindow, nullptr, TRUE);
}

void platformRequestClose()
{
    if (windowUsable()) DestroyWindow(win.mainWindow);
}

void platformPostQuit(int exitCode) { PostQuitMessage(exitCode); }

void platformSeedRandom(uint32_t seed) { ordinarySeed(seed); }

uint32_t platformNextRandom() { return ordinaryNext(); }

void platformSetWindowTitle(const char* title)
{
    wchar_t wide[WideTextSize];
    widenUtf8(title, wide, WideTextSize);
    if (windowUsable()) SetWindowTextW(win.mainWindow, wide);
}

// ---- The chooser's list control --------------------------------------------------------------

void platformListCreate(int x, int y, int w, int h)
{
    if (!windowUsable()) return;
    platformListDestroy();
    win.list = CreateWindowExW(0, L"LISTBOX", L"n", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY,
                               x, y, w, h, win.mainWindow,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(FileListId)), win.instance,
                               nullptr);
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
    if (windowUsable()) PostMessageW(win.mainWindow, MessageDestroyList, reinterpret_cast<WPARAM>(list), 0);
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

// ---- Card view drawing -----------------------------------------------------------------------

void platformBeginPaint()
{
    if (win.mainWindow != nullptr && win.paintDc == nullptr)
        win.paintDc = BeginPaint(win.mainWindow, &win.paint);
}

void platformEndPaint()
{
    if (win.paintDc == nullptr) return;
    EndPaint(win.mainWindow, &win.paint);
    win.paintDc = nullptr;
}

void platformClientSize(int* width, int* height)
{
    RECT client = {0, 0, 0, 0};
    if (win.mainWindow != nullptr) GetClientRect(win.mainWindow, &client);
    *width = client.right;
    *height = client.bottom;
}

int platformDrawText(const char* text, int left, int top, int right, int bottom, int fontSize,
                     int weight, Color textColor, Color backColor)
{
    HDC dc = win.paintDc;
    if (dc == nullptr) return 0;
    wchar_t wide[WideTextSize];
    int length = widenCp932(text, wide, WideTextSize);
    HFONT font = CreateFontW(fontSize, 0, 0, 0, weight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                             FIXED_PITCH | FF_MODERN, CardFontFace);
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkColor(dc, static_cast<COLORREF>(backColor));
    SetTextColor(dc, static_cast<COLORREF>(textColor));
    RECT box = {left, top, right, bottom};
    DrawTextW(dc, wide, -1, &box, DT_WORD_ELLIPSIS | DT_NOPREFIX);
    SIZE extent = {0, 0};
    GetTextExtentPoint32W(dc, wide, length, &extent);
    SelectObject(dc, previous);
    [[maybe_unused]] const bool released = font != nullptr && DeleteObject(font);
#ifdef ZELVO_PAINT_CHECK_BUILD
    noteTextRun(font != nullptr, released);
#endif
    return extent.cx;
}

int platformDrawBar(const char* text, int left, int top, int right, int bottom, int fontSize,
                    int weight, Color color)
{
    return platformDrawText(text, left, top, right, bottom, fontSize, weight, color, color);
}
