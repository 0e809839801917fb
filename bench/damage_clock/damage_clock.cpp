// Times a program's paints from outside it, the way the screen sees them: it starts the program,
// watches the X server's drawing with the Damage extension, presses keys with XTest and reports
// when the drawing it waits for reaches the screen. Every time is taken on one monotonic clock,
// from just before the process is started or the input is sent to the first damage the server
// reports for the awaited drawing.
//
//   damage_clock paint [options] -- PROGRAM [ARG...]
//     the first drawing after the map; two Enter presses sent at once; the first card (its
//     keyword's highlight in --card); then --reveals times: Space and the answer (anything but
//     the background in --answer), --exposes uncoverings of the window and their repaints,
//     Enter and the next question (the --answer region bare again). Prints
//     "shown-ms", "card-ms", "key-us" and "expose-us" lines (the last two with one value each).
//   damage_clock drill [options] -- PROGRAM [ARG...]
//     after the first card, --keys drill keys, Space and Z in turn, each sent once the repaint
//     of the one before is on the screen (or a second has passed); with --wheel each key is
//     followed by a wheel step that walks the font size between 1 and 99. Prints, after the keys
//     counted in --samples, "hwm-kib KEYS KIB" (the process's VmHWM) and "rss-peak-kib KEYS KIB"
//     (the largest resident size counted page by page after each repaint so far).
//
// Options: --card X,Y,W,H  --answer X,Y,W,H  --highlight RRGGBB  --background RRGGBB
//          --reveals N  --exposes N  --keys N  --samples N,N,...  --wheel FROM
//
// The server's own background fill at the map (damage within 1.5 ms of the map) is left out.
// An uncovering is timed to the first damage after the unmap: the server fills nothing there in
// a window without a background of its own, as FLTK's are (it reports no damage before it
// answers the next request); in a window with one, that fill would be counted.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr long long MapFillNs = 1500000;       // the server's fill right after a map
constexpr long long LoneFillNs = 1000000000;   // no drawing after it: that was no fill
constexpr long long PollSliceNs = 10000000;
constexpr long long WaitLimitNs = 20000000000; // a drawing that never comes
constexpr long long SettleNs = 20000000;       // quiet time after the cover is mapped
constexpr long long DrillStepLimitNs = 1000000000;
constexpr int SmallestWheelSize = 1, LargestWheelSize = 99;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Options {
    bool drill = false;
    Rect card{5, 25, 300, 20}, answer{5, 205, 300, 20};
    unsigned long highlight = 0xFF0000, background = 0x808080;
    int reveals = 5, exposes = 5, keys = 1000;
    std::vector<int> samples{30, 1000};
    int wheelFrom = 0;  // 0: no wheel
    char** program = nullptr;
};

struct Timed {
    XEvent event;
    long long at;
};

Display* display = nullptr;
int damageBase = 0;
Window target = 0;
pid_t child = 0;
std::deque<Timed> queue;

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "damage_clock: %s\n", what);
    if (child > 0) kill(child, SIGKILL);
    std::exit(1);
}

// Moves every event the server has sent into the queue, each with the time it was read.
void readEvents(long long deadline)
{
    if (XEventsQueued(display, QueuedAfterFlush) == 0) {
        long long left = deadline - nowNs();
        if (left <= 0) return;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left / 1000000) + 1);
    }
    const long long at = nowNs();
    for (int n = XEventsQueued(display, QueuedAfterReading); n > 0; --n) {
        Timed timed{{}, at};
        XNextEvent(display, &timed.event);
        queue.push_back(timed);
    }
}

bool childGone()
{
    int status = 0;
    return waitpid(child, &status, WNOHANG) == child;
}

// The time of the first damage for which `awaited` holds, or 0 at the deadline.
long long awaitDamage(long long deadline, const std::function<bool(long long)>& awaited)
{
    for (;;) {
        while (!queue.empty()) {
            Timed timed = queue.front();
            queue.pop_front();
            if (timed.event.type == damageBase + XDamageNotify && awaited(timed.at)) return timed.at;
        }
        if (nowNs() >= deadline) return 0;
        if (child > 0 && childGone()) fail("the program ended before the awaited drawing");
        readEvents(deadline);
    }
}

// Drops every event read so far: whatever the server reported before a reply was its own doing.
void dropQueued()
{
    XSync(display, False);
    queue.clear();
    for (int n = XEventsQueued(display, QueuedAlready); n > 0; --n) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

// A window that is gone (the program closed it) makes its image requests fail; the caller
// sees no image, and the lost child is reported where it is noticed.
int ignoreError(Display*, XErrorEvent*) { return 0; }

bool parseRect(const char* text, Rect* rect)
{
    return std::sscanf(text, "%d,%d,%d,%d", &rect->x, &rect->y, &rect->w, &rect->h) == 4;
}

// Does some pixel of `rect` in the target window equal (or, with `other`, differ from) `colour`?
bool shows(const Rect& rect, unsigned long colour, bool other)
{
    XImage* image = XGetImage(display, target, rect.x, rect.y, static_cast<unsigned>(rect.w),
                              static_cast<unsigned>(rect.h), AllPlanes, ZPixmap);
    if (!image) return false;
    bool found = false;
    for (int y = 0; y < rect.h && !found; ++y)
        for (int x = 0; x < rect.w && !found; ++x)
            found = ((XGetPixel(image, x, y) & 0xFFFFFF) == colour) != other;
    XDestroyImage(image);
    return found;
}

void pressKey(KeySym symbol)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
}

void turnWheel(bool towardUser)
{
    const unsigned button = towardUser ? 5 : 4;
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
}

// Starts the program and returns when its top-level window has been mapped, with the time the
// process was started.
long long startProgram(char** program, long long* mappedAt)
{
    const long long started = nowNs();
    child = fork();
    if (child < 0) fail("fork failed");
    if (child == 0) {
        execvp(program[0], program);
        _exit(127);
    }
    for (;;) {
        while (!queue.empty()) {
            Timed timed = queue.front();
            queue.pop_front();
            if (timed.event.type == MapNotify && !timed.event.xmap.override_redirect) {
                target = timed.event.xmap.window;
                *mappedAt = timed.at;
                return started;
            }
        }
        if (childGone()) fail("the program ended before it showed a window");
        if (nowNs() - started > WaitLimitNs) fail("no window was shown");
        readEvents(started + WaitLimitNs);
    }
}

// The time from start to the first drawing after the map, then from start to the first card.
void showFirstCard(const Options& options, long long* shownNs, long long* cardNs)
{
    long long mappedAt = 0;
    const long long started = startProgram(options.program, &mappedAt);
    // A damage this close to the map may be the server's fill; but when this clock was slow to
    // read the map, the program's own first drawing comes in the same read. So a damage that
    // was left out, with nothing after it for a second, was the program's.
    long long shown = 0, leftOut = 0;
    const auto afterFill = [&](long long at) {
        if (at - mappedAt > MapFillNs) return true;
        leftOut = at;
        return false;
    };
    while (!shown) {
        const long long now = nowNs();
        if (leftOut && now - leftOut > LoneFillNs) shown = leftOut;
        else if (now >= mappedAt + WaitLimitNs) fail("nothing was drawn after the map");
        else shown = awaitDamage(std::min(now + PollSliceNs, mappedAt + WaitLimitNs), afterFill);
    }
    XSetInputFocus(display, target, RevertToPointerRoot, CurrentTime);
    pressKey(XK_Return);
    pressKey(XK_Return);
    XFlush(display);
    const long long card = awaitDamage(nowNs() + WaitLimitNs, [&](long long) {
        return shows(options.card, options.highlight, false);
    });
    if (!card) fail("the first card was not drawn");
    *shownNs = shown - started;
    *cardNs = card - started;
}

// Covers part of the window, then uncovers it; the time from the unmap to the repaint.
long long exposeOnce(Window cover)
{
    XMapRaised(display, cover);
    XSync(display, False);
    const long long settle = nowNs() + SettleNs;
    while (nowNs() < settle) readEvents(settle);
    queue.clear();
    const long long sent = nowNs();
    XUnmapWindow(display, cover);
    XFlush(display);
    const long long repaint = awaitDamage(nowNs() + WaitLimitNs, [](long long) { return true; });
    if (!repaint) fail("an uncovered window was not repainted");
    return repaint - sent;
}

void printMedian(const char* name, std::vector<long long> values, double unit)
{
    std::sort(values.begin(), values.end());
    std::printf("%s", name);
    if (!values.empty()) std::printf(" %.1f", static_cast<double>(values[values.size() / 2]) / unit);
    std::printf("\n");
}

void runPaint(const Options& options)
{
    long long shownNs = 0, cardNs = 0;
    showFirstCard(options, &shownNs, &cardNs);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, target, &attributes);
    XSetWindowAttributes coverAttributes{};
    coverAttributes.override_redirect = True;
    coverAttributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), attributes.x + 40,
                                       attributes.y + 40, 300, 200, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &coverAttributes);
    std::vector<long long> keys, exposes;
    for (int i = 0; i < options.reveals; ++i) {
        const long long sent = nowNs();
        pressKey(XK_space);
        XFlush(display);
        const long long answer = awaitDamage(sent + WaitLimitNs, [&](long long) {
            return shows(options.answer, options.background, true);
        });
        if (!answer) fail("the answer was not drawn");
        keys.push_back(answer - sent);
        for (int e = 0; e < options.exposes; ++e) exposes.push_back(exposeOnce(cover));
        pressKey(XK_Return);
        XFlush(display);
        if (!awaitDamage(nowNs() + WaitLimitNs, [&](long long) {
                return !shows(options.answer, options.background, true) &&
                       shows(options.card, options.highlight, false);
            }))
            fail("the next question was not drawn");
    }
    std::printf("shown-ms %.2f\ncard-ms %.2f\n", shownNs / 1e6, cardNs / 1e6);
    printMedian("key-us", keys, 1e3);
    printMedian("expose-us", exposes, 1e3);
}

// The value in KiB of the line of /proc/CHILD/`file` that starts with `field`, or -1.
long long procKib(const char* file, const char* field)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(child), file);
    std::FILE* stream = std::fopen(path, "r");
    if (!stream) return -1;
    char line[256];
    long long kib = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, stream))
        if (std::strncmp(line, field, length) == 0 && std::sscanf(line + length, "%lld", &kib) == 1) break;
    std::fclose(stream);
    return kib;
}

// The kernel's high-water mark, which is no exact peak (it has read lower later).
long long peakResidentKib() { return procKib("status", "VmHWM:"); }
// The resident size counted page by page at this moment.
long long residentKib() { return procKib("smaps_rollup", "Rss:"); }

// Sends one input and waits for the repaint it causes (a state that draws nothing new still
// repaints; a second without any damage moves on).
void inputAndWait(const std::function<void()>& input)
{
    dropQueued();
    input();
    XFlush(display);
    awaitDamage(nowNs() + DrillStepLimitNs, [](long long) { return true; });
}

void runDrill(const Options& options)
{
    long long shownNs = 0, cardNs = 0;
    showFirstCard(options, &shownNs, &cardNs);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, target, &attributes);
    XTestFakeMotionEvent(display, DefaultScreen(display), attributes.x + attributes.width / 2,
                         attributes.y + attributes.height / 2, CurrentTime);
    int size = options.wheelFrom, step = 1;
    long long largest = residentKib();
    for (int key = 1; key <= options.keys; ++key) {
        inputAndWait([&] { pressKey(key % 2 ? XK_space : XK_z); });
        largest = std::max(largest, residentKib());
        if (options.wheelFrom > 0) {
            if (size + step > LargestWheelSize || size + step < SmallestWheelSize) step = -step;
            inputAndWait([&] { turnWheel(step > 0); });
            largest = std::max(largest, residentKib());
            size += step;
        }
        if (std::find(options.samples.begin(), options.samples.end(), key) != options.samples.end())
            std::printf("hwm-kib %d %lld\nrss-peak-kib %d %lld\n", key, peakResidentKib(), key, largest);
    }
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    if (argc < 2) fail("usage: damage_clock paint|drill [options] -- PROGRAM [ARG...]");
    options.drill = std::strcmp(argv[1], "drill") == 0;
    if (!options.drill && std::strcmp(argv[1], "paint") != 0) fail("the mode is paint or drill");
    int i = 2;
    for (; i + 1 < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        const char* name = argv[i];
        const char* value = argv[i + 1];
        bool good = true;
        if (!std::strcmp(name, "--card")) good = parseRect(value, &options.card);
        else if (!std::strcmp(name, "--answer")) good = parseRect(value, &options.answer);
        else if (!std::strcmp(name, "--highlight")) options.highlight = std::strtoul(value, nullptr, 16);
        else if (!std::strcmp(name, "--background")) options.background = std::strtoul(value, nullptr, 16);
        else if (!std::strcmp(name, "--reveals")) options.reveals = std::atoi(value);
        else if (!std::strcmp(name, "--exposes")) options.exposes = std::atoi(value);
        else if (!std::strcmp(name, "--keys")) options.keys = std::atoi(value);
        else if (!std::strcmp(name, "--wheel")) options.wheelFrom = std::atoi(value);
        else if (!std::strcmp(name, "--samples")) {
            options.samples.clear();
            for (const char* at = value; *at;) {
                options.samples.push_back(std::atoi(at));
                at = std::strchr(at, ',');
                if (!at) break;
                ++at;
            }
        } else good = false;
        if (!good) fail("unknown option or bad value");
    }
    if (i >= argc || std::strcmp(argv[i], "--") != 0 || i + 1 >= argc) fail("no program after --");
    options.program = argv + i + 1;
    return options;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    display = XOpenDisplay(nullptr);
    if (!display) fail("no display");
    XSetErrorHandler(ignoreError);
    int damageError = 0, major = 0, minor = 0, eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(display, &damageBase, &damageError))
        fail("the X server has no Damage extension");
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        fail("the X server has no XTest extension");
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    // Damage on the root window reports every drawing on the screen, so none is missed while
    // the program's window is still being found.
    XDamageCreate(display, root, XDamageReportRawRectangles);
    XSync(display, False);
    if (options.drill) runDrill(options);
    else runPaint(options);
    std::fflush(stdout);
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = target;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, target, False, NoEventMask, &close);
    XFlush(display);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
