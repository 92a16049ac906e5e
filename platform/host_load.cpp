// The per-access clock and the host load, forwarded to the machine in use;
// the real machine's figures come from the operating system.
#include "platform/host_load.h"
#include "platform/machine.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

int64_t read_access_clock() { return platform_detail::machine().access_clock_nanos(); }

HostLoad read_host_load() { return platform_detail::machine().host_load(); }

namespace {
constexpr int64_t NANOS_PER_SECOND = 1000000000;
constexpr int64_t COUNTER_SETUP_NANOS = 5000000;  // the span over which the counter's rate is measured
constexpr int64_t TIGHT_PAIR_NANOS = 1000;        // a pair of readings this close belongs together

// The counter's rate; 0 while the access clock uses clock_gettime.
double nanos_per_count = 0.0;
uint64_t base_count = 0;
int64_t base_nanos = 0;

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
bool tight_pair(uint64_t* count, int64_t* nanos)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        int64_t before = monotonic_nanos();
        uint64_t c = __rdtsc();
        int64_t after = monotonic_nanos();
        if (after - before <= TIGHT_PAIR_NANOS) {
            *count = c;
            *nanos = before + (after - before) / 2;
            return true;
        }
    }
    return false;
}
#endif

// Field 2 of schedstat: nanoseconds spent waiting on a run queue; 0 where
// the kernel does not keep it.
int64_t run_queue_nanos()
{
    std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
    if (!f) return 0;
    unsigned long long on_cpu = 0, waiting = 0;
    int got = std::fscanf(f, "%llu %llu", &on_cpu, &waiting);
    std::fclose(f);
    return got == 2 ? static_cast<int64_t>(waiting) : 0;
}

// The steal column of /proc/stat's "cpu" line (all processors, in clock
// ticks), spread over the processors: what one of them lost on average.
int64_t steal_nanos()
{
    std::FILE* f = std::fopen("/proc/stat", "r");
    if (!f) return 0;
    char line[512];
    unsigned long long v[8] = {};
    int got = 0;
    if (std::fgets(line, sizeof line, f) && std::strncmp(line, "cpu ", 4) == 0)
        got = std::sscanf(line + 4, "%llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3], &v[4],
                          &v[5], &v[6], &v[7]);
    std::fclose(f);
    long ticks_per_second = sysconf(_SC_CLK_TCK);
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    if (got < 8 || ticks_per_second <= 0 || processors <= 0) return 0;
    double seconds =
        static_cast<double>(v[7]) / static_cast<double>(ticks_per_second) / static_cast<double>(processors);
    return static_cast<int64_t>(seconds * NANOS_PER_SECOND);
}
}  // namespace

namespace platform_detail {
void os_access_clock_setup()
{
#if defined(__x86_64__)
    if (nanos_per_count != 0.0 || !kernel_clock_is_the_counter()) return;
    uint64_t first_count, last_count;
    int64_t first_nanos, last_nanos;
    if (!tight_pair(&first_count, &first_nanos)) return;
    while (monotonic_nanos() - first_nanos < COUNTER_SETUP_NANOS) {
    }
    if (!tight_pair(&last_count, &last_nanos) || last_count <= first_count) return;
    base_count = last_count;
    base_nanos = last_nanos;
    nanos_per_count = static_cast<double>(last_nanos - first_nanos) / static_cast<double>(last_count - first_count);
#endif
}

int64_t os_access_clock_nanos()
{
#if defined(__x86_64__)
    if (nanos_per_count != 0.0)
        return base_nanos + static_cast<int64_t>(static_cast<double>(__rdtsc() - base_count) * nanos_per_count);
#endif
    return monotonic_nanos();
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
