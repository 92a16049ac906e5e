// The benchmark's single pseudo-random sequence (32-bit linear congruential),
// never reseeded, so every run writes the same data and visits the same records.
#pragma once
#include <cstdint>

constexpr uint32_t INITIAL_SEED = 2000000011u;

// The whole state of the generator.
extern uint32_t seed;
void reset_random_state();

// Advances the generator one step and returns the new state.
uint32_t long_random();

// A number 0 <= r < n from one step (n positive).
int16_t random_range(int16_t n);
