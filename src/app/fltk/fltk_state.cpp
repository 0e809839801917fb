// The one instance of the FLTK back-end's private state.
#include "app/fltk/fltk_state.h"

namespace fltkapp {
FltkState ui;
}
