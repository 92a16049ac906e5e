// Interval timer. Every polling pass is one clock reading, one comparison and
// one increment, in calibration and latch alike, so that the calibrated time
// per pass applies to the latch.
#include "n_timer/n_timer.h"
#include "platform/clock.h"
#include "platform/host_load.h"

double time_per_loop = 0.0;

void reset_timer_state() { time_per_loop = 0.0; }

int32_t n_start_timer(int32_t* mark)
{
    // Most of the wait is slept; the spin below finds the edge itself.
    pause_before_tick_edge();
    int32_t first = read_tick_count();
    int32_t reading;
    do {
        reading = read_tick_count();
        *mark = reading;
    } while (reading == first);
    time_line_work_begins();
    return reading;
}

void n_calibrate_timer(double* seconds_per_loop)
{
    int32_t mark;
    n_start_timer(&mark);
    int32_t loops = 0;
    while (read_tick_count() == mark) loops = loops + 1;
    loops = loops + 1;  // the pass that saw the new tick
    int32_t elapsed = read_tick_count() - mark;
    *seconds_per_loop = static_cast<double>(elapsed) / static_cast<double>(loops) / TICKS_PER_SECOND;
}

double n_latch_timer(const int32_t* mark, const double* seconds_per_loop)
{
    // What other work took from the timed work leaves the time line before
    // the first reading; the work after this latch counts for a later one.
    time_line_work_ends();
    int32_t now = read_tick_count();
    int32_t loops = 0;
    while (read_tick_count() == now) loops = loops + 1;
    int32_t edge = read_tick_count();
    time_line_work_begins();
    double spin = static_cast<double>(loops) * *seconds_per_loop;
    return static_cast<double>(edge - *mark) / TICKS_PER_SECOND - spin;
}
