// Text at the platform edge: CP932 to UTF-8 with iconv, the card font from fontconfig, and the
// card view's measuring and drawing (opaque cells, a cut word ended with an ellipsis).
#include <cerrno>
#include <cstring>
#include <string>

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

// Draws one line opaque at left, top; returns nothing, clipping is the caller's.
void drawLine(const std::string& utf8, int left, int top, int right, int cellHeight,
              Color textColor, Color backColor)
{
    const int room = right - left;
    std::string shown = utf8;
    if (fl_width(utf8.c_str(), static_cast<int>(utf8.size())) > room)
        shown = utf8.substr(0, cutToFit(utf8, room)) + Ellipsis;
    const int width = static_cast<int>(fl_width(shown.c_str(), static_cast<int>(shown.size())) + 0.5);
    fl_color(fl_rgb_color(backColor & 0xFF, (backColor >> 8) & 0xFF, (backColor >> 16) & 0xFF));
    fl_rectf(left, top, width, cellHeight);
    fl_color(fl_rgb_color(textColor & 0xFF, (textColor >> 8) & 0xFF, (textColor >> 16) & 0xFF));
    // The raw draw call: no "&" underlining and no "@" symbols, the text as it stands.
    fl_draw(shown.c_str(), static_cast<int>(shown.size()), left, top + cellHeight - fl_descent());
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
    fl_font(weight >= 700 ? ui.cardFontHeavy : ui.cardFont, fontSize);
    const char* next = nullptr;
    size_t first = lineLength(text, &next);
    std::string utf8 = fltkapp::toUtf8(text, first);
    const int width = static_cast<int>(fl_width(utf8.c_str(), static_cast<int>(utf8.size())) + 0.5);
    if (!ui.painting || right <= left || bottom <= top) return width;

    fl_push_clip(left, top, right - left, bottom - top);
    for (int lineTop = top;; lineTop += fontSize) {
        drawLine(utf8, left, lineTop, right, fontSize, textColor, backColor);
        if (!next) break;
        const char* line = next;
        utf8 = fltkapp::toUtf8(line, lineLength(line, &next));
    }
    fl_pop_clip();
    return width;
}
