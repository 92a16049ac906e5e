// The harness's own cost per access in the timed loops: random_access_test
// and do_one_case against a drive that costs nothing (the null engine), on
// the real clock and keyboard. The loop's own timer reports the time, so the
// waits for the tick edges before and after a run are not counted.
#include <benchmark/benchmark.h>

#include "bench/random_access.h"
#include "common/units.h"
#include "bench/test_case_engine.h"
#include "data/application_tests.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/volume.h"
#include "n_timer/n_timer.h"
#include "platform/drive_stream.h"
#include "platform/drives.h"
#include "tests/sim/sim_drive.h"
#include "windows/percent.h"

namespace {
constexpr int32_t ACCESSES_PER_RUN = 200000;

DriveStream* null_drive_file()
{
    static DriveStream* stream = nullptr;
    if (stream) return stream;
    drives_clear();
    SimDriveModel model;
    model.null_engine = true;
    int n = sim_drive_install(model);
    drive_select(n);
    Volume_Info.file_size = 64;
    n_calibrate_timer(&time_per_loop);
    set_active_window(&progress);
    init_percentage_window(RUN_BAR, 0, 3, 9, 1, 51, 3, 0, 2, 0xB0);
    stream = drive_stream_open("Quorvane.tst", StreamOpen::create);
    return stream;
}

void BM_RandomAccessLoop(benchmark::State& state)
{
    DriveStream* stream = null_drive_file();
    const auto record = static_cast<int32_t>(state.range(0));
    double total = 0.0;
    for (auto _ : state) {
        double t = 0.0;
        random_access_test(stream, 0, 64 * BYTES_PER_MEGABYTE, temp_read0, temp_write0, record, 50, 50, ACCESSES_PER_RUN, -1, &t);
        state.SetIterationTime(t);
        total += t;
    }
    state.counters["ns_per_access"] =
        benchmark::Counter(total * 1e9 / (static_cast<double>(state.iterations()) * ACCESSES_PER_RUN));
}
BENCHMARK(BM_RandomAccessLoop)->Arg(512)->Arg(32768)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TestCaseLoop(benchmark::State& state)
{
    DriveStream* stream = null_drive_file();
    TestCase test_case = application_tests[state.range(0)].test_case;
    double total = 0.0;
    for (auto _ : state) {
        do_one_case(stream, temp_read0, temp_write0, &test_case, ACCESSES_PER_RUN, -1);
        state.SetIterationTime(test_case.measured_time);
        total += test_case.measured_time;
    }
    state.SetLabel(test_case.name);
    state.counters["ns_per_operation"] =
        benchmark::Counter(total * 1e9 / (static_cast<double>(state.iterations()) * ACCESSES_PER_RUN));
}
BENCHMARK(BM_TestCaseLoop)->Arg(1)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
