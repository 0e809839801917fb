// The yardstick for the program's start-up figures: a bare FLTK window that paints one text.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

namespace {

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
};

}  // namespace

int main()
{
    BareWindow window;
    window.end();
    window.color(FL_GRAY);
    window.show();
    return Fl::run();
}
