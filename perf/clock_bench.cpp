// The cost of one tick-clock reading on the real machine beside the bare
// clock_gettime call it is made of. A reading ends on the next microsecond
// of the stall-free time line, so that every polling pass of the interval
// timer lasts the same in calibration and latch.
#include <benchmark/benchmark.h>

#include "platform/clock.h"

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
}  // namespace
