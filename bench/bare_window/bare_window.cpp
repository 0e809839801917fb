// The yardstick for the program's start-up and paint figures: a bare FLTK window that draws the
// very text runs of the benchmark's fourteen-line card (the same face at both weights, the same
// size, colours and opaque cells), its texts already in UTF-8 and their places measured once
// per size. It follows the program's keys: its first paint shows one line (where the program
// shows its chooser), the first key clears it, the second shows the question, Space the answer
// and any other key the question again.
// With ZELVO_PAINT_PROBE naming a report file it notes when its first paint is on the screen,
// repaints the answer as often as the program's probe does, writes the same figures and ends.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace {

constexpr int Repaints = 500;
constexpr int FontSize = 20, Margin = 5;
// The colours of the benchmark's settings file: text, window and cell background, highlight.
const Fl_Color TextColour = fl_rgb_color(255, 255, 255);
const Fl_Color BackColour = fl_rgb_color(128, 128, 128);
const Fl_Color HighlightColour = fl_rgb_color(255, 0, 0);
const Fl_Font Regular = FL_FREE_FONT, Heavy = FL_FREE_FONT + 1;

enum Stage { FirstPaint, Cleared, Question, Answer };

struct Run {
    int row;
    std::string text;
    bool keyword;  // heavy, in the highlight colour; a bar of it while the question is shown
    bool answer;   // drawn only with the answer
    int x = 0;     // from the widths of the runs before it on the row, in the regular face
};

std::vector<Run> cardRuns()
{
    std::vector<Run> runs;
    for (int row = 1; row <= 8; ++row) {
        runs.push_back({row, row < 8 ? "May I " : "and ", false, false});
        runs.push_back({row, "borrow", true, false});
        runs.push_back({row, row < 8 ? " your umbrella, line " + std::to_string(row) : " it again?", false, false});
    }
    for (int line = 9; line <= 14; ++line)
        runs.push_back({line + 1, "\xE5\x80\x9F\xE3\x82\x8A\xE3\x82\x8B answer line " + std::to_string(line), false, true});
    return runs;
}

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
    BareWindow() : Fl_Double_Window(800, 600, "bare"), runs(cardRuns()) {}
    Stage stage = FirstPaint;

    void draw() override
    {
        Fl_Double_Window::draw();
        if (stage == FirstPaint) {
            fl_font(Regular, FontSize);
            fl_color(TextColour);
            fl_draw(runs[0].text.c_str(), Margin, Margin + FontSize - fl_descent());
            return;
        }
        if (stage == Cleared) return;
        placeRuns();
        for (const Run& run : runs)
            if (!run.answer || stage == Answer) drawRun(run);
    }

    int handle(int event) override
    {
        if (event != FL_KEYBOARD && event != FL_SHORTCUT) return Fl_Double_Window::handle(event);
        switch (stage) {
        case FirstPaint: stage = Cleared; break;
        case Cleared: stage = Question; break;
        case Question: stage = Fl::event_key() == ' ' ? Answer : Question; break;
        case Answer: stage = Question; break;
        }
        redraw();
        return 1;
    }

    void flush() override;

private:
    std::vector<Run> runs;
    bool placed = false;

    void placeRuns()
    {
        if (placed) return;
        placed = true;
        fl_font(Regular, FontSize);
        int x = 0, row = 0;
        for (Run& run : runs) {
            if (run.row != row) x = 0, row = run.row;
            run.x = x;
            x += static_cast<int>(fl_width(run.text.c_str(), static_cast<int>(run.text.size())) + 0.5);
        }
    }

    void drawRun(const Run& run)
    {
        const bool bar = run.keyword && stage == Question;
        const int left = Margin + run.x, top = Margin + FontSize * run.row;
        const int length = static_cast<int>(run.text.size());
        fl_font(run.keyword ? Heavy : Regular, FontSize);
        fl_color(bar ? HighlightColour : BackColour);
        fl_rectf(left, top, static_cast<int>(fl_width(run.text.c_str(), length) + 0.5), FontSize);
        fl_color(run.keyword ? HighlightColour : TextColour);
        fl_draw(run.text.c_str(), length, left, top + FontSize - fl_descent());
    }
};

BareWindow* window = nullptr;

void repaintAndReport(void*)
{
    window->stage = Answer;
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
    // The face the program finds on this machine, named directly: a baseline looks nothing up.
    Fl::set_font(Regular, " IPAGothic");
    Fl::set_font(Heavy, "BIPAGothic");
    BareWindow bare;
    window = &bare;
    bare.end();
    bare.color(BackColour);
    bare.show();
    return Fl::run();
}
