// The cost of one tick-clock reading on the real machine beside the bare
// clock_gettime call it is made of. A reading ends on the next microsecond
// of the stall-free time line, so that every polling pass of the interval
// timer lasts the same in calibration and latch.
#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "platform/host_load.h"

#include <time.h>

namespace {
void BM_ClockGettime(benchmark::State& state)
{
    timespec ts;
    for (auto _ : state) {
        clock_gettime(CLOCK_MONOTONIC, &ts);
        benchmark::DoNotOptimize(ts);
    }
}
BENCHMARK(BM_ClockGettime);

void BM_TickReading(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(read_tick_count());
}
BENCHMARK(BM_TickReading);

// What the marks cost around each timed run: the host load (getrusage,
// schedstat, every processor's line of /proc/stat, /proc/loadavg) before
// and after it, and the scheduler's readings where its timed work begins
// and ends (left out of the time line).
void BM_HostLoadReading(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(read_host_load());
}
BENCHMARK(BM_HostLoadReading);

void BM_TimedWorkEdges(benchmark::State& state)
{
    for (auto _ : state) {
        time_line_work_begins();
        time_line_work_ends();
    }
}
BENCHMARK(BM_TimedWorkEdges);
}  // namespace
