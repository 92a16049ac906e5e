// Pseudo-random generator: seed = seed x 13 + 7 modulo 2^32.
#include "random/random.h"

uint32_t seed = INITIAL_SEED;

void reset_random_state() { seed = INITIAL_SEED; }

uint32_t long_random()
{
    seed = seed * 13u + 7u;
    return seed;
}

int16_t random_range(int16_t n)
{
    // The low 8 bits of a step are the least random: drop them.
    return static_cast<int16_t>((long_random() >> 8) % static_cast<uint32_t>(n));
}
