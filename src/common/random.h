// The program's ordinary pseudo-random generator, shared by the back-ends that implement
// platformSeedRandom and platformNextRandom (values 0 to 32767, like the C runtime's rand).
#pragma once

#include <cstdint>

void ordinarySeed(uint32_t seed);
uint32_t ordinaryNext();

// A draw: the next value of the generator reduced modulo 100, 0 to 99. Not quite uniform: of the
// 32768 raw values, each of 0 to 67 takes 328 and each of 68 to 99 takes 327.
int drawPercent();
