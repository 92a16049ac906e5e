// What timing each access on its own costs: the two readings of the access
// clock (on the real machine: CLOCK_MONOTONIC) and the histogram's update.
// BM_RandomAccessLoop in loop_bench.cpp shows the same cost inside the loop.
#include <benchmark/benchmark.h>

#include "bench/access_times.h"

namespace {
void BM_AccessTiming(benchmark::State& state)
{
    histogram_clear(&Run_Access_Times);
    for (auto _ : state) {
        int64_t began = access_start();
        benchmark::ClobberMemory();
        access_done(began);
    }
    benchmark::DoNotOptimize(Run_Access_Times.count);
}
BENCHMARK(BM_AccessTiming);

void BM_AccessClockReading(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(read_access_clock());
}
BENCHMARK(BM_AccessClockReading);

void BM_HistogramAdd(benchmark::State& state)
{
    histogram_clear(&Run_Access_Times);
    int64_t t = 40000;
    for (auto _ : state) {
        histogram_add(&Run_Access_Times, t);
        t = t * 1103515245 % 100000000 + 100;  // times over six decades, so buckets change
    }
    benchmark::DoNotOptimize(Run_Access_Times.count);
}
BENCHMARK(BM_HistogramAdd);
}  // namespace
