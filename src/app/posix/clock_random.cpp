// Calendar time for POSIX systems.
//
// Services of the seam implemented here:
//   [x] platformTimeSeconds (the generator is each back-end's own: the scripted one serves
//       queued draws first)
#include <ctime>

#include "platform/platform.h"

uint32_t platformTimeSeconds() { return static_cast<uint32_t>(std::time(nullptr)); }
