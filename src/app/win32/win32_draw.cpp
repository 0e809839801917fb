// Drawing the card view on Windows: text runs with DrawTextW inside the paint's BeginPaint and
// EndPaint, in the card font, converted from CP932 with code page 932 whatever the system's code
// page. The card font is made once for each size and weight the view asks for and kept for the
// whole run, so a paint makes no GDI object.
//
// Services of the seam implemented here:
//   [x] platformBeginPaint, EndPaint, ClientSize
//   [x] platformDrawText: DT_NOPREFIX, so "&" shows as it stands
//   [x] platformDrawBar: the text drawn in its own colour on its own colour
#include <windows.h>

#include "app/win32/win32_state.h"
#include "app/win32/win32_text.h"
#include "platform/platform.h"

#ifdef ZELVO_PAINT_CHECK_BUILD
#include "app/win32/paint_check.h"
#endif

using win32app::win;

namespace {

// The card font's face, "MS Gothic" in its Japanese name.
const wchar_t CardFontFace[] = L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
constexpr int FontSizes = 256;  // the settings allow font sizes up to 255

// The card font at each size, regular (400) and heavy (900); null until first asked for.
HFONT cardFonts[FontSizes][2];

HFONT cardFont(int fontSize, int weight)
{
    if (fontSize < 0 || fontSize >= FontSizes) return nullptr;
    HFONT& font = cardFonts[fontSize][weight >= FW_BOLD ? 1 : 0];
    if (font == nullptr) {
        font = CreateFontW(fontSize, 0, 0, 0, weight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                           FIXED_PITCH | FF_MODERN, CardFontFace);
#ifdef ZELVO_PAINT_CHECK_BUILD
        if (font != nullptr) noteFontMade();
#endif
    }
    return font;
}

}  // namespace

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
    HGDIOBJ previous = SelectObject(dc, cardFont(fontSize, weight));
    SetBkColor(dc, static_cast<COLORREF>(backColor));
    SetTextColor(dc, static_cast<COLORREF>(textColor));
    RECT box = {left, top, right, bottom};
    DrawTextW(dc, wide, -1, &box, DT_WORD_ELLIPSIS | DT_NOPREFIX);
    SIZE extent = {0, 0};
    GetTextExtentPoint32W(dc, wide, length, &extent);
    SelectObject(dc, previous);
#ifdef ZELVO_PAINT_CHECK_BUILD
    noteTextRun();
#endif
    return extent.cx;
}

int platformDrawBar(const char* text, int left, int top, int right, int bottom, int fontSize,
                    int weight, Color color)
{
    return platformDrawText(text, left, top, right, bottom, fontSize, weight, color, color);
}
