// Access times beyond the mean: the histogram's bounds and percentiles, a
// simulated drive of known distribution, the JSON report's distributions,
// the --latency section of the log (and the log without it), and the marks
// of a disturbed measurement.
#include "tests/json_schema.h"
#include "tests/sim_fixture.h"

#include "bench/access_times.h"
#include "random/random.h"
#include "bench/histogram.h"
#include "common/time_text.h"
#include "report/report.h"
#include "bench/random_access.h"
#include "bench/run.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/test_file.h"
#include "platform/drives.h"
#include "windows/percent.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
using nlohmann::json;
constexpr double MB = 1048576.0;
constexpr double MS = 1e-3;
constexpr double BUCKET_ERROR = 1.0 / 128.0;  // the middle of a bucket against any time in it

TEST(Histogram, BucketsTileTheRangeAndHoldTheirTimesWithinTheBound)
{
    for (int b = 0; b + 1 < HISTOGRAM_BUCKETS; ++b)
        ASSERT_EQ(histogram_bucket_upper(b), histogram_bucket_lower(b + 1)) << b;
    const int64_t top = (int64_t{1} << HISTOGRAM_TOP_POWER) - 1;
    std::vector<int64_t> times = {0, 1, 99, 100, 127, 128, 129, 255, 256, 1000, 999999, 1000000, top};
    for (double t = 100.0; t < 1e11; t *= 1.0137) times.push_back(static_cast<int64_t>(t));
    for (int64_t t : times) {
        int b = histogram_bucket(t);
        ASSERT_GE(b, 0);
        ASSERT_LT(b, HISTOGRAM_BUCKETS);
        EXPECT_LE(histogram_bucket_lower(b), t) << t;
        EXPECT_GT(histogram_bucket_upper(b), t) << t;
        double middle = (histogram_bucket_lower(b) + histogram_bucket_upper(b) - 1) / 2.0;
        if (t >= 100) {
            EXPECT_LE(std::fabs(middle - t) / t, BUCKET_ERROR) << t;
        }
    }
    // Beyond the range and below zero: the outer buckets.
    EXPECT_EQ(histogram_bucket(top * 4), HISTOGRAM_BUCKETS - 1);
    EXPECT_EQ(histogram_bucket(-5), 0);
    EXPECT_LE(sizeof(AccessHistogram), 8 * 1024u + 64u);
}

TEST(Histogram, FiguresOfKnownTimes)
{
    auto h = std::make_unique<AccessHistogram>();
    histogram_clear(h.get());
    EXPECT_EQ(histogram_percentile(*h, 0.5), 0.0);
    EXPECT_EQ(histogram_mean(*h), 0.0);
    // 1 to 1000 microseconds, once each, largest first.
    for (int us = 1000; us >= 1; --us) histogram_add(h.get(), int64_t{us} * 1000);
    EXPECT_EQ(h->count, 1000);
    EXPECT_EQ(h->min_nanos, 1000);
    EXPECT_EQ(h->max_nanos, 1000000);
    EXPECT_NEAR(histogram_mean(*h), 500.5e-6, 1e-15);
    EXPECT_NEAR(histogram_stddev(*h), std::sqrt(1000.0 * 1001.0 / 12.0) * 1e-6, 1e-12);
    struct Case { double fraction, expected; };
    const Case cases[] = {{0.5, 500e-6}, {0.9, 900e-6}, {0.99, 990e-6}, {0.999, 999e-6}, {0.0, 1e-6}};
    for (const Case& c : cases)
        EXPECT_NEAR(histogram_percentile(*h, c.fraction), c.expected, c.expected * BUCKET_ERROR) << c.fraction;
    EXPECT_EQ(histogram_percentile(*h, 0.9999), 1000e-6);  // the largest rank is the maximum itself
    // Times close to each other keep their spread.
    histogram_clear(h.get());
    for (int k = 0; k < 1000; ++k) histogram_add(h.get(), 50000000000 + (k % 2 ? 1000 : -1000));
    EXPECT_NEAR(histogram_stddev(*h), 1000e-9 * std::sqrt(1000.0 / 999.0), 1e-12);
}

TEST(Disturbance, TimeTakenByOthersAndWhatStayedIn)
{
    // What other work took in all (the run-queue wait beyond the wake-ups'
    // allowance, steal, stalls), what of it stayed in the figure after the
    // time line left the waits out, and the marks that follow.
    constexpr int64_t ms = 1000000;
    struct Case {
        int64_t run_queue, voluntary, steal, stall;
        int64_t left_out, unattributed, timed_steal;
        double run_seconds, taken, remaining;
        unsigned marks;
    };
    const Case cases[] = {
        {20 * ms, 1000, 0, 0, 0, 0, 0, 1.0, 0.0, 0.0, 0},                      // the wake-ups' allowance (20 ms) exactly
        {21 * ms, 1000, 0, 0, 1 * ms, 0, 0, 1.0, 0.001, 0.0, 0},               // 1 ms beyond it, left out
        {500 * ms, 0, 0, 0, 500 * ms, 0, 0, 1.0, 0.5, 0.0, MARK_LEFT_OUT},     // a third of the work left out
        {0, 0, 9500000, 0, 0, 0, 9500000, 1.0, 0.0095, 0.0095, 0},             // steal just under the 1 % bound
        {0, 0, 10500000, 0, 0, 0, 10500000, 1.0, 0.0105, 0.0105, MARK_STEAL},  // just over it
        {0, 0, 9 * ms, 2 * ms, 0, 0, 9 * ms, 1.0, 0.011, 0.009, 0},            // stalls are out of the spins already
        {12 * ms, 0, 0, 0, 1 * ms, 11 * ms, 0, 1.0, 0.012, 0.011, MARK_NOT_LEFT_OUT},  // waits not left out
        {0, 0, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0, 0},                               // no run
    };
    for (const Case& c : cases) {
        HostLoad before{7, 500, 100 * ms, 3 * ms, 2 * ms, 900 * ms, 40 * ms, 5 * ms, 6 * ms};
        before.wall_nanos = 5000 * ms;
        HostLoad after = before;
        after.involuntary_switches += 4;
        after.voluntary_switches += c.voluntary;
        after.run_queue_nanos += c.run_queue;
        after.steal_nanos += c.steal;
        after.stall_nanos += c.stall;
        after.timed_wall_nanos += static_cast<int64_t>(c.run_seconds * 1e9) + c.left_out;
        after.wall_nanos += static_cast<int64_t>(c.run_seconds * 1e9) + c.left_out;
        after.left_out_nanos += c.left_out;
        after.unattributed_nanos += c.unattributed;
        after.timed_steal_nanos += c.timed_steal;
        Disturbance d = disturbance_between(before, after, c.run_seconds);
        SCOPED_TRACE(testing::Message() << c.run_queue << " " << c.steal << " " << c.unattributed);
        EXPECT_NEAR(d.taken_seconds, c.taken, 1e-12);
        EXPECT_NEAR(d.remaining_seconds, c.remaining, 1e-12);
        EXPECT_NEAR(d.left_out_seconds, c.left_out * 1e-9, 1e-12);
        EXPECT_NEAR(d.wall_seconds, c.run_seconds + c.left_out * 1e-9, 1e-9);
        EXPECT_EQ(d.marks, c.marks);
        EXPECT_EQ(d.disturbed, c.marks != 0);
        EXPECT_EQ(d.involuntary_switches, 4);
        EXPECT_EQ(d.voluntary_switches, c.voluntary);
    }
}

TEST(Disturbance, OtherWorksShareOnlyOfAProcessorTheThreadStayedOn)
{
    // The processor's busy time less the program's own, over the elapsed
    // time; unknown where the thread moved or the ticks are too few.
    constexpr int64_t ms = 1000000;
    struct Case {
        const char* what;
        int after_processor, changes;
        int64_t elapsed, busy, own;
        double share;
    };
    const Case cases[] = {
        {"1 s busy, 0.6 s its own, of 2 s", 6, 0, 2000 * ms, 1000 * ms, 600 * ms, 0.2},
        {"its own alone", 6, 0, 2000 * ms, 600 * ms, 600 * ms, 0.0},
        {"its own on other processors too", 6, 0, 2000 * ms, 300 * ms, 600 * ms, 0.0},
        {"on processor 7 at the end", 7, 0, 2000 * ms, 1000 * ms, 600 * ms, -1.0},
        {"moved and came back", 6, 2, 2000 * ms, 1000 * ms, 600 * ms, -1.0},
        {"200 ms: 20 ticks", 6, 0, 200 * ms, 100 * ms, 0, 0.5},
        {"190 ms: too few ticks", 6, 0, 190 * ms, 100 * ms, 0, -1.0},
    };
    for (const Case& c : cases) {
        HostLoad before;
        before.wall_nanos = 5000 * ms;
        before.processor = 6;
        before.processor_changes = 3;
        before.processor_busy_nanos = 70000 * ms;
        before.own_cpu_nanos = 900 * ms;
        HostLoad after = before;
        after.processor = c.after_processor;
        after.processor_changes += c.changes;
        after.wall_nanos += c.elapsed;
        after.processor_busy_nanos += c.busy;
        after.own_cpu_nanos += c.own;
        EXPECT_NEAR(disturbance_between(before, after, 1.0).other_work_share, c.share, 1e-12) << c.what;
    }
}

TEST(Disturbance, EachCauseOfAMarkAtItsBound)
{
    // A measurement of 2 s on the wall clock, 1.9 s of it timed work and
    // 1.8 s its figure; each case moves one figure to its bound or either
    // side of it.
    auto quiet = [] {
        Disturbance d;
        d.elapsed_seconds = 2.0;
        d.wall_seconds = 1.9;
        d.run_seconds = 1.8;
        d.processor = 13;
        d.processors = 15;
        d.runnable_tasks = 3.0;
        return d;
    };
    struct Case {
        const char* what;
        void (*change)(Disturbance&);
        unsigned marks;
        const char* text;
    };
    const Case cases[] = {
        {"quiet", [](Disturbance&) {}, 0, ""},
        {"6 preemptions a second", [](Disturbance& d) { d.involuntary_switches = 6; }, 0, ""},
        {"25 a second, the bound", [](Disturbance& d) { d.involuntary_switches = 50; }, 0, ""},
        {"25.5 a second", [](Disturbance& d) { d.involuntary_switches = 51; }, MARK_PREEMPTED,
         "shared processor: 26 preemptions a second"},
        {"502 a second", [](Disturbance& d) { d.involuntary_switches = 1004; }, MARK_PREEMPTED,
         "shared processor: 502 preemptions a second"},
        {"2 switches in 50 ms: too few", [](Disturbance& d) { d.involuntary_switches = 2; d.elapsed_seconds = 0.05; }, 0, ""},
        {"3 switches in 50 ms", [](Disturbance& d) { d.involuntary_switches = 3; d.elapsed_seconds = 0.05; },
         MARK_PREEMPTED, "shared processor: 60 preemptions a second"},
        {"other work 10 % of the processor, the bound", [](Disturbance& d) { d.other_work_share = 0.10; }, 0, ""},
        {"other work 11 %", [](Disturbance& d) { d.other_work_share = 0.11; }, MARK_PREEMPTED,
         "shared processor: other work took 11 % of processor 13"},
        {"other work 95 %, 502 preemptions a second",
         [](Disturbance& d) { d.other_work_share = 0.95; d.involuntary_switches = 1004; }, MARK_PREEMPTED,
         "shared processor: 502 preemptions a second"},
        {"steal 19 ms of 2 s", [](Disturbance& d) { d.steal_seconds = 0.019; }, 0, ""},
        {"steal 20 ms, the bound", [](Disturbance& d) { d.steal_seconds = 0.020; }, 0, ""},
        {"steal 80 ms", [](Disturbance& d) { d.steal_seconds = 0.080; }, MARK_STEAL, "steal 4 % of its time on processor 13"},
        {"14.9 runnable on 15", [](Disturbance& d) { d.runnable_tasks = 14.9; }, 0, ""},
        {"15 runnable on 15", [](Disturbance& d) { d.runnable_tasks = 15.0; }, 0, ""},
        {"15.1 runnable on 15", [](Disturbance& d) { d.runnable_tasks = 15.1; }, MARK_MACHINE_BUSY,
         "machine busy: 15.1 runnable tasks on 15 processors"},
        {"runnable unknown", [](Disturbance& d) { d.runnable_tasks = 40.0; d.processors = 0; }, 0, ""},
        {"over the processors in 1 % of the samples, the bound", [](Disturbance& d) { d.busy_sample_share = 0.01; }, 0, ""},
        {"in 1.1 % of them", [](Disturbance& d) { d.busy_sample_share = 0.011; }, MARK_MACHINE_BUSY,
         "machine busy: more runnable tasks than its 15 processors in 1 % of its samples"},
        {"in 12 % of them, 9.7 on average", [](Disturbance& d) { d.busy_sample_share = 0.12; d.runnable_tasks = 9.7; },
         MARK_MACHINE_BUSY, "machine busy: more runnable tasks than its 15 processors in 12 % of its samples"},
        {"stopped once", [](Disturbance& d) { d.stops = 1; d.stopped_seconds = 3.0; d.left_out_seconds = 3.0; }, MARK_STOPPED,
         "stopped 1 time: 3.00 s left out"},
        {"left out 95 ms of 1.9 s, the bound", [](Disturbance& d) { d.left_out_seconds = 0.095; }, 0, ""},
        {"left out 96 ms", [](Disturbance& d) { d.left_out_seconds = 0.096; }, MARK_LEFT_OUT,
         "left out 5 % of its time (waits for a processor)"},
        {"not left out 18 ms of 1.8 s, the bound", [](Disturbance& d) { d.unattributed_seconds = 0.018; }, 0, ""},
        {"not left out 19 ms", [](Disturbance& d) { d.unattributed_seconds = 0.019; }, MARK_NOT_LEFT_OUT,
         "other work took 1.1 % of its time that could not be left out"},
        {"shared and busy", [](Disturbance& d) { d.involuntary_switches = 500; d.runnable_tasks = 20.0; },
         MARK_PREEMPTED | MARK_MACHINE_BUSY,
         "shared processor: 250 preemptions a second; machine busy: 20.0 runnable tasks on 15 processors"},
    };
    for (const Case& c : cases) {
        Disturbance d = quiet();
        c.change(d);
        d.marks = disturbance_marks(d);
        EXPECT_EQ(d.marks, c.marks) << c.what;
        EXPECT_EQ(marks_text(d), c.text) << c.what;
    }
}

class AccessTimesTest : public DriveTest {
protected:
    // A drive whose positioning costs repeat every 100 accesses: 90 of 1 ms,
    // 9 of 5 ms and 1 of 50 ms, transfers costing nothing.
    void prepare_pattern_drive()
    {
        SimDriveModel m;
        m.bytes_per_second = 1e15;
        prepare_drive(m, 4);
        create_test_file();
        set_active_window(&progress);
        init_percentage_window(RUN_BAR, 0, 3, 9, 1, 51, 3, 0, 2, 0xB0);
        std::vector<double> pattern(100, 1 * MS);
        for (int k = 3; k < 100; k += 10) pattern[static_cast<std::size_t>(k)] = 5 * MS;
        pattern[53] = 50 * MS;
        sim_drive_model().access_pattern_seconds = pattern;
    }
};

TEST_F(AccessTimesTest, DriveOfKnownDistributionGivesItsPercentilesAndMean)
{
    prepare_pattern_drive();
    // A first run of 10 (14 ms) is too short for the budget; the next, of
    // 100, covers the pattern once and is the reported run.
    Raw_Decent_Time = 0.16f;
    double mean = 0.0;
    prolonged_random_access_test(fp0, 0, 4 * 1048576, temp_read0, nullptr, 512, 100, 0, -1, &mean);
    keep_access_times(raw_times_key(0, 512), "Raw read 512 B");
    const AccessTimesReport* t = find_access_times(Run_Report.access_times, raw_times_key(0, 512));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 100);
    EXPECT_EQ(t->min_seconds, 1 * MS);
    EXPECT_EQ(t->max_seconds, 50 * MS);
    EXPECT_NEAR(t->p50_seconds, 1 * MS, 1 * MS * BUCKET_ERROR);
    EXPECT_NEAR(t->p90_seconds, 1 * MS, 1 * MS * BUCKET_ERROR);
    EXPECT_NEAR(t->p99_seconds, 5 * MS, 5 * MS * BUCKET_ERROR);
    EXPECT_EQ(t->p99_9_seconds, 50 * MS);
    EXPECT_NEAR(t->mean_seconds, 1.85 * MS, 1e-12);
    // The percentiles' intervals from the ranks' binomial spread: the median's
    // ranks 41 to 60 all take 1 ms; the 99th's reach from rank 98 (5 ms) to
    // the largest time.
    EXPECT_NEAR(t->p50_low_seconds, 1 * MS, 1 * MS * BUCKET_ERROR);
    EXPECT_NEAR(t->p50_high_seconds, 1 * MS, 1 * MS * BUCKET_ERROR);
    EXPECT_NEAR(t->p99_low_seconds, 5 * MS, 5 * MS * BUCKET_ERROR);
    EXPECT_EQ(t->p99_high_seconds, 50 * MS);
    // The interval timer's mean of the same run agrees within 1 %.
    EXPECT_NEAR(t->mean_seconds, mean, mean * 0.01);
    int64_t in_buckets = 0;
    for (const AccessBucketCount& b : t->buckets) in_buckets += b.count;
    EXPECT_EQ(t->buckets.size(), 3u);
    EXPECT_EQ(in_buckets, 100);
    EXPECT_FALSE(t->disturbance.disturbed);
}

TEST_F(AccessTimesTest, TheIntervalOfARawFigureHoldsItsTrueValueNineteenTimesInTwenty)
{
    // Every positioning costs 1 ms and an exponentially distributed time of
    // mean 1 ms more, drawn anew in every seeded run: the true mean access
    // time is the figure without the spread plus 1 ms.
    prepare_pattern_drive();
    sim_drive_model().access_pattern_seconds.clear();
    sim_drive_model().access_seconds = 1 * MS;
    Raw_Decent_Time = 0.5f;
    auto measure = [](double* figure) {
        seed = 4711;  // the same records in every run
        Run_Report.access_times.clear();
        prolonged_random_access_test(fp0, 0, 4 * 1048576, temp_read0, nullptr, 8192, 100, 0, -1, figure);
        keep_access_times(raw_times_key(0, 8192), "Raw read 8192 B");
        return *find_access_times(Run_Report.access_times, raw_times_key(0, 8192));
    };
    double steady = 0.0;
    AccessTimesReport without = measure(&steady);
    EXPECT_NEAR(without.interval_half_seconds, 0.0, 1e-9);  // no spread, no interval
    const double truth = steady + 1 * MS;
    sim_drive_model().access_jitter_seconds = 1 * MS;
    int held = 0;
    std::vector<double> widths;
    for (uint64_t run = 1; run <= 100; ++run) {
        sim_drive_model().jitter_seed = run;
        double figure = 0.0;
        AccessTimesReport t = measure(&figure);
        ASSERT_GT(t.interval_half_seconds, 0.0);
        ASSERT_GE(t.runs, 3);
        held += std::fabs(figure - truth) <= t.interval_half_seconds ? 1 : 0;
        widths.push_back(t.interval_half_seconds / truth);
    }
    EXPECT_GE(held, 90);
    EXPECT_LE(held, 99);
    // And the interval says something: half of them within 5 % of the figure.
    std::sort(widths.begin(), widths.end());
    EXPECT_LT(widths[50], 0.05);
}

TEST(Interval, RunsMeansWidenItOnlyBeyondTheirOwnSpread)
{
    constexpr double us = 1e-6;
    struct Case {
        const char* what;
        std::vector<RunMean> runs;
        double half;
    };
    const Case cases[] = {
        {"no runs", {}, 0.0},
        {"one run", {{100 * us, 2 * us, 1000}}, 1.96 * 2 * us},
        {"runs that agree", {{101 * us, 10 * us, 100}, {99 * us, 3 * us, 1000}, {100 * us, 2 * us, 2000}}, 1.96 * 2 * us},
        {"a run without spread takes no part", {{500 * us, 0.0, 1000}, {100 * us, 2 * us, 1000}}, 1.96 * 2 * us},
        {"nor one of 99 accesses", {{500 * us, 2 * us, 99}, {100 * us, 2 * us, 1000}}, 1.96 * 2 * us},
        // Two runs 20 us apart with errors of 2 us: Q = 50, one degree of
        // freedom, weights of 1/4 us^-2 each: the runs' variance is 49 / (1/4) us^2.
        {"runs apart", {{120 * us, 2 * us, 100}, {100 * us, 2 * us, 1000}}, 1.96 * std::sqrt(4.0 + 196.0) * us},
        // 5.5 us apart: Q = 3.78, under 3.841, chance; 5.6 us: Q = 3.92, beyond it.
        {"runs just close enough", {{105.5 * us, 2 * us, 100}, {100 * us, 2 * us, 1000}}, 1.96 * 2 * us},
        {"runs just too far apart", {{105.6 * us, 2 * us, 100}, {100 * us, 2 * us, 1000}},
         1.96 * std::sqrt(4.0 + (3.92 - 1.0) / 0.25) * us},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(interval_half_width(c.runs.data(), static_cast<int>(c.runs.size())), c.half, 1e-12) << c.what;
    EXPECT_EQ(standard_error(3.0, 1), 0.0);
    EXPECT_DOUBLE_EQ(standard_error(3.0, 9), 1.0);
}

// Whole batch runs on a quick simulated drive.
class LatencyRunTest : public RunTest {
protected:
    SimDriveModel model;
    void SetUp() override
    {
        RunTest::SetUp();
        model.access_seconds = 0.001;
        model.bytes_per_second = 4.0 * MB;
        model.direct_io_unit = 512;
        use_drive(model);
    }
    // A fresh machine and program, as for a new process, in the same start directory.
    void restart()
    {
        sim_start();
        reset_program_state();
        drives_add_host(start_dir.c_str(), "testfs", "testdev");
        drives_set_start(start_dir.c_str());
        use_drive(model);
    }
    // The same on a machine with twenty runnable tasks on four processors at
    // every key test.
    void restart_on_a_busy_machine()
    {
        restart();
        sim_host_load().processors = 4;
        sim_on_service([] {
            sim_host_load().runnable_samples += 1;
            sim_host_load().runnable_sum += 20;
        });
    }
    int run(const std::string& log, bool latency)
    {
        std::vector<std::string> args = {"--batch", "-DD", "-S2", "-T1", "--json=" + path("r.json"), "-L" + path(log)};
        if (latency) args.push_back("--latency");
        return run_program(args);
    }
    json report()
    {
        json j = json::parse(read_text_file(path("r.json")), nullptr, false);
        EXPECT_FALSE(j.is_discarded());
        for (const std::string& p : schema_problems(report_schema(), j)) ADD_FAILURE() << "schema: " << p;
        return j;
    }
};

// The measurements a run reports distributions for, with their JSON objects.
std::vector<json> measurements(const json& r)
{
    std::vector<json> all;
    for (const char* half : {"read_first_quarter", "read_last_quarter", "write_first_quarter", "write_last_quarter"})
        all.push_back(r["fat_access_times"][half]);
    for (const json& row : r["raw"]) {
        all.push_back(row["read_access_times"]);
        all.push_back(row["write_access_times"]);
    }
    for (const json& a : r["applications"]) all.push_back(a["access_times"]);
    return all;
}

// The log without the lines that carry the clock's date and time.
std::string without_dates(const std::string& log)
{
    std::string out;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        end = end == std::string::npos ? log.size() : end + 1;
        std::string line = log.substr(at, end - at);
        bool dated = line.find("Benchmark run on") != std::string::npos ||
                     line.find("Benchmark stopped on") != std::string::npos;
        if (!dated) out += line;
        at = end;
    }
    return out;
}

TEST_F(LatencyRunTest, ReportHasEveryDistributionAndTheSectionIsTheOnlyChangeOfTheLog)
{
    model.far_extra_seconds = -0.000001;  // the last quarter a microsecond quicker: FAT latencies of 0
    restart();
    ASSERT_EQ(run("plain.log", false), 0);
    std::string plain = read_text_file(path("plain.log"));
    EXPECT_EQ(plain.find("Access time distribution"), std::string::npos);
    json r = report();
    EXPECT_EQ(r["schema_version"], 4);
    std::vector<json> all = measurements(r);
    ASSERT_EQ(all.size(), 4u + 8u + 6u);
    for (const json& t : all) {
        ASSERT_TRUE(t.is_object());
        EXPECT_GT(t["count"].get<int64_t>(), 0);
        EXPECT_LE(t["min_seconds"].get<double>(), t["p50_seconds"].get<double>());
        EXPECT_LE(t["p50_seconds"].get<double>(), t["p99_seconds"].get<double>());
        EXPECT_LE(t["p99_99_seconds"].get<double>(), t["max_seconds"].get<double>());
        int64_t in_buckets = 0;
        for (const json& b : t["buckets"]) in_buckets += b[2].get<int64_t>();
        EXPECT_EQ(in_buckets, t["count"].get<int64_t>());
        EXPECT_FALSE(t["disturbed"].get<bool>());
    }
    // A raw figure is the mean of its reported run: the mean of its accesses.
    for (const json& row : r["raw"])
        for (const char* kind : {"read", "write"}) {
            double figure = row[std::string(kind) + "_seconds"].get<double>();
            EXPECT_NEAR(row[std::string(kind) + "_access_times"]["mean_seconds"].get<double>(), figure, figure * 0.01);
        }

    restart();
    ASSERT_EQ(run("latency.log", true), 0);
    std::string with = read_text_file(path("latency.log"));
    std::size_t section = with.find("\nAccess time distribution (each time in ns, us, ms or s)\n");
    ASSERT_NE(section, std::string::npos);
    std::size_t trailer = with.find("\n\n[End of report]", section);
    ASSERT_NE(trailer, std::string::npos);
    // Without --latency the log is the same, byte for byte, but for the section.
    EXPECT_EQ(without_dates(plain), without_dates(with.substr(0, section) + with.substr(trailer)));
    // One line per measurement, figures from the same distributions as the JSON report's.
    json again = report();
    const json& first = again["raw"][1]["read_access_times"];
    char line[200];
    auto shown = [&](const char* key) { return scaled_time(first[key].get<double>()); };
    double half = first["interval_mean_seconds"][1].get<double>() - first["mean_seconds"].get<double>();
    std::snprintf(line, sizeof line, "%-32s %9lld %9s %9s %9s %9s %9s %9s %9s %9s\n", "Raw read 512 B",
                  static_cast<long long>(first["count"].get<int64_t>()), shown("min_seconds").c_str(),
                  shown("p50_seconds").c_str(), shown("p90_seconds").c_str(), shown("p99_seconds").c_str(),
                  shown("p99_9_seconds").c_str(), shown("max_seconds").c_str(), shown("mean_seconds").c_str(),
                  scaled_time(half).c_str());
    EXPECT_NE(with.find(line, section), std::string::npos) << line;
    // The probes' rates with the intervals the JSON report gives them, and
    // the cache sizes' brackets.
    for (const auto& [label, rate] : {std::pair("Write transfer rate (creation)", "write_rate_bytes_per_second"),
                                      std::pair("Read transfer rate", "read_rate_bytes_per_second")}) {
        const json& interval = again[std::string("interval_") + rate];
        ASSERT_TRUE(interval.is_array()) << rate;
        std::string range = mib_per_second_text(interval[0].get<double>(), false) + "-" +
                            mib_per_second_text(interval[1].get<double>(), false);
        std::snprintf(line, sizeof line, "%-32s %9s %9s\n", label,
                      mib_per_second_text(again[rate].get<double>(), false).c_str(), range.c_str());
        EXPECT_NE(with.find(line, section), std::string::npos) << line;
    }
    for (const char* label : {"\nDeferred-write cache size  ", "\nRead cache size  "})
        EXPECT_NE(with.find(label, section), std::string::npos) << label;
    std::string body = with.substr(section, trailer - section);
    int lines = 0;
    for (char c : body) lines += c == '\n';
    // The FAT latencies are 0: each is said in words once, with
    // the means it came from.
    int notes = 0;
    for (const char* kind : {"read", "write"}) {
        ASSERT_EQ(again[std::string("fat_") + kind + "_latency_seconds"].get<double>(), 0.0);
        std::string note = std::string("Note: FAT ") + kind + " latency 0: the " + kind + "s in the file's last quarter (mean ";
        std::size_t at = body.find(note);
        EXPECT_NE(at, std::string::npos) << body;
        EXPECT_EQ(body.find(note, at + 1), std::string::npos);
        notes += at != std::string::npos;
    }
    // Blank, heading, column names, the measurements, the probes' heading,
    // two rates and two caches, the notes.
    EXPECT_EQ(lines, 3 + static_cast<int>(all.size()) + 5 + notes);
    // The batch run's standard output is the whole log, section included.
    EXPECT_EQ(sim_standard_output(), with);
}

// The figures of a run (every raw time, mix rate, latency, probe rate and
// verdict), for comparing two runs.
std::vector<std::pair<std::string, double>> figures_of(const json& r)
{
    std::vector<std::pair<std::string, double>> f;
    for (const char* key : {"write_rate_bytes_per_second", "read_rate_bytes_per_second", "fat_read_latency_seconds",
                            "fat_write_latency_seconds"})
        f.push_back({key, r[key].get<double>()});
    for (const json& row : r["raw"])
        for (const char* key : {"read_seconds", "write_seconds"})
            f.push_back({key + std::to_string(row["record_bytes"].get<int>()), row[key].get<double>()});
    for (const json& a : r["applications"]) f.push_back({a["name"].get<std::string>(), a["io_per_second"].get<double>()});
    for (const char* cache : {"deferred_write_cache", "read_cache"})
        f.push_back({cache, static_cast<double>(r[cache]["upper_bytes"].is_null() ? -1 : r[cache]["upper_bytes"].get<int64_t>())});
    return f;
}

TEST_F(LatencyRunTest, EveryFigureHasItsIntervalCarriedThroughRatesAndRelativeFigures)
{
    model.access_jitter_seconds = 0.001;
    model.far_extra_seconds = 0.003;  // a FAT latency of 2 ms
    restart();
    ASSERT_EQ(run("r.log", false), 0);
    json r = report();
    auto brackets = [](const json& interval, double figure, const std::string& what) {
        ASSERT_TRUE(interval.is_array()) << what;
        EXPECT_LT(interval[0].get<double>(), figure) << what;
        EXPECT_GT(interval[1].get<double>(), figure) << what;
    };
    for (const json& row : r["raw"])
        for (const char* kind : {"read", "write"}) {
            std::string what = std::string(kind) + " " + std::to_string(row["record_bytes"].get<int>());
            double figure = row[std::string(kind) + "_seconds"].get<double>();
            const json& interval = row[std::string("interval_") + kind + "_seconds"];
            brackets(interval, figure, what);
            EXPECT_LT(interval[1].get<double>() - interval[0].get<double>(), 0.5 * figure) << what;
            // The figure's interval is its accesses' mean's, moved to the figure.
            const json& times = row[std::string(kind) + "_access_times"];
            EXPECT_NEAR(row[std::string("interval_") + kind + "_seconds"][1].get<double>() - figure,
                        times["interval_mean_seconds"][1].get<double>() - times["mean_seconds"].get<double>(), 1e-12)
                << what;
        }
    for (const json& a : r["applications"]) {
        std::string name = a["name"].get<std::string>();
        double io = a["io_per_second"].get<double>(), relative = a["relative"].get<double>();
        brackets(a["interval_io_per_second"], io, name);
        brackets(a["interval_relative"], relative, name);
        // A rate's interval is its time's carried through: 1/(t + h) .. 1/(t - h).
        double h = a["access_times"]["interval_mean_seconds"][1].get<double>() - a["access_times"]["mean_seconds"].get<double>();
        EXPECT_NEAR(a["interval_io_per_second"][0].get<double>(), 1.0 / (1.0 / io + h), 1e-9 * io) << name;
        EXPECT_NEAR(a["interval_relative"][1].get<double>() / a["interval_io_per_second"][1].get<double>(), relative / io,
                    1e-9)
            << name;
    }
    for (const char* fat : {"fat_read_latency_seconds", "fat_write_latency_seconds"})
        brackets(r[std::string("interval_") + fat], r[fat].get<double>(), fat);
    // The access overheads: a row's time less its transfer and the FAT latency.
    for (const char* kind : {"read", "write"}) {
        const json& o = r["raw_overhead"];
        brackets(o[std::string("interval_") + kind + "_seconds"], o[std::string(kind) + "_seconds"].get<double>(), kind);
        brackets(o[std::string("interval_") + kind + "_accesses_per_second"],
                 o[std::string(kind) + "_accesses_per_second"].get<double>(), kind);
    }
}

TEST_F(LatencyRunTest, TheHeadingSaysHowFarTheClockCanBeTrusted)
{
    struct Case {
        double wakeup_wait;
        double left_out;  // what the time line leaves out of ten 3 ms sleeps
    };
    // A wake-up's wait for a processor beyond 20 us is left out of the
    // timer's time: the work's own time, no error of the timer.
    const Case cases[] = {{0.0, 0.0}, {0.000020, 0.0}, {0.001, 10 * (0.001 - 0.000020)}};
    for (const Case& c : cases) {
        restart();
        sim_set_wakeup_wait(c.wakeup_wait);
        ASSERT_EQ(run("r.log", false), 0);
        const json check = report()["clock_check"];
        SCOPED_TRACE(c.wakeup_wait);
        EXPECT_NEAR(check["spin_seconds"].get<double>(), 0.03, 1e-12);
        EXPECT_NEAR(check["blocking_seconds"].get<double>(), 0.03, 1e-12);
        EXPECT_NEAR(check["spin_error_seconds"].get<double>(), 0.0, 3e-6);  // a few polling passes
        EXPECT_NEAR(check["blocking_error_seconds"].get<double>(), 0.0, 3e-6);
        EXPECT_NEAR(check["blocking_left_out_seconds"].get<double>(), c.left_out, 1e-9);
        EXPECT_EQ(check["spin_left_out_seconds"], 0.0);
        EXPECT_EQ(check["reading_seconds"], 0.0);  // the simulated clock costs nothing to read
        EXPECT_NEAR(check["polling_pass_seconds"].get<double>(), 1e-6, 1e-11);
        EXPECT_GT(check["check_seconds"].get<double>(), 0.06);
        EXPECT_LT(check["check_seconds"].get<double>(), 0.5);  // a fraction of a second
    }
}

// The marked measurements of a report, and those marked for the cause.
int marked(const std::vector<json>& all, const char* cause = nullptr)
{
    int n = 0;
    for (const json& t : all) {
        bool hit = t["disturbed"].get<bool>();
        if (cause) {
            hit = false;
            for (const json& m : t["time_line"]["marks"]) hit = hit || m["cause"] == cause;
        }
        n += hit ? 1 : 0;
    }
    return n;
}

int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(LatencyRunTest, WaitsForAProcessorAreLeftOutAndTheSharedProcessorMarked)
{
    ASSERT_EQ(run("quiet.log", false), 0);
    std::vector<std::pair<std::string, double>> quiet = figures_of(report());
    // Every key test (after each access or operation) finds that the thread
    // was put off its processor and waited 1 ms for it: as long as a whole
    // access here. The probes test the key between their timed reads and
    // writes; there the transfers of the file's first and last bytes wait
    // 50 ms.
    model.stall_at = {0, static_cast<int64_t>(2 * MB) - 1};
    model.stall_seconds = 0.05;
    restart();
    sim_on_service([] {
        sim_advance(0.001);
        sim_host_load().run_queue_nanos += 1000000;
        sim_host_load().involuntary_switches += 1;
    });
    testing::internal::CaptureStderr();
    ASSERT_EQ(run("busy.log", false), 0);
    std::string errors = testing::internal::GetCapturedStderr();
    json r = report();
    std::vector<std::pair<std::string, double>> busy = figures_of(r);
    ASSERT_EQ(busy.size(), quiet.size());
    for (std::size_t k = 0; k < quiet.size(); ++k)
        EXPECT_NEAR(busy[k].second, quiet[k].second, 1e-9 * std::fabs(quiet[k].second)) << quiet[k].first;
    // The waits are out of every figure, but a processor shared that often
    // still marks every measurement, with its cause and figures.
    std::vector<json> all = measurements(r);
    EXPECT_EQ(marked(all, "shared processor"), static_cast<int>(all.size()));
    EXPECT_EQ(marked(all, "not left out"), 0);
    for (const json& t : all) {
        const json& line = t["time_line"];
        EXPECT_TRUE(t["disturbed"].get<bool>());
        EXPECT_GT(t["disturbance"]["preemptions_per_second"].get<double>(), 25.0);
        EXPECT_EQ(line["marks"][0]["text"].get<std::string>().rfind("shared processor: ", 0), 0u) << line["marks"];
        EXPECT_GT(line["left_out_seconds"].get<double>(), 0.0);
        EXPECT_EQ(line["remaining_seconds"].get<double>(), 0.0);
        // The figure's time is the wall time less what was left out.
        EXPECT_GT(line["wall_seconds"].get<double>(), t["disturbance"]["run_seconds"].get<double>());
        EXPECT_NEAR(line["wall_seconds"].get<double>() - line["left_out_seconds"].get<double>(),
                    t["disturbance"]["run_seconds"].get<double>(), 1e-5);  // a few polling passes
    }
    for (const char* probe : {"creation", "read_cache", "read_rate"})
        EXPECT_GT(r["probe_time_lines"][probe]["left_out_seconds"].get<double>(), 0.0) << probe;
    EXPECT_EQ(occurrences(errors, "quorvane: warning: Raw read 512 B is marked: shared processor: "), 1) << errors;
    EXPECT_NE(errors.find(" measurements marked (shared processor "), std::string::npos) << errors;
}

TEST_F(LatencyRunTest, StopsOfTheProgramAreLeftOutAndMarked)
{
    int services = 0;
    sim_on_service([&] { ++services; });
    ASSERT_EQ(run("quiet.log", false), 0);
    std::vector<std::pair<std::string, double>> quiet = figures_of(report());
    // Four stops of 3 s between accesses, late in the run (in the
    // application suite), and a stop of 3 s inside the transfers of the
    // file's first and last bytes (the probes make them).
    const int all_services = services;
    model.stall_at = {0, static_cast<int64_t>(2 * MB) - 1};
    model.stall_seconds = 3.0;
    model.stall_is_stop = true;
    restart();
    services = 0;
    sim_on_service([&] {
        ++services;
        for (int k = 0; k < 4; ++k)
            if (services == all_services * (80 + 4 * k) / 100) sim_stop_program(3.0);
    });
    testing::internal::CaptureStderr();
    ASSERT_EQ(run("stopped.log", true), 0);
    std::string errors = testing::internal::GetCapturedStderr();
    json r = report();
    std::vector<std::pair<std::string, double>> stopped = figures_of(r);
    ASSERT_EQ(stopped.size(), quiet.size());
    for (std::size_t k = 0; k < quiet.size(); ++k)
        EXPECT_NEAR(stopped[k].second, quiet[k].second, 1e-9 * std::fabs(quiet[k].second)) << quiet[k].first;
    std::vector<json> all = measurements(r);
    int stops = 0;
    for (const json& t : all) {
        stops += t["disturbance"]["stops"].get<int>();
        EXPECT_LT(t["max_seconds"].get<double>(), 1.0);  // no access holds a stop
        bool held = t["disturbance"]["stops"].get<int>() > 0;
        EXPECT_EQ(t["disturbed"].get<bool>(), held);
        if (held) {
            EXPECT_NEAR(t["disturbance"]["stopped_seconds"].get<double>(), 3.0 * t["disturbance"]["stops"].get<int>(), 1e-6);
        }
    }
    int in_probes = 0;
    for (const char* probe : {"creation", "read_cache", "read_rate"})
        in_probes += marked({json{{"disturbed", r["probe_time_lines"][probe]["disturbed"]},
                                  {"time_line", r["probe_time_lines"][probe]}}}, "stopped");
    EXPECT_GE(stops, 4);
    EXPECT_GT(marked(all, "stopped"), 0);
    EXPECT_GT(in_probes, 0);
    EXPECT_NE(errors.find(" is marked: stopped "), std::string::npos) << errors;
    std::string log = read_text_file(path("stopped.log"));
    EXPECT_NE(log.find("  marked\n    stopped "), std::string::npos);
}

TEST_F(LatencyRunTest, AMachineBusyAsAWholeMarksWhatRanThen)
{
    restart_on_a_busy_machine();
    testing::internal::CaptureStderr();
    ASSERT_EQ(run("busy.log", false), 0);
    std::string errors = testing::internal::GetCapturedStderr();
    std::vector<json> all = measurements(report());
    EXPECT_EQ(marked(all, "machine busy"), static_cast<int>(all.size()));
    EXPECT_EQ(marked(all), static_cast<int>(all.size()));
    EXPECT_NE(errors.find("is marked: machine busy: 20.0 runnable tasks on 4 processors"), std::string::npos) << errors;
}

TEST_F(LatencyRunTest, ABurstOfLoadMarksTheReadCacheProbeItMisjudged)
{
    // A drive with no cache, held up for 20 ms in one block of the
    // read-cache probe's (its helper waited for a processor) while the
    // machine had 20 runnable tasks on 8 processors; every other sample
    // finds 3. The slow block ends the probe with a cache claimed, and the
    // burst, too short to move the average past 8, marks it.
    const int64_t slow_block = static_cast<int64_t>(2 * MB) - 9 * 65536 - 512;  // the end of its tenth block
    model.stall_at = {slow_block};
    model.stall_seconds = 0.02;
    model.stall_is_drive = true;
    restart();
    sim_host_load().processors = 8;
    sim_on_service([slow_block] {
        std::vector<SimTransfer> recent = sim_drive_recent_transfers();
        bool burst = !recent.empty() && recent.back().offset <= slow_block &&
                     slow_block < recent.back().offset + recent.back().length;
        sim_host_load().runnable_samples += 1;
        sim_host_load().runnable_sum += burst ? 20 : 3;
        sim_host_load().runnable_over_samples += burst ? 1 : 0;
    });
    testing::internal::CaptureStderr();
    ASSERT_EQ(run("burst.log", false), 0);
    std::string errors = testing::internal::GetCapturedStderr();
    json r = report();
    EXPECT_EQ(r["read_cache"]["verdict"], "between") << r["read_cache"].dump();
    const json& probe = r["probe_time_lines"]["read_cache"];
    ASSERT_EQ(probe["marks"].size(), 1u) << probe.dump();
    EXPECT_EQ(probe["marks"][0]["cause"], "machine busy");
    EXPECT_NE(probe["marks"][0]["text"].get<std::string>().find("of its samples"), std::string::npos);
    EXPECT_NE(errors.find("the read-cache probe is marked: machine busy"), std::string::npos) << errors;
    // What ran outside the burst is not marked.
    EXPECT_LT(marked(measurements(r), "machine busy"), static_cast<int>(measurements(r).size()));
}

TEST_F(LatencyRunTest, AMarkedUserCaseIsNamedOnStandardErrorAsText)
{
    // A case's name is the user's bytes: an escape sequence in it reaches
    // standard error as text, not as a command to the terminal.
    std::FILE* cases = std::fopen(path("cases.qvx").c_str(), "w");
    ASSERT_NE(cases, nullptr);
    std::fputs("%Mail\x1b]2;owned\x07\n100 R 0 512\n", cases);
    std::fclose(cases);
    restart_on_a_busy_machine();
    testing::internal::CaptureStderr();
    ASSERT_EQ(run_program({"--batch", "-DD", "-S2", "-T1", "-U" + path("cases.qvx"), "--json=" + path("r.json")}), 0);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find('\x1b'), std::string::npos) << errors;
    EXPECT_NE(errors.find("quorvane: warning: Mail\\x1B]2;owned\\x07 is marked: machine busy"), std::string::npos)
        << errors;
}

TEST_F(LatencyRunTest, StealStaysInAndMarksEveryMeasurementItDisturbed)
{
    // The hypervisor takes 1 ms at every key test and 50 ms in the
    // transfers of the file's first and last bytes: nothing the thread can
    // tell apart from its own work, so it stays in, marked.
    model.stall_at = {0, static_cast<int64_t>(2 * MB) - 1};
    model.stall_seconds = 0.05;
    model.stall_is_steal = true;
    restart();
    sim_on_service([] {
        sim_advance(0.001);
        sim_host_load().steal_nanos += 1000000;
    });
    testing::internal::CaptureStderr();
    ASSERT_EQ(run("busy.log", true), 0);
    std::string errors = testing::internal::GetCapturedStderr();
    json r = report();
    std::vector<json> all = measurements(r);
    EXPECT_EQ(occurrences(errors, " is marked: steal "), static_cast<int>(all.size()) + 3)  // and the three probes
        << errors;
    EXPECT_NE(errors.find("quorvane: warning: Raw write 8192 B is marked: steal "), std::string::npos) << errors;
    EXPECT_NE(errors.find("quorvane: warning: the read transfer rate is marked: steal "), std::string::npos) << errors;
    EXPECT_NE(errors.find("quorvane: 21 of 21 measurements marked (steal 21"), std::string::npos) << errors;
    for (const json& t : all) {
        EXPECT_TRUE(t["disturbed"].get<bool>());
        const json& d = t["disturbance"];
        EXPECT_GT(d["steal_seconds"].get<double>(), 0.01 * d["elapsed_seconds"].get<double>());
        EXPECT_EQ(t["time_line"]["remaining_seconds"], d["steal_seconds"]);
        EXPECT_EQ(t["time_line"]["left_out_seconds"].get<double>(), 0.0);
        EXPECT_EQ(d["bound_fraction"], 0.01);
    }
    for (const char* probe : {"creation", "read_cache", "read_rate"})
        EXPECT_TRUE(r["probe_time_lines"][probe]["disturbed"].get<bool>()) << probe;
    std::string log = read_text_file(path("busy.log"));
    EXPECT_NE(log.find("  marked\n    steal "), std::string::npos);
    EXPECT_NE(log.find("Marked: 18 of 18 (the processor was shared or the program stopped)"), std::string::npos);
}
}  // namespace
