// One full paint of a card that fills all fourteen lines, through the core on the scripted
// back-end (layout, sentence-end checks, keyword search and the draw calls).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/scripted/scripted_platform.h"
#include "view/card_view.h"

static void fourteenLineCard()
{
    resetProgramState();
    scripted::reset();
    settings.fontSize = 20;
    std::snprintf(lineTable[0], LineSlotSize, "@borrow\n");
    for (int i = 1; i <= 7; ++i)
        std::snprintf(lineTable[i], LineSlotSize, "May I borrow your umbrella, line %d\n", i);
    std::snprintf(lineTable[8], LineSlotSize, "and borrow it again?\n");
    for (int i = 9; i <= 14; ++i)
        std::snprintf(lineTable[i], LineSlotSize, "\x8e\xd8\x82\xe8\x82\xe9 answer line %d\n", i);
    std::snprintf(lineTable[15], LineSlotSize, "end.\n");
    cardTable[0] = CardEntry{0, 16, 0};
    cardCount = 1;
    currentCard = 0;
    drillState = Answer;
}

static void BM_PaintFourteenLineCard(benchmark::State& state)
{
    fourteenLineCard();
    for (auto _ : state) {
        scripted::drawCalls().clear();
        scripted::effects().clear();
        paintCardView();
        benchmark::DoNotOptimize(scripted::drawCalls().data());
    }
}
BENCHMARK(BM_PaintFourteenLineCard);
