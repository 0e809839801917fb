// Modal boxes: the program's message boxes (one OK button) and the About box. Each runs its own
// loop; the idle timer keeps firing meanwhile, and the controller decides what to do with that.
//
// Services of the seam implemented here:
//   [x] platformMessageBox: a box of its own (FLTK's fl_message would take "&" and "@" as markup);
//       one owned by the main window is modal, one without an owner leaves the window open to
//       input, which the controller drops
#include <cstring>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "app/fltk/fltk_backend.h"
#include "app/fltk/fltk_state.h"
#include "platform/platform.h"

using fltkapp::ui;

namespace {

constexpr int TextSize = 14;
constexpr int Pad = 16;
constexpr int ButtonW = 80, ButtonH = 26;
const char DefaultCaption[] = "エラー";
const char AboutCaption[] = "バージョン情報 Zelvo";
const char AboutTitle[] = "Zelvo, Version 1.0";
const char AboutLine[] = "Cloze cards for learning words in context.";

// Plain text, drawn as it stands: labels would take "&" and "@" as markup.
class PlainText : public Fl_Box {
public:
    PlainText(int x, int y, int w, int h, std::string text)
        : Fl_Box(x, y, w, h), text_(std::move(text)) {}
    void draw() override
    {
        fl_font(fltkapp::ui.cardFont, TextSize);
        fl_color(FL_FOREGROUND_COLOR);
        fl_draw(text_.c_str(), x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_TOP, nullptr, 0);
    }

private:
    std::string text_;
};

void hideWindowOf(Fl_Widget* widget, void*)
{
    Fl_Window* window = widget->as_window() ? widget->as_window() : widget->window();
    window->hide();
}

// Places a box over the main window when it is shown, else in the middle of the screen.
void placeBox(Fl_Window& box)
{
    if (ui.window && ui.window->shown())
        box.position(ui.window->x() + (ui.window->w() - box.w()) / 2,
                     ui.window->y() + (ui.window->h() - box.h()) / 2);
    else
        box.position((Fl::w() - box.w()) / 2, (Fl::h() - box.h()) / 2);
}

// Shows `box` until the user closes it, or the session ends; false in the second case.
bool runUntilClosed(Fl_Window& box)
{
    if (fltkapp::shuttingDown()) return false;
    box.show();
    while (box.shown() && !fltkapp::shuttingDown()) Fl::wait();
    return !fltkapp::shuttingDown();
}

}  // namespace

namespace fltkapp {

void runMessageBox(bool ownedByMain, const std::string& caption, const std::string& text)
{
    if (shuttingDown()) {
        reportInsteadOfBox(caption, text);
        return;
    }
    chooseFonts();
    fl_font(ui.cardFont, TextSize);
    int textW = 0, textH = 0;
    fl_measure(text.c_str(), textW, textH, 0);
    if (textW < 200) textW = 200;
    const int w = textW + 2 * Pad, h = textH + 3 * Pad + ButtonH;
    Fl_Double_Window box(w, h);
    box.copy_label(caption.c_str());
    new PlainText(Pad, Pad, textW, textH, text);
    Fl_Return_Button* ok = new Fl_Return_Button((w - ButtonW) / 2, h - Pad - ButtonH, ButtonW, ButtonH, "OK");
    ok->callback(hideWindowOf);
    box.end();
    box.callback(hideWindowOf);  // the close button and Escape
    // A box with no owner leaves the main window open to input, as the controller expects.
    if (ownedByMain) box.set_modal();
    else box.set_non_modal();
    placeBox(box);
    if (!runUntilClosed(box)) reportInsteadOfBox(caption, text);
}

void runAboutBox()
{
    if (ui.about) return;
    Fl_Double_Window box(400, 110, AboutCaption);
    Fl_Box* icon = new Fl_Box(20, 20, 48, 48);
    if (ui.icons[IconCount - 1]) icon->image(const_cast<Fl_RGB_Image*>(ui.icons[IconCount - 1]));
    new PlainText(84, 22, 300, 20, AboutTitle);
    new PlainText(84, 44, 300, 20, AboutLine);
    Fl_Return_Button* ok = new Fl_Return_Button(400 - 16 - ButtonW, 110 - 12 - ButtonH, ButtonW, ButtonH, "OK");
    ok->callback(hideWindowOf);
    box.end();
    box.callback(hideWindowOf);
    box.set_modal();
    // At the top-left corner of the main window's client area.
    if (ui.window) box.position(ui.window->x(), ui.window->y());
    ui.about = &box;
    runUntilClosed(box);
    ui.about = nullptr;
}

}  // namespace fltkapp

// ---- The seam: message boxes ---------------------------------------------------------------

void platformMessageBox(BoxOwner owner, const char* text, const char* fileName, const char* caption)
{
    std::string body = fltkapp::toUtf8(text, std::strlen(text));
    if (fileName) body += fileName;  // already in file-name form
    std::string title = caption ? fltkapp::toUtf8(caption, std::strlen(caption)) : DefaultCaption;
    fltkapp::runMessageBox(owner == OwnerMain, title, body);
}
