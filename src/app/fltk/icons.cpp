// The program icon in the window's sizes, from the pixels embedded at build time.
#include <FL/Fl_RGB_Image.H>

#include "app/fltk/fltk_backend.h"
#include "app/fltk/fltk_state.h"
#include "zelvo_icons.h"

namespace fltkapp {

void loadIcons()
{
    const unsigned char* const data[IconCount] = {iconPixels16, iconPixels32, iconPixels48};
    const int sizes[IconCount] = {16, 32, 48};
    for (int i = 0; i < IconCount; ++i)
        ui.icons[i] = new Fl_RGB_Image(data[i], sizes[i], sizes[i], 4);  // kept for the whole run
}

}  // namespace fltkapp
