// The FLTK back-end's private state: one struct for the whole run, shared by the back-end's
// files and by nothing else. Only the seam is exported to the core.
#pragma once

#include <FL/Enumerations.H>

#include "common/shared.h"

class Fl_Double_Window;
class Fl_Hold_Browser;
class Fl_Window;
class Fl_RGB_Image;
struct _XftFont;
struct _XftDraw;

namespace fltkapp {

constexpr int IconCount = 3;  // 16, 32 and 48 pixels

struct FltkState {
    Fl_Double_Window* window = nullptr;  // the main window; null before creation and once destroyed
    bool closing = false;                // a close request is under way
    Fl_Hold_Browser* list = nullptr;     // the chooser's list while it exists
    Fl_Window* about = nullptr;          // the About box while it is open
    int timerPeriodMs = 0;               // period of the idle timer, 0 while unarmed
    bool quitPosted = false;             // the message loop is to end
    bool shownOnce = false;              // the main window has been shown on the display
    bool shuttingDown = false;           // the session ends: boxes go to standard error
    bool displayLost = false;            // the X display is gone: no call may reach it
    int exitCode = 0;
    bool painting = false;               // inside the main window's draw(): drawing is allowed
    Fl_Font cardFont = FL_FREE_FONT;     // the card face at weight 400, for the list and the boxes
                                         // (one of two slots, see releaseUiFont)
    _XftFont* viewRegular = nullptr;     // the card view's face at weight 400, at viewFontSize
    _XftFont* viewHeavy = nullptr;       // the same at weight 900
    int viewFontSize = 0;                // the size the view's fonts are open at, 0 before
    _XftDraw* viewDraw = nullptr;        // the view's Xft drawing, on viewDrawable
    unsigned long viewDrawable = 0;      // the buffer the window's last paint drew into
    bool fontsChosen = false;
    const Fl_RGB_Image* icons[IconCount] = {};  // the program icon, smallest first
};

extern FltkState ui;

}  // namespace fltkapp
