// The seam services of zelvo-deck beyond the files. It has no window: it runs only the checks
// that show nothing and prints what they found, so no box is ever asked for; the box service
// exists because the core's reporting forms share their files with those checks, and it would
// show nothing. A close request has nothing to close. Draws are served from a script, so that
// the tool can walk every outcome the random draws of a card's priority can have.
//
// Services of the seam implemented here, each differently from a window's:
//   [x] platformMessageBox: shows nothing; platformRequestClose: does nothing
//   [x] platformSeedRandom: ignored; platformNextRandom: the draw script
//   [ ] files, search and clock: app/posix or the Windows file services
#include "app/deck_tool/deck_tool.h"
#include "platform/platform.h"

namespace {

struct DrawScript {
    uint32_t first = 0, second = 0;
    int firstCount = 0, secondCount = 0;
    int taken = 0;
};

DrawScript script;

}  // namespace

void scriptDraws(uint32_t first, int firstCount, uint32_t second, int secondCount)
{
    script = DrawScript{first, second, firstCount, secondCount, 0};
}

int drawsTaken() { return script.taken; }

void platformMessageBox(BoxOwner, const char*, const char*, const char*) {}

void platformRequestClose() {}

void platformSeedRandom(uint32_t) {}

uint32_t platformNextRandom()
{
    int at = script.taken++;
    bool inSecond = at >= script.firstCount && at - script.firstCount < script.secondCount;
    return inSecond ? script.second : script.first;
}
