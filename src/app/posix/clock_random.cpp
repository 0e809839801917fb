// Calendar time for POSIX systems.
#include <ctime>

#include "platform/platform.h"

uint32_t platformTimeSeconds() { return static_cast<uint32_t>(std::time(nullptr)); }
