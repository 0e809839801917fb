// The yardstick for the Windows program's paint figures under Wine: a bare Win32 window that
// draws the very text runs of the benchmark's fourteen-line card as zelvo.exe draws them (the
// same face at the same size and weights, the same colours, DrawTextW with an opaque cell and
// the same flags, each run's width taken with GetTextExtentPoint32W to place the next), its
// texts already in UTF-16 and its two fonts made once at start. It erases with its class brush
// and repaints the whole window on every key, as the program does. It follows the program's
// keys: its first paint shows one line (where the program shows its chooser), the first key
// clears it, the second shows the question, Space the answer and any other key the question
// again. With ZELVO_PAINT_CHECK naming a report file its first question is followed by a
// thousand repaints, and the mean time of one is written to that file, as zelvo-probe.exe's
// paint check does. Never shipped; built beside zelvo.exe for bench/paint_wine.sh.
#include <windows.h>

#include <cwchar>

namespace {

constexpr int FontSize = 20, Margin = 5;
constexpr int WeightNormal = 400, WeightKeyword = 900;
// The colours of the benchmark's settings file: text, window and cell background, highlight.
const COLORREF TextColour = RGB(255, 255, 255);
const COLORREF BackColour = RGB(128, 128, 128);
const COLORREF HighlightColour = RGB(255, 0, 0);
// The program's card face, by the name it asks for, so that the system picks the same font.
const wchar_t CardFontFace[] = L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";

enum Stage { FirstPaint, Cleared, Question, Answer };

struct Run {
    int row;
    wchar_t text[48];
    bool keyword;  // heavy, in the highlight colour; a bar of it while the question is shown
    bool answer;   // drawn only with the answer
};

// Every line's last run keeps the line's ending, as the program's runs do.
constexpr int RunCount = 8 * 3 + 6;
Run runs[RunCount];

void fillRuns()
{
    int n = 0;
    for (int row = 1; row <= 8; ++row) {
        Run& prefix = runs[n++];
        prefix = {row, {}, false, false};
        std::wcscpy(prefix.text, row < 8 ? L"May I " : L"and ");
        Run& keyword = runs[n++];
        keyword = {row, {}, true, false};
        std::wcscpy(keyword.text, L"borrow");
        Run& rest = runs[n++];
        rest = {row, {}, false, false};
        if (row < 8) std::swprintf(rest.text, 48, L" your umbrella, line %d\n", row);
        else std::wcscpy(rest.text, L" it again?\n");
    }
    for (int line = 9; line <= 14; ++line) {
        Run& answer = runs[n++];
        answer = {line + 1, {}, false, true};
        std::swprintf(answer.text, 48, L"\u501F\u308A\u308B answer line %d\n", line);
    }
}

Stage stage = FirstPaint;
HFONT regular = nullptr, heavy = nullptr;
constexpr UINT MessagePaintCheck = WM_APP + 2;
wchar_t reportPath[MAX_PATH];
bool checkWanted = false, checkStarted = false;

// The thousand repaints of the question and the report, as the program's paint check makes
// them.
void runPaintCheck(HWND window)
{
    constexpr int Paints = 1000;
    LARGE_INTEGER frequency, begin, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    for (int i = 0; i < Paints; ++i)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    QueryPerformanceCounter(&end);
    const long meanNs = static_cast<long>((end.QuadPart - begin.QuadPart) * 1000000000LL /
                                          frequency.QuadPart / Paints);
    char report[128];
    int length = wsprintfA(report, "paints %d\r\nrepaint-mean-ns %ld\r\n", Paints, meanNs);
    HANDLE file = CreateFileW(reportPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD done = 0;
    WriteFile(file, report, static_cast<DWORD>(length), &done, nullptr);
    CloseHandle(file);
}

HFONT makeFont(int weight)
{
    return CreateFontW(FontSize, 0, 0, 0, weight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                       FIXED_PITCH | FF_MODERN, CardFontFace);
}

// One run as the program draws it; returns its width.
int drawRun(HDC dc, const RECT& client, const wchar_t* text, int x, int row, HFONT font,
            COLORREF textColour, COLORREF backColour)
{
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkColor(dc, backColour);
    SetTextColor(dc, textColour);
    RECT box = {Margin + x, Margin + FontSize * row, client.right, client.bottom};
    DrawTextW(dc, text, -1, &box, DT_WORD_ELLIPSIS | DT_NOPREFIX);
    SIZE extent = {0, 0};
    GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &extent);
    SelectObject(dc, previous);
    return extent.cx;
}

void paint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    if (stage == FirstPaint) {
        drawRun(dc, client, runs[0].text, 0, 0, regular, TextColour, BackColour);
    } else if (stage != Cleared) {
        int x = 0, row = 0;
        for (const Run& run : runs) {
            if (run.answer && stage != Answer) continue;
            if (run.row != row) x = 0, row = run.row;
            const bool bar = run.keyword && stage == Question;
            const COLORREF text = run.keyword ? HighlightColour : TextColour;
            const COLORREF back = bar ? HighlightColour : BackColour;
            x += drawRun(dc, client, run.text, x, run.row, run.keyword ? heavy : regular, text, back);
        }
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        paint(window);
        if (checkWanted && !checkStarted && stage == Question) {
            checkStarted = true;
            PostMessageW(window, MessagePaintCheck, 0, 0);
        }
        return 0;
    case MessagePaintCheck:
        runPaintCheck(window);
        return 0;
    case WM_KEYDOWN:
        switch (stage) {
        case FirstPaint: stage = Cleared; break;
        case Cleared: stage = Question; break;
        case Question: stage = wParam == VK_SPACE ? Answer : Question; break;
        case Answer: stage = Question; break;
        }
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    fillRuns();
    const DWORD pathLength = GetEnvironmentVariableW(L"ZELVO_PAINT_CHECK", reportPath, MAX_PATH);
    checkWanted = pathLength > 0 && pathLength < MAX_PATH;
    regular = makeFont(WeightNormal);
    heavy = makeFont(WeightKeyword);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = CreateSolidBrush(BackColour);
    windowClass.lpszClassName = L"bare";
    if (!RegisterClassExW(&windowClass)) return 1;
    HWND window = CreateWindowExW(0, L"bare", L"bare", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                                  CW_USEDEFAULT, 0, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
