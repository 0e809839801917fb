// The yardstick for the program's start-up figures: a bare FLTK window that paints one text.
// With ZELVO_PAINT_PROBE naming a report file it notes when its first paint is on the screen,
// repaints itself as often as the program's probe does, writes the same figures and ends.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace {

constexpr int Repaints = 500;

const char* reportPath = nullptr;
bool firstShown = false;
long long shownUnixNs = 0;  // the first paint on the screen, wall clock

long long steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class BareWindow : public Fl_Double_Window {
public:
    BareWindow() : Fl_Double_Window(800, 600, "bare") {}
    void draw() override
    {
        Fl_Double_Window::draw();
        fl_font(FL_COURIER, 20);
        fl_color(FL_WHITE);
        fl_draw("May I borrow your umbrella?", 5, 40);
    }
    void flush() override;
};

BareWindow* window = nullptr;

void repaintAndReport(void*)
{
    std::vector<long long> paints, flushes;
    for (int i = 0; i < Repaints; ++i) {
        const long long begin = steadyNs();
        window->redraw();
        Fl::flush();
        flushes.push_back(steadyNs() - begin);
        XSync(fl_display, False);
        paints.push_back(steadyNs() - begin);
    }
    std::sort(paints.begin(), paints.end());
    std::sort(flushes.begin(), flushes.end());
    if (std::FILE* report = std::fopen(reportPath, "w")) {
        std::fprintf(report, "shown-unix-ns %lld\npaints %zu\npaint-median-ns %lld\nflush-median-ns %lld\n",
                     shownUnixNs, paints.size(), paints[paints.size() / 2], flushes[flushes.size() / 2]);
        std::fclose(report);
    }
    window->hide();
}

void BareWindow::flush()
{
    Fl_Double_Window::flush();
    if (reportPath && !firstShown) {
        firstShown = true;
        XSync(fl_display, False);
        shownUnixNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
        Fl::add_timeout(0.0, repaintAndReport);
    }
}

}  // namespace

int main()
{
    reportPath = std::getenv("ZELVO_PAINT_PROBE");
    if (reportPath && !reportPath[0]) reportPath = nullptr;
    BareWindow bare;
    window = &bare;
    bare.end();
    bare.color(FL_GRAY);
    bare.show();
    return Fl::run();
}
