// Times known intervals through the interval timer on the real clock and
// prints the mean and worst error per length. The work's own length is read
// from CLOCK_MONOTONIC, less the thread's waits for a processor from its first
// reading to its last (schedstat, read inside the work at the same moments as
// the clock), so that only the timer's error remains.
//
// With --blocking the timed work is a wait, as for a drive: the measuring
// thread blocks in read() on a pipe that a thread on another processor
// answers after spinning a known time. Quiet, the timer must agree with the
// wall clock around the wait (less the thread's waits for a processor beyond
// a wake-up's allowance, which other processes can cause on a shared
// machine); then again with a busy process on the
// measuring thread's processor, where the timer must leave out the thread's
// wait for its processor after the answer and agree with the answering
// thread's own wait plus the quiet run's wake-up time.
//
//   quorvane_timer_check [REPETITION_SCALE]
//   quorvane_timer_check --blocking ANSWER_CPU [REPETITION_SCALE]
#include "n_timer/n_timer.h"
#include "platform/host_load.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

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

// The answering thread: for each request byte, spins the given seconds from
// when it read the request and answers; it notes when it read and answered.
// It polls for the request rather than sleeping on it, so that its own
// wake-up (an idle processor's) is not part of the wait.
struct Answerer {
    int requests[2];
    int answers[2];
    double spin_seconds = 0.0;
    double got = 0.0, answered = 0.0;
};

void answer_requests(Answerer* a, int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    fcntl(a->requests[0], F_SETFL, fcntl(a->requests[0], F_GETFL) | O_NONBLOCK);
    char byte;
    for (;;) {
        ssize_t got = read(a->requests[0], &byte, 1);
        if (got < 0 && errno == EAGAIN) continue;
        if (got != 1 || byte == 'q') return;
        a->got = monotonic_seconds();
        while (monotonic_seconds() - a->got < a->spin_seconds) {
        }
        a->answered = monotonic_seconds();
        if (write(a->answers[1], "a", 1) != 1) return;
    }
}

struct Wait {
    double measured, wall, own;  // the timer's, the wall clock's around the wait, the answering thread's
    double waited;  // the measuring thread's waits for a processor around it, beyond the wake-up allowance
};

long voluntary_switches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::vector<Wait> time_waits(Answerer* a, double seconds, int runs)
{
    std::vector<Wait> waits;
    a->spin_seconds = seconds;
    for (int i = 0; i < runs; ++i) {
        int32_t mark;
        char byte;
        // The wall clock right at the timed interval's ends, the scheduler
        // just inside them: its readings are in the wall clock's time as in
        // the timer's, and no stall of the timer's spins is among the waits.
        n_start_timer(&mark);
        double before = monotonic_seconds();
        long switches = voluntary_switches();
        int64_t waited_before = platform_detail::os_run_queue_nanos();
        if (write(a->requests[1], "r", 1) != 1 || read(a->answers[0], &byte, 1) != 1) break;
        int64_t waited_after = platform_detail::os_run_queue_nanos();
        int64_t allowed = (voluntary_switches() - switches) * WAKEUP_ALLOWANCE_NANOS;
        double after = monotonic_seconds();
        double measured = n_latch_timer(&mark, &time_per_loop);
        int64_t beyond = std::max<int64_t>(0, waited_after - waited_before - allowed);
        waits.push_back({measured, after - before, a->answered - a->got, static_cast<double>(beyond) * 1e-9});
    }
    return waits;
}

constexpr Length WAITS[] = {{0.2e-3, 200}, {1e-3, 200}, {20e-3, 200}};

// Quiet, then with a busy process on the measuring thread's processor.
int check_blocking_waits(int answer_cpu, double scale)
{
    Answerer a{};
    if (pipe(a.requests) != 0 || pipe(a.answers) != 0) return std::perror("pipe"), 1;
    std::thread answering(answer_requests, &a, answer_cpu);
    cpu_set_t own;
    CPU_ZERO(&own);
    sched_getaffinity(0, sizeof own, &own);
    n_calibrate_timer(&time_per_loop);
    std::printf("blocking waits answered from CPU %d; time_per_loop %.6f us\n", answer_cpu, time_per_loop * 1e6);
    std::printf("%-6s %-7s %5s %16s %16s %14s %16s\n", "wait", "", "runs", "median err ms", "worst err ms",
                "wake-up ms", "left out ms");
    std::vector<double> quiet_wake_up;
    bool ok = true;
    for (const char* side : {"quiet", "loaded"}) {
        pid_t busy = -1;
        if (side[0] == 'l') {
            busy = fork();
            if (busy == 0) {
                sched_setaffinity(0, sizeof own, &own);
                for (;;) {
                }
            }
            usleep(200000);
        }
        for (std::size_t k = 0; k < std::size(WAITS); ++k) {
            int runs = std::max(1, static_cast<int>(WAITS[k].repetitions * scale));
            std::vector<Wait> waits = time_waits(&a, WAITS[k].seconds, runs);
            std::vector<double> errors, wake_up, left_out;
            double worst = 0.0;
            for (const Wait& w : waits) {
                wake_up.push_back(w.wall - w.waited - w.own);
                left_out.push_back(w.wall - w.measured);
                // Quiet: against the wall clock, less what other processes on a
                // shared machine still took of the processor beyond a wake-up's
                // allowance (the time line's rule; on a quiet processor there
                // is none). Loaded: against
                // the answering thread's own wait and the quiet run's wake-up time.
                double expected = busy < 0 ? w.wall - w.waited : w.own + quiet_wake_up[k];
                errors.push_back(w.measured - expected);
                if (std::fabs(errors.back()) > std::fabs(worst)) worst = errors.back();
            }
            double med = median(errors);
            if (busy < 0) quiet_wake_up.push_back(median(wake_up));
            // The targets: quiet, median within 0.01 ms and the worst within
            // 0.1 ms; loaded, the median within 0.05 ms.
            bool within = busy < 0 ? std::fabs(med) <= 0.01e-3 && std::fabs(worst) <= 0.1e-3 : std::fabs(med) <= 0.05e-3;
            ok = ok && within;
            std::printf("%-6g %-7s %5zu %16.4f %16.4f %14.4f %16.4f  %s\n", WAITS[k].seconds * 1e3, side, waits.size(),
                        med * 1e3, worst * 1e3, median(wake_up) * 1e3, median(left_out) * 1e3,
                        within ? "ok" : "OFF TARGET");
        }
        if (busy > 0) {
            kill(busy, SIGKILL);
            waitpid(busy, nullptr, 0);
        }
    }
    if (write(a.requests[1], "q", 1) != 1) std::perror("write");
    answering.join();
    std::printf("targets: quiet, median within 0.01 ms of the wall clock and the worst within 0.1 ms; loaded,\n"
                "the median within 0.05 ms of the answering thread's wait plus the quiet wake-up time: %s\n",
                ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--blocking") == 0) {
        double scale = argc > 3 ? std::atof(argv[3]) : 1.0;
        if (!(scale > 0.0)) {
            std::fprintf(stderr, "usage: quorvane_timer_check --blocking ANSWER_CPU [REPETITION_SCALE > 0]\n");
            return 2;
        }
        return check_blocking_waits(std::atoi(argv[2]), scale);
    }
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
