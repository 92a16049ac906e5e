// How far the clock can be trusted on this machine, checked at the start of
// every run (about a quarter of a second): the interval timer's error on
// work of a known length that keeps the processor busy and on work that
// sleeps (as waiting for I/O does), and what one reading of the access clock
// costs.
#pragma once
#include <cstdint>

// The known work: a spin of 30 ms, and ten sleeps of 3 ms.
constexpr int64_t CLOCK_CHECK_SPIN_NANOS = 30000000;
constexpr int CLOCK_CHECK_SLEEPS = 10;
constexpr int64_t CLOCK_CHECK_SLEEP_NANOS = 3000000;
// Readings of the access clock whose mean cost is taken.
constexpr int CLOCK_CHECK_READINGS = 10000;

// Runs the check into Run_Report.clock_check. The interval timer must be
// calibrated.
void check_clock();
