// The end of a session while the program runs: SIGTERM, SIGHUP and SIGINT (a logout, a shutdown,
// a kill, Ctrl+C) and the loss of the X display. Each keeps the lesson: the deck is saved as the
// destruction of the window saves it, and the program ends with code 0.
//
// A signal only writes a byte to a pipe that the event loop watches; no file work runs inside
// the handler. From then on every box returns at once as if confirmed (its text goes to
// standard error), the event in progress runs to its end, the main loop ends and the window's
// destruction saves. When the display is lost no loop can run any more: the save runs from the
// toolkit's fatal-error hook, which its X I/O error handler calls, and the program ends there.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <FL/Fl.H>

#include "app/fltk/fltk_backend.h"
#include "app/fltk/fltk_state.h"
#include "drill/controller.h"

using fltkapp::ui;

namespace {

volatile sig_atomic_t signalled = 0;
int wakePipe[2] = {-1, -1};

void onSignal(int)
{
    int saved = errno;
    signalled = 1;
    if (wakePipe[1] >= 0) {
        ssize_t ignored = write(wakePipe[1], "", 1);
        (void)ignored;
    }
    errno = saved;
}

void onWakePipe(FL_SOCKET fd, void*)
{
    char drained[64];
    while (read(fd, drained, sizeof drained) > 0) {
    }
    ui.shuttingDown = true;
}

// The display is gone: no box can show and no loop runs again, so the destruction's save runs
// here, its failures on standard error, and the program ends. Other fatal errors of the
// toolkit, before any window was shown, end the program as the toolkit would.
void onToolkitFatal(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::fputs("zelvo: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
    if (!ui.shownOnce) std::_Exit(1);
    ui.shuttingDown = true;
    ui.displayLost = true;
    if (!ui.closing) {
        ui.closing = true;
        onDestroy();
    }
    std::fflush(stderr);
    std::_Exit(0);
}

}  // namespace

namespace fltkapp {

void watchForShutdown()
{
    Fl::fatal = onToolkitFatal;
    // A lost display shows as a broken connection: its write must fail, not end the program.
    signal(SIGPIPE, SIG_IGN);
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    else Fl::add_fd(wakePipe[0], FL_READ, onWakePipe);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGHUP, SIGINT}) sigaction(number, &action, nullptr);
}

bool shuttingDown() { return ui.shuttingDown || signalled != 0; }

void reportInsteadOfBox(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "zelvo: %s: %s\n", caption.c_str(), text.c_str());
}

}  // namespace fltkapp
