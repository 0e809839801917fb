// The repeated-paint check of zelvo-probe.exe (see paint_check.h).
#include "app/win32/paint_check.h"

#include "common/shared.h"

namespace {

struct PaintCounts {
    DWORD gdiObjects;
    long paints, fontsCreated, runs;
    LONGLONG ticks;  // the performance counter when the count was taken
};

struct PaintCheck {
    bool wanted;
    bool started;
    PaintCounts counts;  // the running counts; gdiObjects is read when a count is taken
    wchar_t reportPath[MAX_PATH];
};
PaintCheck paintCheck = {};

// Copies the running counters, then samples the GDI count and the clock into the copy alone. The
// counters never go back to zero, so only the difference of two such copies means anything.
PaintCounts countNow()
{
    PaintCounts now = paintCheck.counts;
    now.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    LARGE_INTEGER ticks;
    QueryPerformanceCounter(&ticks);
    now.ticks = ticks.QuadPart;
    return now;
}

void writePaintReport(const PaintCounts& before, const PaintCounts& after)
{
    // The mean time of one repaint inside the program (erase and runs, up to EndPaint), for the
    // benchmark's breakdown; no check reads it.
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const long paints = after.paints - before.paints;
    // Multiplies before dividing to keep the precision: 5,000,000 ticks at 10,000,000 per second
    // over 1000 paints give 500,000 ns. Without paints or a frequency the mean is 0, which avoids
    // a division by zero.
    const long meanNs = paints > 0 && frequency.QuadPart > 0
                            ? static_cast<long>((after.ticks - before.ticks) * 1000000000LL /
                                                frequency.QuadPart / paints)
                            : 0;
    char report[512];
    int length = wsprintfA(report,
                           "gdi-before %lu\r\ngdi-after %lu\r\npaints %ld\r\nfonts-created %ld\r\n"
                           "runs %ld\r\nrepaint-mean-ns %ld\r\n",
                           before.gdiObjects, after.gdiObjects, paints,
                           after.fontsCreated - before.fontsCreated, after.runs - before.runs, meanNs);
    HANDLE file = CreateFileW(paintCheck.reportPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD done = 0;
    WriteFile(file, report, static_cast<DWORD>(length), &done, nullptr);
    CloseHandle(file);
}

}  // namespace

void armPaintCheck()
{
    DWORD length = GetEnvironmentVariableW(L"ZELVO_PAINT_CHECK", paintCheck.reportPath, MAX_PATH);
    // The call returns 0 for an unset variable and the needed size for a path that does not fit,
    // so both leave the check off.
    paintCheck.wanted = length > 0 && length < MAX_PATH;
}

void notePaint(HWND window)
{
    ++paintCheck.counts.paints;
    bool cardShown = drillState == Question || drillState == Answer;
    if (paintCheck.wanted && !paintCheck.started && cardShown) {
        // Set before posting, so the repeated paints, which come through here too, post no second
        // message.
        paintCheck.started = true;
        PostMessageW(window, MessagePaintCheck, 0, 0);
    }
}

void runPaintCheck(HWND window)
{
    constexpr int Paints = 1000;
    // Taken after the first card paint, so fonts made by that paint are in both counts and drop
    // out of the difference.
    PaintCounts before = countNow();
    // RDW_UPDATENOW paints before the call returns; without it the invalidations would merge into
    // fewer paints.
    for (int i = 0; i < Paints; ++i)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The second count is taken before the report file is opened, so writing it is not timed.
    writePaintReport(before, countNow());
}

void noteTextRun() { ++paintCheck.counts.runs; }

void noteFontMade() { ++paintCheck.counts.fontsCreated; }
