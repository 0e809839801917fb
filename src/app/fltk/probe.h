// The start-up and paint probe of zelvo-probe, the benchmark build of the program (probe.cpp).
// Only that build calls these; the program itself has no probe.
#pragma once

namespace fltkapp {

// Reads ZELVO_PAINT_PROBE; each function below does nothing while it is unset.
void probeStart();
// After every flush of the main window.
void probeAfterFlush();
// A clock reading for probeCardViewPainted, 0 while the probe is off.
long long probeClock();
void probeCardViewPainted(long long beganNs);

}  // namespace fltkapp
