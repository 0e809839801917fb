// The start-up and paint probe of zelvo-probe, for the benchmark script: with ZELVO_PAINT_PROBE
// naming a report file, the program notes when the chooser is on the screen, chooses and loads
// the highlighted deck by itself at once, notes when the first card is on the screen, reveals its
// answer, repaints the whole window a number of times, writes the figures and closes. Without
// the variable every function here returns at once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

#include "app/fltk/probe.h"
#include "app/fltk/fltk_state.h"
#include "drill/controller.h"
#include "platform/platform.h"

using fltkapp::ui;

namespace {

constexpr int Repaints = 500;
constexpr uint32_t KeyEnter = 13, KeySpace = 32;

enum Stage { Off, WaitChooser, WaitChosen, WaitQuestion, WaitAnswer, Scheduled, Repainting, Done };

struct Probe {
    Stage stage = Off;
    const char* reportPath = nullptr;
    long long chooserShownUnixNs = 0;   // the chooser on the screen, wall clock
    long long cardShownUnixNs = 0;      // the first card on the screen, wall clock
    std::vector<long long> paintNs;     // whole repaints: draw, copy to the screen, server done
    std::vector<long long> flushNs;     // the same without waiting for the server
    std::vector<long long> cardViewNs;  // the card view's part of each repaint
};
Probe probe;

long long steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long long unixNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long long median(std::vector<long long> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void press(void* key) { onKey(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key))); }

// Delivers a key from the event loop, as a real key press arrives.
void pressSoon(uint32_t key)
{
    Fl::add_timeout(0.0, press, reinterpret_cast<void*>(static_cast<uintptr_t>(key)));
}

void writeReport()
{
    std::FILE* report = std::fopen(probe.reportPath, "w");
    if (!report) return;
    std::fprintf(report, "chooser-shown-unix-ns %lld\nshown-unix-ns %lld\npaints %zu\n"
                         "paint-median-ns %lld\nflush-median-ns %lld\ncard-view-median-ns %lld\n",
                 probe.chooserShownUnixNs, probe.cardShownUnixNs, probe.paintNs.size(), median(probe.paintNs),
                 median(probe.flushNs), median(probe.cardViewNs));
    std::fclose(report);
}

void repaintAll(void*)
{
    probe.stage = Repainting;
    for (int i = 0; i < Repaints && ui.window; ++i) {
        const long long begin = steadyNs();
        ui.window->redraw();
        Fl::flush();
        probe.flushNs.push_back(steadyNs() - begin);
        XSync(fl_display, False);
        probe.paintNs.push_back(steadyNs() - begin);
    }
    probe.stage = Done;
    writeReport();
    platformRequestClose();
}

}  // namespace

namespace fltkapp {

void probeStart()
{
    probe.reportPath = std::getenv("ZELVO_PAINT_PROBE");
    if (probe.reportPath && probe.reportPath[0]) probe.stage = WaitChooser;
}

void probeCardViewPainted(long long beganNs)
{
    if (probe.stage == Repainting) probe.cardViewNs.push_back(steadyNs() - beganNs);
}

long long probeClock() { return probe.stage == Off ? 0 : steadyNs(); }

// After every flush of the main window: moves the probe on when the screen shows what it waits for.
void probeAfterFlush()
{
    switch (probe.stage) {
    case WaitChooser:
        if (drillState != ChoosingFile) return;
        XSync(fl_display, False);
        probe.chooserShownUnixNs = unixNs();
        probe.stage = WaitChosen;
        pressSoon(KeyEnter);
        return;
    case WaitChosen:
        if (drillState != FileChosen) return;
        probe.stage = WaitQuestion;
        pressSoon(KeyEnter);
        return;
    case WaitQuestion:
        if (drillState != Question) return;
        XSync(fl_display, False);
        probe.cardShownUnixNs = unixNs();
        probe.stage = WaitAnswer;
        pressSoon(KeySpace);
        return;
    case WaitAnswer:
        if (drillState != Answer) return;
        probe.stage = Scheduled;
        Fl::add_timeout(0.0, repaintAll);
        return;
    default: return;
    }
}

}  // namespace fltkapp
