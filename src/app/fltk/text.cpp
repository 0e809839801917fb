// Text at the platform edge: CP932 to UTF-8 through the program's own table, the card font from
// fontconfig, and the card view's measuring and drawing (opaque cells, a cut word ended with an
// ellipsis) in Xft fonts of the view's own, open at the one size in use.
//
// Services of the seam implemented here:
//   [x] platformBeginPaint, EndPaint: nothing to do (FLTK paints inside the window's draw())
//   [x] platformClientSize, DrawText, DrawBar: the bar is the text drawn in its own colour
#define FL_INTERNALS  // FLTK's x.H then declares fl_xftfont, the Xft font of the current font
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>
#include <fontconfig/fontconfig.h>

#include "app/fltk/fltk_backend.h"
#include "app/fltk/font_family.h"
#include "app/fltk/fltk_state.h"
#include "deck/deck_encoding.h"
#include "platform/platform.h"

using fltkapp::firstFamily;
using fltkapp::ui;

namespace {

const char Ellipsis[] = "...";
std::vector<XftCharSpec> heavyCells;  // the places of a heavy run's characters, kept between paints
constexpr uint32_t ReplacementCharacter = 0xFFFD;  // for a byte that starts no CP932 character

// FLTK keeps the pointer it is given: the name lives for the whole run.
char regularName[128];
const char ParkedName[] = " ";  // the name of the list's and boxes' slot while it is unused
constexpr Fl_Font UiSlots[2] = {FL_FREE_FONT, FL_FREE_FONT + 1};  // that face's two slots

// The card face: the one decks are written for where the system has it, else IPAGothic (drawn
// to its metrics), else any fixed-pitch Japanese face.
std::string cardFamily()
{
    for (const char* pattern : {"ＭＳ ゴシック", "MS Gothic", "IPAGothic", ":spacing=mono:lang=ja"}) {
        std::string family = firstFamily(pattern);
        if (!family.empty()) return family;
    }
    return "monospace";
}

// `text` up to its first line break, and where the next line starts (null when none does).
size_t lineLength(const char* text, const char** next)
{
    size_t n = std::strcspn(text, "\r\n");
    *next = nullptr;
    if (text[n] == '\r' && text[n + 1] == '\n') *next = text + n + 2;
    else if (text[n] != '\0') *next = text + n + 1;
    if (*next && **next == '\0') *next = nullptr;  // a trailing ending shows nothing
    return n;
}

// Appends a character of the Basic Multilingual Plane, the whole range CP932 decodes to.
void appendUtf8(std::string& out, uint32_t c)
{
    char bytes[4];
    out.append(bytes, encodeUtf8(c, bytes));
}

// The advance of `length` bytes of UTF-8 in `font`, in whole pixels.
int advanceOf(XftFont* font, const char* utf8, size_t length)
{
    XGlyphInfo extents{};
    XftTextExtentsUtf8(fl_display, font, reinterpret_cast<const FcChar8*>(utf8), static_cast<int>(length),
                       &extents);
    return extents.xOff;
}

// The byte length of the character at `at` (a stray byte counts alone).
size_t characterLength(const std::string& utf8, size_t at)
{
    int step = fl_utf8len1(utf8[at]);
    if (step < 1 || at + static_cast<size_t>(step) > utf8.size()) step = 1;
    return static_cast<size_t>(step);
}

// Length in bytes of the longest start of `utf8` that fits `room` pixels with the ellipsis.
size_t cutToFit(XftFont* regular, const std::string& utf8, int room)
{
    int used = advanceOf(regular, Ellipsis, sizeof Ellipsis - 1);
    size_t cut = 0;
    while (cut < utf8.size()) {
        const size_t step = characterLength(utf8, cut);
        used += advanceOf(regular, utf8.data() + cut, step);
        if (used > room) break;
        cut += step;
    }
    return cut;
}

// The colour as FLTK hands it to Xft for its own text.
XftColor xftColour(Color color)
{
    const unsigned char r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    XftColor xft{};
    xft.pixel = fl_xpixel(r, g, b);
    xft.color.red = static_cast<unsigned short>(r * 0x101);
    xft.color.green = static_cast<unsigned short>(g * 0x101);
    xft.color.blue = static_cast<unsigned short>(b * 0x101);
    xft.color.alpha = 0xFFFF;
    return xft;
}

// The card view's Xft drawing on the buffer FLTK is drawing into, clipped as FLTK's is; null
// when nothing is to be drawn.
XftDraw* viewDraw()
{
    Region clip = fl_clip_region();
    if (clip && XEmptyRegion(clip)) return nullptr;
    if (!ui.viewDraw) {
        ui.viewDraw = XftDrawCreate(fl_display, fl_window, fl_visual->visual, fl_colormap);
    } else if (ui.viewDrawable != fl_window) {
        XftDrawChange(ui.viewDraw, fl_window);
    }
    ui.viewDrawable = fl_window;
    if (ui.viewDraw) XftDrawSetClip(ui.viewDraw, clip);
    return ui.viewDraw;
}

// Draws one line opaque at left, top; `width` is its advance in the regular face. The heavy face
// is placed character by character on the regular cells: a synthesized bold advances wider, and
// the keyword must take exactly the cells that the layout gave it.
void drawLine(const std::string& utf8, int width, int left, int top, int right, int cellHeight,
              bool heavy, Color textColor, Color backColor)
{
    XftFont* regular = ui.viewRegular;
    XftFont* face = heavy ? ui.viewHeavy : regular;
    const int room = right - left;
    std::string cut;
    const std::string* shown = &utf8;
    if (width > room) {
        cut = utf8.substr(0, cutToFit(regular, utf8, room)) + Ellipsis;
        shown = &cut;
        width = advanceOf(regular, cut.data(), cut.size());
    }
    fl_color(fl_rgb_color(backColor & 0xFF, (backColor >> 8) & 0xFF, (backColor >> 16) & 0xFF));
    fl_rectf(left, top, width, cellHeight);
    XftDraw* draw = viewDraw();
    if (!draw) return;
    const XftColor colour = xftColour(textColor);
    const int baseline = top + cellHeight - face->descent;
    // The text as it stands: no "&" underlining and no "@" symbols. Text in the regular face goes
    // out in one call (it advances by the very cells it was measured in).
    const FcChar8* bytes = reinterpret_cast<const FcChar8*>(shown->data());
    if (!heavy) {
        XftDrawStringUtf8(draw, &colour, face, left, baseline, bytes, static_cast<int>(shown->size()));
        return;
    }
    // The heavy run goes out in one request too, each character placed on its regular cell.
    heavyCells.clear();
    int x = left;
    for (size_t at = 0; at < shown->size();) {
        const size_t step = characterLength(*shown, at);
        FcChar32 character = 0;
        if (x > SHRT_MAX || baseline > SHRT_MAX || baseline < SHRT_MIN) break;  // past any window
        if (FcUtf8ToUcs4(bytes + at, &character, static_cast<int>(step)) > 0)
            heavyCells.push_back({character, static_cast<short>(x), static_cast<short>(baseline)});
        x += advanceOf(regular, shown->data() + at, step);
        at += step;
    }
    if (!heavyCells.empty())
        XftDrawCharSpec(draw, &colour, face, heavyCells.data(), static_cast<int>(heavyCells.size()));
}

// One weight of the card face at `size` pixels, asked of Xft as FLTK asks for its own fonts.
XftFont* openFace(int weight, int size)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(regularName + 1));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, size);
    FcPatternAddString(pattern, XFT_ENCODING, reinterpret_cast<const FcChar8*>("iso10646-1"));
    FcResult result;
    FcPattern* match = XftFontMatch(fl_display, fl_screen, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    XftFont* font = XftFontOpenPattern(fl_display, match);  // owns `match` once open
    if (!font) FcPatternDestroy(match);
    return font;
}

// The card view's fonts at `size`. FLTK keeps a font of every size it has drawn until the end,
// a few hundred KiB each with this face, so the view opens its own and keeps only those of the
// size in use, however far the wheel turns. Returns whether both are open.
void closeViewFontsNow()
{
    if (ui.viewRegular) XftFontClose(fl_display, ui.viewRegular);
    if (ui.viewHeavy) XftFontClose(fl_display, ui.viewHeavy);
    ui.viewRegular = ui.viewHeavy = nullptr;
    ui.viewFontSize = 0;
}

bool openViewFonts(int size)
{
    if (size == ui.viewFontSize && ui.viewRegular && ui.viewHeavy) return true;
    fl_open_display();
    closeViewFontsNow();
    ui.viewRegular = openFace(FC_WEIGHT_MEDIUM, size);
    ui.viewHeavy = openFace(FC_WEIGHT_BOLD, size);
    ui.viewFontSize = size;
    return ui.viewRegular && ui.viewHeavy;
}

}  // namespace

namespace fltkapp {

std::string toUtf8(const char* cp932, size_t length)
{
    std::string out;
    for (size_t at = 0; at < length;) {
        const unsigned char byte = static_cast<unsigned char>(cp932[at]);
        int32_t unicode = cp932CodeToUnicode(byte);
        size_t used = 1;
        if (unicode < 0 && at + 1 < length) {
            unicode = cp932CodeToUnicode(byte << 8 | static_cast<unsigned char>(cp932[at + 1]));
            if (unicode >= 0) used = 2;
        }
        appendUtf8(out, unicode < 0 ? ReplacementCharacter : static_cast<uint32_t>(unicode));
        at += used;
    }
    return out;
}

void chooseFonts()
{
    if (ui.fontsChosen) return;
    ui.fontsChosen = true;
    std::string family = cardFamily();
    // FLTK's Xft names: the first character is the style, ' ' regular and 'B' bold.
    std::snprintf(regularName, sizeof regularName, " %s", family.c_str());
    Fl::set_font(ui.cardFont, regularName);
    // Xft keeps up to sixteen closed fonts for reuse, which a few wheel steps fill with the card
    // view's old sizes. It is told to keep none; its other defaults are passed back unchanged.
    fl_open_display();
    if (FcPattern* defaults = FcPatternCreate()) {
        XftDefaultSubstitute(fl_display, fl_screen, defaults);
        FcPatternDel(defaults, XFT_MAX_UNREF_FONTS);
        FcPatternAddInteger(defaults, XFT_MAX_UNREF_FONTS, 0);
        if (!XftDefaultSet(fl_display, defaults)) FcPatternDestroy(defaults);  // else Xft owns it
    }
}

void closeViewFonts()
{
    if (fl_display) closeViewFontsNow();
}

// FLTK never closes a font it has opened: a new name for a face only makes it forget the
// face's fonts. So the font is taken from FLTK while it is current, FLTK's record of it is
// dropped by parking the face's slot, the face moves to its other slot (where FLTK opens it
// afresh when it is next drawn), and the font is closed here.
void releaseUiFont(int size)
{
    if (!ui.fontsChosen || !fl_display) return;
    fl_font(ui.cardFont, size);
    XftFont* font = static_cast<XftFont*>(fl_xftfont);
    const Fl_Font next = ui.cardFont == UiSlots[0] ? UiSlots[1] : UiSlots[0];
    Fl::set_font(next, regularName);
    Fl::set_font(ui.cardFont, ParkedName);
    ui.cardFont = next;
    if (font) XftFontClose(fl_display, font);
}

}  // namespace fltkapp

// ---- The seam: card view drawing -----------------------------------------------------------

void platformBeginPaint() {}
void platformEndPaint() {}

void platformClientSize(int* width, int* height)
{
    *width = ui.window ? ui.window->w() : 0;
    *height = ui.window ? ui.window->h() : 0;
}

int platformDrawText(const char* text, int left, int top, int right, int bottom, int fontSize,
                     int weight, Color textColor, Color backColor)
{
    fltkapp::chooseFonts();
    if (!openViewFonts(fontSize)) return 0;
    // Both weights advance by the regular face's cells (fixed pitch, whatever the weight).
    const char* next = nullptr;
    std::string utf8 = fltkapp::toUtf8(text, lineLength(text, &next));
    const int width = advanceOf(ui.viewRegular, utf8.data(), utf8.size());
    if (!ui.painting || right <= left || bottom <= top) return width;

    fl_push_clip(left, top, right - left, bottom - top);
    int lineWidth = width;
    for (int lineTop = top;; lineTop += fontSize) {
        drawLine(utf8, lineWidth, left, lineTop, right, fontSize, weight >= 700, textColor, backColor);
        if (!next) break;
        const char* line = next;
        utf8 = fltkapp::toUtf8(line, lineLength(line, &next));
        lineWidth = advanceOf(ui.viewRegular, utf8.data(), utf8.size());
    }
    fl_pop_clip();
    return width;
}

int platformDrawBar(const char* text, int left, int top, int right, int bottom, int fontSize,
                    int weight, Color color)
{
    return platformDrawText(text, left, top, right, bottom, fontSize, weight, color, color);
}
