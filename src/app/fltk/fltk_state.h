// The FLTK back-end's private state: one struct for the whole run, shared by the back-end's
// files and by nothing else. Only the seam is exported to the core.
#pragma once

#include <iconv.h>

#include <FL/Enumerations.H>

#include "common/shared.h"

class Fl_Double_Window;
class Fl_Hold_Browser;
class Fl_Window;
class Fl_RGB_Image;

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
    Fl_Font cardFont = FL_FREE_FONT;          // the card font at weight 400
    Fl_Font cardFontHeavy = FL_FREE_FONT + 1; // the same face at weight 900
    bool fontsChosen = false;
    iconv_t fromCp932 = reinterpret_cast<iconv_t>(-1);
    const Fl_RGB_Image* icons[IconCount] = {};  // the program icon, smallest first
};

extern FltkState ui;

}  // namespace fltkapp
