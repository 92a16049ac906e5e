// The per-access clock and the host load, forwarded to the machine in use;
// the real machine's figures come from the operating system.
#include "platform/host_load.h"
#include "platform/machine.h"
#include "platform/time_line.h"

#include <fcntl.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace {
// Written by the continue signal's handler, read by the program.
std::atomic<int64_t> last_alive_nanos{0}, stops{0}, stopped_nanos{0}, last_continue_nanos{0};
// Written by the program (and SIGTSTP's handler), read by the continue's.
std::atomic<int64_t> switches_while_running{-1};
std::atomic<bool> stop_announced{false}, in_tick_edge_wait{false};
}  // namespace

int64_t read_access_clock()
{
    int64_t now = platform_detail::machine().access_clock_nanos();
    last_alive_nanos.store(now, std::memory_order_relaxed);
    return now;
}

void announce_program_stop(bool announced) { stop_announced.store(announced, std::memory_order_relaxed); }

void note_voluntary_switches(int64_t voluntary_switches)
{
    switches_while_running.store(voluntary_switches, std::memory_order_relaxed);
}

void tick_edge_wait_begins() { in_tick_edge_wait.store(true, std::memory_order_relaxed); }
void tick_edge_wait_ends() { in_tick_edge_wait.store(false, std::memory_order_relaxed); }

void reset_continue_state()
{
    announce_program_stop(false);
    note_voluntary_switches(-1);
    tick_edge_wait_ends();
}

void program_continued(int64_t now_nanos, int64_t voluntary_switches)
{
    if (!stop_announced.exchange(false, std::memory_order_relaxed)) {
        if (in_tick_edge_wait.load(std::memory_order_relaxed)) return;
        int64_t running = switches_while_running.load(std::memory_order_relaxed);
        if (voluntary_switches >= 0 && running >= 0 && voluntary_switches == running) return;
    }
    int64_t alive = last_alive_nanos.load(std::memory_order_relaxed);
    if (alive > 0 && now_nanos > alive) stopped_nanos.fetch_add(now_nanos - alive, std::memory_order_relaxed);
    last_continue_nanos.store(now_nanos, std::memory_order_relaxed);
    last_alive_nanos.store(now_nanos, std::memory_order_relaxed);
    stops.fetch_add(1, std::memory_order_relaxed);
}

StopRecord stop_record()
{
    StopRecord r;
    r.stops = stops.load(std::memory_order_relaxed);
    r.stopped_nanos = stopped_nanos.load(std::memory_order_relaxed);
    r.last_continue_nanos = last_continue_nanos.load(std::memory_order_relaxed);
    return r;
}

namespace {
TimedWork totals;
int64_t work_start_stopped = 0;
bool work_open = false;
SchedulerReading work_start;
}  // namespace

void time_line_work_begins()
{
    work_start = platform_detail::machine().scheduler_reading();
    note_voluntary_switches(work_start.voluntary_switches);
    read_access_clock();  // a sign of life: a stop in the work is measured from here on
    work_start_stopped = stop_record().stopped_nanos;
    work_open = true;
}

void time_line_work_ends()
{
    if (!work_open) return;
    work_open = false;
    platform_detail::Machine& m = platform_detail::machine();
    SchedulerReading now = m.scheduler_reading();
    // The waits for a processor and the time the program was stopped.
    int64_t waited = waiting_beyond_allowance(work_start, now) + (stop_record().stopped_nanos - work_start_stopped);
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
    StopRecord stopped = stop_record();
    load.stops = stopped.stops;
    load.stopped_nanos = stopped.stopped_nanos;
    return load;
}

namespace {
constexpr int64_t COUNTER_SETUP_NANOS = 5000000;  // the span over which the counter's rate is measured
constexpr std::size_t PROC_TEXT_BYTES = 512;       // the start of a /proc text, enough for its first line

CounterScale counter;  // not in use until set up

int64_t timespec_nanos(const timespec& ts) { return static_cast<int64_t>(ts.tv_sec) * NANOS_PER_SECOND + ts.tv_nsec; }

int64_t monotonic_nanos()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return timespec_nanos(ts);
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

constexpr int MOST_PROCESSORS = 1024;
constexpr std::size_t PROC_STAT_BYTES = 64 * 1024;  // the processors' lines come first

int64_t processor_steal[MOST_PROCESSORS], processor_busy[MOST_PROCESSORS];
int own_processor = -1;
int64_t own_steal = 0, processor_changes = 0;

// The steal on the processors the thread ran on: from one reading to the
// next, the more of the steal of the processor it was on at the first and of
// the one it is on now. The machine's average would mark a thread on a quiet
// processor for the steal of others.
int64_t own_steal_nanos(int* processor)
{
    static int fd = -1;
    static char text[PROC_STAT_BYTES];
    static int64_t now[MOST_PROCESSORS];
    int cpu = sched_getcpu();
    *processor = cpu;
    if (fd < 0) fd = open("/proc/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return own_steal;
    ssize_t got = pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return own_steal;
    text[got] = '\0';
    std::memcpy(now, processor_steal, sizeof now);
    if (parse_processor_steal(text, sysconf(_SC_CLK_TCK), now, processor_busy, MOST_PROCESSORS) == 0) return own_steal;
    int64_t added = 0;
    for (int p : {own_processor, cpu})
        if (p >= 0 && p < MOST_PROCESSORS && now[p] - processor_steal[p] > added) added = now[p] - processor_steal[p];
    if (own_processor >= 0) own_steal += added;
    if (own_processor >= 0 && cpu != own_processor) ++processor_changes;
    own_processor = cpu;
    std::memcpy(processor_steal, now, sizeof now);
    return own_steal;
}

int64_t runnable_samples = 0, runnable_sum = 0, runnable_over_samples = 0, last_runnable_sample = 0;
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
    int processor;
    r.steal_nanos = own_steal_nanos(&processor);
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
    load.steal_nanos = own_steal_nanos(&load.processor);
    if (load.processor >= 0 && load.processor < MOST_PROCESSORS) load.processor_busy_nanos = processor_busy[load.processor];
    load.processor_changes = processor_changes;
    timespec cpu{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu) == 0)
        load.own_cpu_nanos = timespec_nanos(cpu);
    load.wall_nanos = monotonic_nanos();
    load.processors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    last_runnable_sample = 0;  // a sample at every reading
    os_sample_runnable(load.wall_nanos);
    load.runnable_samples = runnable_samples;
    load.runnable_sum = runnable_sum;
    load.runnable_over_samples = runnable_over_samples;
    return load;
}

void os_sample_runnable(int64_t now_nanos)
{
    if (last_runnable_sample != 0 && now_nanos - last_runnable_sample < RUNNABLE_SAMPLE_NANOS) return;
    last_runnable_sample = now_nanos;
    static int fd = -1;
    static const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    char text[PROC_TEXT_BYTES];
    int64_t runnable = 0;
    if (!read_proc_text(&fd, "/proc/loadavg", text) || !parse_runnable_tasks(text, &runnable)) return;
    ++runnable_samples;
    runnable_sum += runnable;
    if (processors > 0 && runnable > processors) ++runnable_over_samples;
}
}  // namespace platform_detail
