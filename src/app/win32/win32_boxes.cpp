// The Windows program's boxes: the program's message boxes (MessageBoxW with one OK button) and
// the About box of the resources. Each runs the system's own modal loop; the idle timer keeps
// firing meanwhile, and the controller decides what to do with that.
//
// Services of the seam implemented here:
//   [x] platformMessageBox: owned by the main window while it is usable; once the session ends,
//       what a box would say goes to standard error instead (nobody is there to close it)
#include <windows.h>

#include "app/win32/win32_backend.h"
#include "app/win32/win32_state.h"
#include "app/win32/win32_text.h"
#include "platform/platform.h"

using win32app::win;

namespace {

constexpr UINT AboutDialog = 103;  // the About box of the resource script
constexpr int BoxTextSize = 2048;

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// The box's caption and text on standard error, in UTF-8, when the program has one.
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

}  // namespace

void win32app::runAboutBox(HWND owner)
{
    DialogBoxParamW(win.instance, MAKEINTRESOURCEW(AboutDialog), owner, aboutDialogProc, 0);
}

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
    HWND ownerWindow = (owner == OwnerMain && win32app::windowUsable()) ? win.mainWindow : nullptr;
    MessageBoxW(ownerWindow, wideText, caption != nullptr ? wideCaption : nullptr, MB_OK);
}
