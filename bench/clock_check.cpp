// The check of the clock at the start of a run.
#include "bench/clock_check.h"
#include "n_timer/n_timer.h"
#include "platform/clock.h"
#include "platform/host_load.h"
#include "report/report.h"

namespace {
constexpr double SECONDS_PER_NANO = 1e-9;

// The interval timer's time of the work less the work's own time: its time
// on the access clock less the waits for a processor that the time line
// left out of it (into left_out), which are no error of the timer.
template <typename Work>
double timer_error(Work work, double* left_out)
{
    int32_t mark;
    n_start_timer(&mark);
    int64_t before = timed_work_totals().left_out_nanos;
    int64_t begin = read_access_clock();
    work();
    int64_t end = read_access_clock();
    double timed = n_latch_timer(&mark, &time_per_loop);
    *left_out = static_cast<double>(timed_work_totals().left_out_nanos - before) * SECONDS_PER_NANO;
    return timed - (static_cast<double>(end - begin) * SECONDS_PER_NANO - *left_out);
}
}  // namespace

void check_clock()
{
    double began = run_seconds();
    ClockCheck& c = Run_Report.clock_check;
    c.spin_error_seconds = timer_error([] { spin_work(CLOCK_CHECK_SPIN_NANOS); }, &c.spin_left_out_seconds);
    c.spin_seconds = static_cast<double>(CLOCK_CHECK_SPIN_NANOS) * SECONDS_PER_NANO;
    c.blocking_error_seconds = timer_error(
        [] {
            for (int k = 0; k < CLOCK_CHECK_SLEEPS; ++k) blocking_work(CLOCK_CHECK_SLEEP_NANOS);
        },
        &c.blocking_left_out_seconds);
    c.blocking_seconds = static_cast<double>(CLOCK_CHECK_SLEEPS * CLOCK_CHECK_SLEEP_NANOS) * SECONDS_PER_NANO;
    int64_t first = read_access_clock(), last = first;
    for (int k = 0; k < CLOCK_CHECK_READINGS; ++k) last = read_access_clock();
    c.reading_seconds = static_cast<double>(last - first) * SECONDS_PER_NANO / CLOCK_CHECK_READINGS;
    c.polling_pass_seconds = time_per_loop;
    c.check_seconds = run_seconds() - began;
    c.checked = true;
}
