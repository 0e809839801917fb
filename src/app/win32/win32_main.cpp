// The native Windows program: the entry point, the main window with its message loop and its
// routing of messages to the controller, and the window's own services. The other jobs of the
// back-end live beside it: boxes and About (win32_boxes.cpp), the chooser's list
// (win32_list.cpp), drawing (win32_draw.cpp), input (win32_input.cpp), files, clock and
// generator (win32_files.cpp), the deck search (win32_search.cpp), the deck lock
// (win32_lock.cpp). Only WinMain and the seam are exported.
//
// Services of the seam implemented here:
//   [x] platformArmTimer (timer 4000), RequestRepaint (the class brush of
//       settings.backgroundColor erases), RequestClose (destroys the window at once),
//       PostQuit, SetWindowTitle
//   [x] platformSeedRandom, NextRandom: the ordinary generator
#include <windows.h>

#include "app/win32/win32_backend.h"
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

using namespace win32app;

Win32State win32app::win = {};

namespace {

// Resource and command numbers the resource script shares.
constexpr UINT TitleString = 103;
constexpr UINT ClassNameString = 109;
constexpr UINT AcceleratorTable = 109;
constexpr UINT LargeIcon = 107;
constexpr UINT SmallIcon = 108;
constexpr WORD CommandAbout = 104;
constexpr WORD CommandClose = 105;

constexpr UINT_PTR IdleTimerId = 4000;  // the window's one timer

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
        runAboutBox(window);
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

// The user's close (the close box, Alt+F4): destroyed by the default handling unless the
// controller drops it. The program's own close request destroys the window directly.
bool routeClose(HWND, WPARAM, LPARAM) { return !onCloseRequest(); }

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

// ---- The main window -------------------------------------------------------------------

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
