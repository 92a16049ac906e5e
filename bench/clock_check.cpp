// The check of the clock at the start of a run.
#include "bench/clock_check.h"
#include "n_timer/n_timer.h"
#include "platform/clock.h"
#include "platform/host_load.h"
#include "report/report.h"

namespace {
constexpr double SECONDS_PER_NANO = 1e-9;

// The interval timer's time of the work less its time on the access clock.
template <typename Work>
double timer_error(Work work)
{
    int32_t mark;
    n_start_timer(&mark);
    int64_t begin = read_access_clock();
    work();
    int64_t end = read_access_clock();
    double timed = n_latch_timer(&mark, &time_per_loop);
    return timed - static_cast<double>(end - begin) * SECONDS_PER_NANO;
}
}  // namespace

void check_clock()
{
    double began = run_seconds();
    ClockCheck& c = Run_Report.clock_check;
    c.spin_error_seconds = timer_error([] { spin_work(CLOCK_CHECK_SPIN_NANOS); });
    c.spin_seconds = static_cast<double>(CLOCK_CHECK_SPIN_NANOS) * SECONDS_PER_NANO;
    c.blocking_error_seconds = timer_error([] {
        for (int k = 0; k < CLOCK_CHECK_SLEEPS; ++k) blocking_work(CLOCK_CHECK_SLEEP_NANOS);
    });
    c.blocking_seconds = static_cast<double>(CLOCK_CHECK_SLEEPS * CLOCK_CHECK_SLEEP_NANOS) * SECONDS_PER_NANO;
    int64_t first = read_access_clock(), last = first;
    for (int k = 0; k < CLOCK_CHECK_READINGS; ++k) last = read_access_clock();
    c.reading_seconds = static_cast<double>(last - first) * SECONDS_PER_NANO / CLOCK_CHECK_READINGS;
    c.polling_pass_seconds = time_per_loop;
    c.check_seconds = run_seconds() - began;
    c.checked = true;
}
