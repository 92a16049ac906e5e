// Times known intervals through the interval timer on the real clock and
// prints the mean and worst error per length. The work's own length is read
// from CLOCK_MONOTONIC, less the thread's waits for a processor from its first
// reading to its last (schedstat, read inside the work at the same moments as
// the clock), so that only the timer's error remains.
//
//   quorvane_timer_check [REPETITION_SCALE]
#include "n_timer/n_timer.h"
#include "platform/host_load.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
double clock_seconds(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
double monotonic_seconds() { return clock_seconds(CLOCK_MONOTONIC); }

// The clock and the thread's waits at one moment: a wait that falls between
// the two readings would be on the clock and not among the waits (or the
// other way round), so they are read again until none fell between. The
// waits come from the operating system itself, one schedstat reading each.
void read_together(double* clock, int64_t* waited)
{
    for (;;) {
        int64_t before = platform_detail::os_run_queue_nanos();
        *clock = monotonic_seconds();
        *waited = platform_detail::os_run_queue_nanos();
        if (*waited == before) return;
    }
}

struct Length {
    double seconds;
    int repetitions;
};
constexpr Length LENGTHS[] = {{200e-6, 200}, {5e-3, 100}, {50e-3, 40}};
}  // namespace

int main(int argc, char** argv)
{
    double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    if (!(scale > 0.0)) {
        std::fprintf(stderr, "usage: quorvane_timer_check [REPETITION_SCALE > 0]\n");
        return 2;
    }
    n_calibrate_timer(&time_per_loop);
    std::printf("time_per_loop %.6f us\n", time_per_loop * 1e6);
    // The work is a spin, so its own processor time is a second reference:
    // what was left out beyond it (steal aside) would be more than was taken.
    std::printf("%-8s %6s %12s %12s %14s\n", "length", "runs", "mean err ms", "worst err ms", "vs cpu time ms");
    for (const Length& length : LENGTHS) {
        int runs = static_cast<int>(length.repetitions * scale);
        if (runs < 1) runs = 1;
        double sum = 0.0, worst = 0.0, cpu_sum = 0.0;
        for (int i = 0; i < runs; ++i) {
            int32_t mark;
            n_start_timer(&mark);
            double cpu_start = clock_seconds(CLOCK_THREAD_CPUTIME_ID);
            double start, now;
            int64_t waited_before, waited_after;
            read_together(&start, &waited_before);
            do now = monotonic_seconds();
            while (now - start < length.seconds);
            read_together(&now, &waited_after);
            double cpu = clock_seconds(CLOCK_THREAD_CPUTIME_ID) - cpu_start;
            double measured = n_latch_timer(&mark, &time_per_loop);
            cpu_sum += measured - cpu;
            double waited = static_cast<double>(waited_after - waited_before) * 1e-9;
            double error = measured - (now - start - waited);
            sum += error;
            if (std::fabs(error) > std::fabs(worst)) worst = error;
        }
        std::printf("%-8g %6d %12.4f %12.4f %14.4f\n", length.seconds * 1e3, runs, sum / runs * 1e3, worst * 1e3,
                    cpu_sum / runs * 1e3);
    }
    return 0;
}
