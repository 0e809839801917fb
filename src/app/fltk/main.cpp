// The Linux desktop program: the main window on FLTK, its event routing to the drill, the idle
// timer, the close request and the start order (settings, window with the chooser, show, loop).
//
// Services of the seam implemented here:
//   [x] platformArmTimer: an FLTK timeout of at least 10 ms, re-armed at every expiry
//   [x] platformRequestRepaint (the window erases with settings.backgroundColor, set when the
//       window is made), RequestClose, PostQuit, SetWindowTitle
//   [x] platformSeedRandom, NextRandom: the ordinary generator
//   [ ] the rest: boxes.cpp, list.cpp, text.cpp, and the file services of app/posix
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include "app/fltk/fltk_backend.h"
#include "app/fltk/fltk_state.h"
#include "common/random.h"
#include "common/shared.h"
#include "drill/controller.h"
#include "platform/platform.h"
#include "settings/settings_file.h"
#include "view/card_view.h"

#ifdef ZELVO_PROBE_BUILD
#include "app/fltk/probe.h"
#endif

using fltkapp::ui;

namespace {

constexpr int WindowW = 800, WindowH = 600;
constexpr int ShortestTimerMs = 10;  // the shortest period a window timer runs with
const char ProgramTitle[] = "Zelvo";

bool listHasFocus() { return ui.list && Fl::focus() == ui.list; }

// Alt belongs to the window manager (Alt+Tab, Alt+F4), as Alt keys are system keys on Windows:
// the Alt, Meta and AltGr keys themselves, every key pressed with Alt but without Ctrl, and F10
// are no drill input. Alt with "/" or "?" opens the About box. Ctrl+Alt with a key is input.
bool takeKey()
{
    const int key = Fl::event_key();
    if (fltkapp::isAltKeyPress()) return true;
    if (Fl::event_state(FL_ALT) && !Fl::event_state(FL_CTRL)) {
        const char* text = Fl::event_text();
        bool about = key == '/' || (text && (text[0] == '/' || text[0] == '?') && text[1] == '\0');
        if (about && !listHasFocus()) fltkapp::runAboutBox();
        return true;
    }
    if (key == FL_F + 10 || listHasFocus()) return true;
    onKey(fltkapp::virtualKeyOf(key));
    return true;
}

bool takePush()
{
    switch (Fl::event_button()) {
    case FL_LEFT_MOUSE: onLeftClick(fltkapp::buttonWordOf(1)); return true;
    case FL_RIGHT_MOUSE: onRightClick(fltkapp::buttonWordOf(2)); return true;
    default: return true;  // the middle and extra buttons are no drill input
    }
}

class MainWindow : public Fl_Double_Window {
public:
    MainWindow(int w, int h, const char* title) : Fl_Double_Window(w, h, title) {}

    int handle(int event) override
    {
        switch (event) {
        case FL_FOCUS: return 1;  // the window keeps the keys; the list takes them only when clicked
        case FL_KEYBOARD:
        case FL_SHORTCUT: return takeKey();
        case FL_PUSH:
            if (ui.list && Fl::event_inside(ui.list)) return Fl_Double_Window::handle(event);
            return takePush();
        case FL_MOUSEWHEEL:
            if (listHasFocus() || Fl::event_dy() == 0) return Fl_Double_Window::handle(event);
            onWheel(fltkapp::wheelWordOf(Fl::event_dy()));
            return 1;
        default: return Fl_Double_Window::handle(event);
        }
    }

    void draw() override
    {
        Fl_Double_Window::draw();  // the erased background and the list
        ui.painting = true;
#ifdef ZELVO_PROBE_BUILD
        const long long began = fltkapp::probeClock();
        paintCardView();
        fltkapp::probeCardViewPainted(began);
#else
        paintCardView();
#endif
        ui.painting = false;
    }

#ifdef ZELVO_PROBE_BUILD
    void flush() override
    {
        Fl_Double_Window::flush();
        fltkapp::probeAfterFlush();
    }
#endif
};

// The close box (and the window manager's close). FLTK also calls this for Escape, which is
// drill input here, never a close; whether a close goes ahead is the controller's to say.
void onWindowCallback(Fl_Widget*, void*)
{
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    if (onCloseRequest()) platformRequestClose();
}

void onIdleTimer(void*)
{
    Fl::repeat_timeout(ui.timerPeriodMs / 1000.0, onIdleTimer);
    onTimerTick();
}

Fl_Color flColor(Color color)
{
    return fl_rgb_color(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void createMainWindow()
{
    MainWindow* window = new MainWindow(WindowW, WindowH, ProgramTitle);
    window->end();
    window->color(flColor(settings.backgroundColor));  // read before the window is made
    window->callback(onWindowCallback);
    // Resizable through the size range alone: with no resizable child the chooser's list keeps
    // its place and size, and only the card view, drawn from the client size, follows the window.
    window->size_range(100, 100);
    window->resizable(nullptr);
    const Fl_RGB_Image* icons[fltkapp::IconCount];
    int count = 0;
    for (const Fl_RGB_Image* icon : ui.icons)
        if (icon) icons[count++] = icon;
    window->icons(icons, count);
    ui.window = window;
}

}  // namespace

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;  // no command-line options
#ifdef ZELVO_PROBE_BUILD
    fltkapp::probeStart();
#endif
    fltkapp::watchForShutdown();
    loadSettings();
    fltkapp::chooseFonts();
    fltkapp::loadIcons();
    createMainWindow();
    onCreate();  // enters the chooser; with no deck it shows its box and closes the window
    if (ui.window && !ui.closing && !fltkapp::shuttingDown()) {
        ui.window->show();
        ui.shownOnce = true;
        while (!ui.quitPosted && Fl::first_window() && !fltkapp::shuttingDown()) Fl::wait();
    }
    // A signal ended the loop: the window's destruction saves the lesson as a close would.
    platformRequestClose();
    return ui.exitCode;  // 0: the quit that onDestroy posts, or no window at all
}

// ---- The seam: main window -----------------------------------------------------------------

void platformArmTimer(int periodMs)
{
    if (!ui.window || ui.closing) return;
    ui.timerPeriodMs = periodMs < ShortestTimerMs ? ShortestTimerMs : periodMs;
    Fl::remove_timeout(onIdleTimer);
    Fl::add_timeout(ui.timerPeriodMs / 1000.0, onIdleTimer);
}

void platformRequestRepaint()
{
    if (ui.window && !ui.closing) ui.window->redraw();
}

void platformRequestClose()
{
    if (!ui.window || ui.closing) return;
    ui.closing = true;
    Fl::remove_timeout(onIdleTimer);
    if (ui.about) ui.about->hide();  // an owned box goes with its owner
    ui.window->hide();
    onDestroy();  // saves the deck and posts the quit
    ui.list = nullptr;  // deleted with its window
    Fl::delete_widget(ui.window);  // later: this may run inside the window's own handler
    ui.window = nullptr;
}

void platformPostQuit(int exitCode)
{
    ui.quitPosted = true;
    ui.exitCode = exitCode;
}

void platformSetWindowTitle(const char* title)
{
    if (ui.window && !ui.closing) ui.window->copy_label(title);
}

// ---- The seam: random generator -------------------------------------------------------------

void platformSeedRandom(uint32_t seed) { ordinarySeed(seed); }
uint32_t platformNextRandom() { return ordinaryNext(); }
