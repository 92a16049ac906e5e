// The per-access clock and the host load, forwarded to the machine in use;
// the real machine's figures come from the operating system.
#include "platform/host_load.h"
#include "platform/machine.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int64_t read_access_clock() { return platform_detail::machine().access_clock_nanos(); }

HostLoad read_host_load() { return platform_detail::machine().host_load(); }

namespace {
constexpr int64_t NANOS_PER_SECOND = 1000000000;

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
    double seconds = static_cast<double>(v[7]) / static_cast<double>(ticks_per_second) / static_cast<double>(processors);
    return static_cast<int64_t>(seconds * NANOS_PER_SECOND);
}
}  // namespace

namespace platform_detail {
HostLoad os_host_load()
{
    HostLoad load;
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) == 0) load.involuntary_switches = usage.ru_nivcsw;
    load.run_queue_nanos = run_queue_nanos();
    load.steal_nanos = steal_nanos();
    return load;
}
}  // namespace platform_detail
