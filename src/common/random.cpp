// A linear congruential generator with the C runtime's constants: small, fast, reproducible.
#include "common/random.h"

#include "platform/platform.h"

static uint32_t generatorState = 1;

void ordinarySeed(uint32_t seed) { generatorState = seed; }

uint32_t ordinaryNext()
{
    generatorState = generatorState * 214013u + 2531011u;
    return (generatorState >> 16) & 0x7FFFu;
}

int drawPercent() { return static_cast<int>(platformNextRandom() % 100u); }
