// Ends the session for one window, as a logout does: send_endsession.exe TITLE sends
// WM_QUERYENDSESSION and then WM_ENDSESSION with wParam TRUE to the top-level window titled
// TITLE, and exits 0 once both were handled (1: no such window).
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR title, int)
{
    HWND window = FindWindowW(nullptr, title);
    if (window == nullptr) return 1;
    SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    return 0;
}
