// The scripted back-end's window, list, boxes, timer, generator and drawing. Private state is
// one struct; only the seam and scripted:: are exported.
//
// Services of the seam implemented here, and how they differ from a window's:
//   [x] message boxes: recorded, answered at once with OK (scripted::whileBoxOpen runs first)
//   [x] idle timer, repaint, close, quit, title: recorded; there is no loop, the test drives time
//   [x] the chooser's list: entries kept in memory; scripted::selectOnList is the user's choice
//   [x] generator: queued draws first (scripted::queueDraws), then the ordinary generator
//   [x] drawing: nothing is drawn; each run becomes a `run` line, in text rows and offsets
//       (the card view's margin taken off), measured with the fixed-pitch width model
//   [ ] deck files, deck lock, deck search, profile file, clock: app/posix
#include "app/scripted/scripted_platform.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "app/posix/profile_file.h"
#include "common/random.h"
#include "deck/deck_format.h"
#include "drill/controller.h"
#include "view/card_view.h"

namespace {

struct ScriptedState {
    bool windowAlive = true;
    bool listExists = false;
    std::vector<std::string> listEntries;
    int listSelection = -1;
    std::string title = "Zelvo";
    int timerPeriod = -1;
    bool quitPosted = false;
    int quitCode = 0;
    int clientWidth = 800;
    int clientHeight = 600;
    bool closeDuringBox = false;  // the user closes the window while the next box is open
    std::deque<uint32_t> draws;
    std::vector<std::string> effects;
    std::vector<scripted::Box> boxes;
    std::vector<scripted::DrawCall> drawCalls;
};

ScriptedState state;

void emit(const std::string& line)
{
    state.effects.push_back(line);
    if (scripted::effectSink) scripted::effectSink(line);
}

void echoProfileWrite(const char* section, const char* key, const char* value)
{
    emit(std::string("profile ") + section + " " + key + " " + scripted::quote(value));
}

// Every run a paint draws becomes one transcript line, in the card view's own terms: the text
// row (rows are fontSize apart) and the offset from the left margin.
void reportRun(const char* text, int left, int top, int fontSize, int weight, bool masked)
{
    const int row = fontSize > 0 ? (top - CardMargin) / fontSize : 0;
    emit("run row=" + std::to_string(row) + " x=" + std::to_string(left - CardMargin) +
         " weight=" + std::to_string(weight) + " masked=" + (masked ? "1" : "0") +
         " text=" + scripted::quote(text));
}

}  // namespace

namespace scripted {

std::function<void(const std::string&)> effectSink;
std::function<void(const Box&)> whileBoxOpen;

void reset()
{
    state = ScriptedState{};
    profileWriteObserver = echoProfileWrite;
}

std::vector<std::string>& effects() { return state.effects; }
std::vector<Box>& boxes() { return state.boxes; }
void queueDraws(const std::vector<uint32_t>& values)
{
    state.draws.insert(state.draws.end(), values.begin(), values.end());
}
size_t queuedDraws() { return state.draws.size(); }
std::vector<DrawCall>& drawCalls() { return state.drawCalls; }
void setClientSize(int width, int height)
{
    state.clientWidth = width;
    state.clientHeight = height;
}

void selectOnList(int index)
{
    if (!state.listExists || index < 0 || index >= static_cast<int>(state.listEntries.size()))
        return;
    state.listSelection = index;
    onListSelectionChange();
}

bool windowAlive() { return state.windowAlive; }
bool listExists() { return state.listExists; }
std::vector<std::string>& listEntries() { return state.listEntries; }
int listSelection() { return state.listSelection; }
const std::string& title() { return state.title; }
int timerPeriod() { return state.timerPeriod; }
bool quitPosted() { return state.quitPosted; }
int quitCode() { return state.quitCode; }

int modelWidth(const char* text, int fontSize)
{
    int width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (isLeadByte(*p) && p[1] != 0) {
            width += fontSize;
            ++p;
        } else {
            width += fontSize / 2;
        }
    }
    return width;
}

std::string quote(const std::string& bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace scripted

// ---- The seam ------------------------------------------------------------------------------

void platformMessageBox(BoxOwner owner, const char* text, const char* fileName, const char* caption)
{
    scripted::Box box{owner, caption != nullptr, caption ? caption : "",
                      std::string(text) + (fileName ? fileName : "")};
    state.boxes.push_back(box);
    emit(std::string("message owner=") + (owner == OwnerMain ? "main" : "none") +
         " caption=" + (caption ? scripted::quote(caption) : "-") +
         " text=" + scripted::quote(box.text));
    if (scripted::whileBoxOpen) scripted::whileBoxOpen(box);
    if (state.closeDuringBox) {
        state.closeDuringBox = false;
        scripted::closeByUser();
    }
}

void platformArmTimer(int periodMs)
{
    if (!state.windowAlive) return;
    state.timerPeriod = periodMs;
    emit("timer " + std::to_string(periodMs));
}

void platformRequestRepaint()
{
    if (state.windowAlive) emit("repaint");
}

namespace {

void destroyWindow()
{
    state.windowAlive = false;  // the list and the timer go with the window
    state.listExists = false;
    onDestroy();
}

}  // namespace

void scripted::closeByUser()
{
    if (state.windowAlive && onCloseRequest()) destroyWindow();
}

void scripted::closeDuringNextBox() { state.closeDuringBox = true; }

void platformRequestClose()
{
    if (!state.windowAlive) return;
    emit("close-request");
    destroyWindow();
}

void platformPostQuit(int exitCode)
{
    state.quitPosted = true;
    state.quitCode = exitCode;
    emit("quit " + std::to_string(exitCode));
}

void platformSetWindowTitle(const char* title)
{
    if (!state.windowAlive) return;
    state.title = title;
    emit("title " + scripted::quote(title));
}

void platformListCreate(int /*x*/, int /*y*/, int /*w*/, int /*h*/)
{
    if (!state.windowAlive) return;
    state.listExists = true;
    state.listEntries.clear();
    state.listSelection = -1;
    emit("list create");
}

void platformListDestroy()
{
    if (!state.listExists) return;
    state.listExists = false;
    state.listEntries.clear();
    state.listSelection = -1;
    emit("list destroy");
}

void platformListAdd(const char* text)
{
    if (!state.listExists) return;
    state.listEntries.push_back(text);
    emit("list add " + scripted::quote(text));
}

int platformListCount() { return state.listExists ? static_cast<int>(state.listEntries.size()) : -1; }

int platformListGetSelection() { return state.listExists ? state.listSelection : -1; }

void platformListSetSelection(int index)
{
    if (!state.listExists) return;
    state.listSelection = (index >= 0 && index < static_cast<int>(state.listEntries.size())) ? index : -1;
    emit("list select " + std::to_string(index));
}

void platformListGetText(int index, char* buffer, int capacity)
{
    if (capacity <= 0) return;
    buffer[0] = '\0';
    if (!state.listExists || index < 0 || index >= static_cast<int>(state.listEntries.size())) return;
    std::snprintf(buffer, static_cast<size_t>(capacity), "%s", state.listEntries[index].c_str());
}

void platformSeedRandom(uint32_t seed) { ordinarySeed(seed); }

uint32_t platformNextRandom()
{
    if (state.draws.empty()) return ordinaryNext();
    uint32_t value = state.draws.front();
    state.draws.pop_front();
    return value;
}

void platformBeginPaint() {}
void platformEndPaint() {}

void platformClientSize(int* width, int* height)
{
    *width = state.clientWidth;
    *height = state.clientHeight;
}

int platformDrawText(const char* text, int left, int top, int right, int bottom, int fontSize,
                     int weight, Color textColor, Color backColor)
{
    state.drawCalls.push_back({text, left, top, right, bottom, fontSize, weight, textColor, backColor});
    reportRun(text, left, top, fontSize, weight, false);
    return scripted::modelWidth(text, fontSize);
}

int platformDrawBar(const char* text, int left, int top, int right, int bottom, int fontSize,
                    int weight, Color color)
{
    state.drawCalls.push_back({text, left, top, right, bottom, fontSize, weight, color, color});
    reportRun(text, left, top, fontSize, weight, true);
    return scripted::modelWidth(text, fontSize);
}
