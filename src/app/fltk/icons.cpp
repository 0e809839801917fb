// The program icon in the window's sizes, decoded from the PNGs embedded at build time.
#include <FL/Fl_PNG_Image.H>

#include "app/fltk/fltk_backend.h"
#include "app/fltk/fltk_state.h"
#include "zelvo_icons.h"

namespace fltkapp {

void loadIcons()
{
    const unsigned char* const data[IconCount] = {iconPng16, iconPng32, iconPng48};
    const int sizes[IconCount] = {sizeof iconPng16, sizeof iconPng32, sizeof iconPng48};
    for (int i = 0; i < IconCount; ++i) {
        Fl_PNG_Image* image = new Fl_PNG_Image(nullptr, data[i], sizes[i]);
        if (image->fail()) {
            delete image;
            image = nullptr;
        }
        ui.icons[i] = image;  // kept for the whole run
    }
}

}  // namespace fltkapp
