// Text at the platform edge: CP932 to UTF-8 with iconv, the card font from fontconfig, and the
// card view's measuring and drawing (opaque cells, a cut word ended with an ellipsis).
//
// Services of the seam implemented here:
//   [x] platformBeginPaint, EndPaint: nothing to do (FLTK paints inside the window's draw())
//   [x] platformClientSize, DrawText, DrawBar: the bar is the text drawn in its own colour
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <fontconfig/fontconfig.h>

#include "app/fltk/fltk_backend.h"
#include "app/fltk/fltk_state.h"
#include "platform/platform.h"

using fltkapp::ui;

namespace {

const char Ellipsis[] = "...";
const char ReplacementCharacter[] = "\xEF\xBF\xBD";

// FLTK keeps the pointers it is given: the names live for the whole run.
char regularName[128];
char heavyName[128];

// The first family fontconfig lists for `pattern`, or an empty string.
std::string firstFamily(const char* pattern)
{
    std::string family;
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* found = query && fields ? FcFontList(nullptr, query, fields) : nullptr;
    FcChar8* name = nullptr;
    if (found && found->nfont > 0 &&
        FcPatternGetString(found->fonts[0], FC_FAMILY, 0, &name) == FcResultMatch)
        family = reinterpret_cast<const char*>(name);
    if (found) FcFontSetDestroy(found);
    if (fields) FcObjectSetDestroy(fields);
    if (query) FcPatternDestroy(query);
    return family;
}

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

// Length in bytes of the longest start of `utf8` that fits `room` pixels with the ellipsis.
size_t cutToFit(const std::string& utf8, int room)
{
    double used = fl_width(Ellipsis);
    size_t cut = 0;
    while (cut < utf8.size()) {
        int step = fl_utf8len1(utf8[cut]);
        if (step < 1 || cut + static_cast<size_t>(step) > utf8.size()) step = 1;
        used += fl_width(utf8.data() + cut, step);
        if (used > room) break;
        cut += static_cast<size_t>(step);
    }
    return cut;
}

// Byte offsets of the characters of `utf8` and their x in the regular face (the last entry is
// the end of the text).
void characterCells(const std::string& utf8, std::vector<size_t>& starts, std::vector<int>& xs)
{
    double x = 0;
    for (size_t at = 0; at < utf8.size();) {
        int step = fl_utf8len1(utf8[at]);
        if (step < 1 || at + static_cast<size_t>(step) > utf8.size()) step = 1;
        starts.push_back(at);
        xs.push_back(static_cast<int>(x + 0.5));
        x += fl_width(utf8.data() + at, step);
        at += static_cast<size_t>(step);
    }
    starts.push_back(utf8.size());
    xs.push_back(static_cast<int>(x + 0.5));
}

// Draws one line opaque at left, top, measured in the regular face (the current font). The heavy
// face is drawn character by character on the regular cells: a synthesized bold advances wider,
// and the keyword must take exactly the cells that the layout gave it.
void drawLine(const std::string& utf8, int left, int top, int right, int cellHeight, Fl_Font face,
              int fontSize, Color textColor, Color backColor)
{
    const int room = right - left;
    std::string shown = utf8;
    if (fl_width(utf8.c_str(), static_cast<int>(utf8.size())) > room)
        shown = utf8.substr(0, cutToFit(utf8, room)) + Ellipsis;
    fl_color(fl_rgb_color(backColor & 0xFF, (backColor >> 8) & 0xFF, (backColor >> 16) & 0xFF));
    const int length = static_cast<int>(shown.size());
    fl_rectf(left, top, static_cast<int>(fl_width(shown.c_str(), length) + 0.5), cellHeight);
    fl_font(face, fontSize);
    fl_color(fl_rgb_color(textColor & 0xFF, (textColor >> 8) & 0xFF, (textColor >> 16) & 0xFF));
    const int baseline = top + cellHeight - fl_descent();
    // The raw draw calls: no "&" underlining and no "@" symbols, the text as it stands. Text in the
    // regular face goes out in one call (it advances by the very cells it was measured in).
    if (face == ui.cardFont) {
        fl_draw(shown.data(), length, left, baseline);
        return;
    }
    std::vector<size_t> starts;
    std::vector<int> xs;
    fl_font(ui.cardFont, fontSize);
    characterCells(shown, starts, xs);
    fl_font(face, fontSize);
    for (size_t i = 0; i + 1 < starts.size(); ++i)
        fl_draw(shown.data() + starts[i], static_cast<int>(starts[i + 1] - starts[i]), left + xs[i],
                baseline);
    fl_font(ui.cardFont, fontSize);
}

}  // namespace

namespace fltkapp {

std::string toUtf8(const char* cp932, size_t length)
{
    if (ui.fromCp932 == reinterpret_cast<iconv_t>(-1)) ui.fromCp932 = iconv_open("UTF-8", "CP932");
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(cp932);
    while (length > 0) {
        char* put = buffer;
        size_t room = sizeof buffer;
        size_t done = ui.fromCp932 == reinterpret_cast<iconv_t>(-1)
                          ? static_cast<size_t>(-1)
                          : iconv(ui.fromCp932, &in, &length, &put, &room);
        out.append(buffer, static_cast<size_t>(put - buffer));
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            out += ReplacementCharacter;  // not a CP932 character, or a lead byte cut off
            ++in;
            --length;
        }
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
    std::snprintf(heavyName, sizeof heavyName, "B%s", family.c_str());
    Fl::set_font(ui.cardFont, regularName);
    Fl::set_font(ui.cardFontHeavy, heavyName);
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
    // Both weights advance by the regular face's cells (fixed pitch, whatever the weight).
    fl_font(ui.cardFont, fontSize);
    const Fl_Font face = weight >= 700 ? ui.cardFontHeavy : ui.cardFont;
    const char* next = nullptr;
    size_t first = lineLength(text, &next);
    std::string utf8 = fltkapp::toUtf8(text, first);
    const int width = static_cast<int>(fl_width(utf8.c_str(), static_cast<int>(utf8.size())) + 0.5);
    if (!ui.painting || right <= left || bottom <= top) return width;

    fl_push_clip(left, top, right - left, bottom - top);
    for (int lineTop = top;; lineTop += fontSize) {
        drawLine(utf8, left, lineTop, right, fontSize, face, fontSize, textColor, backColor);
        if (!next) break;
        const char* line = next;
        utf8 = fltkapp::toUtf8(line, lineLength(line, &next));
    }
    fl_pop_clip();
    return width;
}

int platformDrawBar(const char* text, int left, int top, int right, int bottom, int fontSize,
                    int weight, Color color)
{
    return platformDrawText(text, left, top, right, bottom, fontSize, weight, color, color);
}
