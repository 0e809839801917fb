// The chooser's list: a single-selection list on the main window. A click on an entry chooses
// it at once; while the list has the keyboard focus its own arrow keys do the same.
//
// Services of the seam implemented here:
//   [x] platformListCreate, ListDestroy, ListAdd, ListCount, ListGetSelection, ListSetSelection,
//       ListGetText: an Fl_Hold_Browser; entries are kept by the browser
#include <cstdio>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>

#include "app/fltk/fltk_backend.h"
#include "app/fltk/fltk_state.h"
#include "drill/controller.h"
#include "platform/platform.h"

using fltkapp::ui;

namespace {

constexpr int ListTextSize = 14;

class ChooserList : public Fl_Hold_Browser {
public:
    ChooserList(int x, int y, int w, int h) : Fl_Hold_Browser(x, y, w, h) {}
    int handle(int event) override
    {
        if (event != FL_PUSH) return Fl_Hold_Browser::handle(event);
        take_focus();
        void* item = Fl::event_button() == FL_LEFT_MOUSE ? find_item(Fl::event_y()) : nullptr;
        if (item) {
            select_only(item, 0);
            onListSelectionChange();  // may destroy the list: deletion is deferred
        }
        return 1;
    }
};

// The list's own keyboard moves: a selection the user made chooses that entry.
void onListChanged(Fl_Widget* widget, void*)
{
    if (static_cast<Fl_Hold_Browser*>(widget)->value() > 0) onListSelectionChange();
}

}  // namespace

void platformListCreate(int x, int y, int w, int h)
{
    if (!ui.window || ui.closing || ui.list) return;
    fltkapp::chooseFonts();
    fltkapp::closeViewFonts();  // no card is drawn while choosing: at most one face size is open
    ChooserList* list = new ChooserList(x, y, w, h);
    list->format_char(0);  // names are shown as they stand: no "@" formatting, no columns
    list->column_char(0);
    list->has_scrollbar(0);
    list->textfont(ui.cardFont);
    list->textsize(ListTextSize);
    list->when(FL_WHEN_CHANGED);
    list->callback(onListChanged);
    ui.window->add(list);
    ui.list = list;
    ui.window->redraw();
}

void platformListDestroy()
{
    if (!ui.list) return;
    Fl_Hold_Browser* list = ui.list;
    ui.list = nullptr;
    if (Fl::focus() == list && ui.window) Fl::focus(ui.window);
    list->hide();
    if (ui.window) {
        ui.window->remove(list);
        ui.window->redraw();
    }
    Fl::delete_widget(list);  // later: this may run inside the list's own event handler
    fltkapp::releaseUiFont(ListTextSize);  // nothing draws in it until the chooser is back
}

void platformListAdd(const char* text)
{
    if (ui.list) ui.list->add(text);
}

int platformListCount() { return ui.list ? ui.list->size() : -1; }

int platformListGetSelection() { return ui.list ? ui.list->value() - 1 : -1; }

void platformListSetSelection(int index)
{
    if (!ui.list) return;
    if (index < 0 || index >= ui.list->size()) {
        ui.list->deselect();
        return;
    }
    ui.list->select(index + 1);
    if (!ui.list->displayed(index + 1)) ui.list->bottomline(index + 1);
}

void platformListGetText(int index, char* buffer, int capacity)
{
    if (capacity <= 0) return;
    buffer[0] = '\0';
    if (!ui.list || index < 0 || index >= ui.list->size()) return;
    const char* text = ui.list->text(index + 1);
    std::snprintf(buffer, static_cast<size_t>(capacity), "%s", text ? text : "");
}
