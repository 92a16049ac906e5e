// The per-access clock and the host load, forwarded to the machine in use;
// the real machine's figures come from the operating system.
#include "platform/host_load.h"
#include "platform/machine.h"
#include "platform/time_line.h"

#include <fcntl.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

int64_t read_access_clock() { return platform_detail::machine().access_clock_nanos(); }

namespace {
TimedWork totals;
bool work_open = false;
SchedulerReading work_start;
}  // namespace

void time_line_work_begins()
{
    work_start = platform_detail::machine().scheduler_reading();
    work_open = true;
}

void time_line_work_ends()
{
    if (!work_open) return;
    work_open = false;
    platform_detail::Machine& m = platform_detail::machine();
    SchedulerReading now = m.scheduler_reading();
    int64_t waited = waiting_beyond_allowance(work_start, now);
    int64_t left = m.leave_out(waited);
    totals.wall_nanos += now.wall_nanos - (work_start.wall_nanos + work_start.reading_nanos);
    totals.left_out_nanos += left;
    totals.unattributed_nanos += waited - left;
    if (now.steal_nanos > work_start.steal_nanos) totals.steal_nanos += now.steal_nanos - work_start.steal_nanos;
}

const TimedWork& timed_work_totals() { return totals; }

int64_t remaining_since(const TimedWork& before)
{
    return totals.unattributed_nanos - before.unattributed_nanos + totals.steal_nanos - before.steal_nanos;
}

HostLoad read_host_load()
{
    HostLoad load = platform_detail::machine().host_load();
    const TimedWork& work = timed_work_totals();
    load.timed_wall_nanos = work.wall_nanos;
    load.left_out_nanos = work.left_out_nanos;
    load.unattributed_nanos = work.unattributed_nanos;
    load.timed_steal_nanos = work.steal_nanos;
    return load;
}

namespace {
constexpr int64_t COUNTER_SETUP_NANOS = 5000000;  // the span over which the counter's rate is measured
constexpr std::size_t PROC_TEXT_BYTES = 512;       // the start of a /proc text, enough for its first line

CounterScale counter;  // not in use until set up

int64_t monotonic_nanos()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * NANOS_PER_SECOND + ts.tv_nsec;
}

#if defined(__x86_64__)
// The kernel keeps the counter in step on every processor only when it
// takes it as its clock source.
bool kernel_clock_is_the_counter()
{
    std::FILE* f = std::fopen("/sys/devices/system/clocksource/clocksource0/current_clocksource", "r");
    if (!f) return false;
    char name[32] = "";
    bool tsc = std::fgets(name, sizeof name, f) && std::strcmp(name, "tsc\n") == 0;
    std::fclose(f);
    return tsc;
}

// A counter reading and the monotonic time at it, read close together.
bool read_tight_pair(uint64_t* count, int64_t* nanos)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        int64_t before = monotonic_nanos();
        uint64_t c = __rdtsc();
        int64_t after = monotonic_nanos();
        if (tight_pair(before, after, nanos)) {
            *count = c;
            return true;
        }
    }
    return false;
}
#endif

// The start of a /proc text into text (terminated); false when unreadable.
// The file stays open for the next reading: one system call each.
bool read_proc_text(int* fd, const char* path, char* text)
{
    if (*fd < 0) *fd = open(path, O_RDONLY | O_CLOEXEC);
    if (*fd < 0) return false;
    ssize_t got = pread(*fd, text, PROC_TEXT_BYTES - 1, 0);
    if (got <= 0) return false;
    text[got] = '\0';
    return true;
}

// Nanoseconds the thread waited on a run queue; 0 where the kernel does not
// keep it.
int64_t run_queue_nanos()
{
    static int fd = -1;
    char text[PROC_TEXT_BYTES];
    int64_t nanos = 0;
    if (!read_proc_text(&fd, "/proc/thread-self/schedstat", text) || !parse_schedstat(text, &nanos)) return 0;
    return nanos;
}

// What one processor lost to the hypervisor on average; 0 where unknown.
int64_t steal_nanos()
{
    static int fd = -1;
    char text[PROC_TEXT_BYTES];
    int64_t nanos = 0;
    if (!read_proc_text(&fd, "/proc/stat", text) ||
        !parse_steal_nanos(text, sysconf(_SC_CLK_TCK), sysconf(_SC_NPROCESSORS_ONLN), &nanos))
        return 0;
    return nanos;
}
}  // namespace

namespace platform_detail {
void os_access_clock_setup()
{
#if defined(__x86_64__)
    if (counter.nanos_per_count != 0.0 || !kernel_clock_is_the_counter()) return;
    uint64_t first_count, last_count;
    int64_t first_nanos, last_nanos;
    if (!read_tight_pair(&first_count, &first_nanos)) return;
    while (monotonic_nanos() - first_nanos < COUNTER_SETUP_NANOS) {
    }
    if (read_tight_pair(&last_count, &last_nanos)) counter_scale(first_count, first_nanos, last_count, last_nanos, &counter);
#endif
}

int64_t os_access_clock_nanos()
{
#if defined(__x86_64__)
    if (counter.nanos_per_count != 0.0) return counter_nanos(counter, __rdtsc());
#endif
    return monotonic_nanos();
}

int64_t os_run_queue_nanos() { return run_queue_nanos(); }

SchedulerReading os_scheduler_reading()
{
    SchedulerReading r;
    r.wall_nanos = monotonic_nanos();
    r.run_queue_at_start_nanos = run_queue_nanos();
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) == 0) r.voluntary_switches = usage.ru_nvcsw;
    r.steal_nanos = steal_nanos();
    r.run_queue_nanos = r.run_queue_at_start_nanos;
    return r;
}

HostLoad os_host_load()
{
    HostLoad load;
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) == 0) {
        load.involuntary_switches = usage.ru_nivcsw;
        load.voluntary_switches = usage.ru_nvcsw;
    }
    load.run_queue_nanos = run_queue_nanos();
    load.steal_nanos = steal_nanos();
    return load;
}
}  // namespace platform_detail
