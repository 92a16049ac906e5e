// Interval timer: refines the 18.2 Hz tick by counting calibrated polling passes.
#pragma once
#include <cstdint>

// Seconds per polling pass; 0 until n_calibrate_timer has run.
extern double time_per_loop;
// Uncalibrated, as at start.
void reset_timer_state();

// Waits for the next tick edge, stores its tick count in *mark and returns it.
int32_t n_start_timer(int32_t* mark);

// Measures the time of one polling pass over one tick and stores it in seconds.
void n_calibrate_timer(double* seconds_per_loop);

// Seconds from the start mark to now: spins to the next tick edge and takes
// the spin's passes off. The mark is not changed; it may be latched again.
double n_latch_timer(const int32_t* mark, const double* seconds_per_loop);
