// The progress lines of a batch run on the simulated machine: every line
// names the measurement, the share of the run done and the time left; the
// share only grows, and the estimate comes true.
#include "tests/sim_fixture.h"

#include "bench/batch.h"
#include "bench/run.h"
#include "file_io/check_blocks.h"
#include "file_io/disk_access.h"
#include "file_io/test_file.h"
#include "random/random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr double MB = 1048576.0;

struct ProgressLine {
    std::string text;
    int share;
    int left_seconds;
    int so_far_seconds;
};

// The progress lines of what the run wrote on its plain-message channel.
std::vector<ProgressLine> progress_lines(const std::string& output)
{
    std::vector<ProgressLine> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("quorvane:   ", 0) != 0) continue;
        ProgressLine p{line, -1, -1, -1};
        std::size_t at = line.rfind(": ");
        int left_m, left_s, far_m, far_s;
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, ": %d%% of the run done, %d:%d left, %d:%d so far", &p.share, &left_m,
                        &left_s, &far_m, &far_s) == 5) {
            p.left_seconds = left_m * 60 + left_s;
            p.so_far_seconds = far_m * 60 + far_s;
        }
        lines.push_back(p);
    }
    return lines;
}

class BatchProgressTest : public RunTest {};

// A drive of steady pace: 1 ms to position, 4 MB/s to transfer.
SimDriveModel steady_disk()
{
    SimDriveModel disk;
    disk.access_seconds = 0.001;
    disk.bytes_per_second = 4.0 * MB;
    disk.direct_io_unit = 512;
    return disk;
}

// The virtual time of every progress line the run writes.
std::vector<double> line_times;
void timed_progress()
{
    std::size_t before = sim_console_output().size();
    batch_progress();
    if (sim_console_output().size() != before) line_times.push_back(sim_time());
}
}  // namespace

TEST_F(BatchProgressTest, EveryLineHasTheTimeLeftAndTheEstimateComesTrue)
{
    use_drive(steady_disk());
    std::FILE* cases = std::fopen(path("cases.qvx").c_str(), "w");
    ASSERT_NE(cases, nullptr);
    std::fputs("%Mail server\n70 R 0 512\n30 W 0 512\n%Big reads\n100 R 50 32768\n", cases);
    std::fclose(cases);
    sim_report_progress(batch_progress);
    ASSERT_EQ(run_program({"--batch", "-DD", "-S2", "-T1", "-U" + path("cases.qvx")}), 0);
    const double length = sim_time();
    std::vector<ProgressLine> lines = progress_lines(sim_console_output());
    ASSERT_GT(lines.size(), 20u);
    int previous_share = 0;
    for (const ProgressLine& p : lines) {
        ASSERT_GE(p.left_seconds, 0) << p.text;
        EXPECT_GE(p.share, previous_share) << p.text;
        previous_share = p.share;
    }
    // The lines of a suite say which measurement runs and how many it has.
    const std::string& output = sim_console_output();
    EXPECT_TRUE(std::regex_search(output, std::regex("raw access suite, [0-9]+-byte (reads|writes), [1-8] of 8: ")));
    EXPECT_NE(output.find("FAT latency, reads in the last quarter, 2 of 4: "), std::string::npos);
    EXPECT_NE(output.find("application suite, Transaction Environment, 2 of 6: "), std::string::npos);
    EXPECT_NE(output.find("user-defined suite, Big reads, 2 of 2: "), std::string::npos);
    // The run's length as the last line estimates it is within a tenth of
    // the real length; no line is off by more than a quarter.
    const ProgressLine& last = lines.back();
    EXPECT_NEAR(last.so_far_seconds + last.left_seconds, length, 0.1 * length) << last.text;
    for (const ProgressLine& p : lines)
        EXPECT_NEAR(p.so_far_seconds + p.left_seconds, length, 0.25 * length) << p.text;
    char took[64];
    std::snprintf(took, sizeof took, "quorvane: the run took %d:%02d\n", static_cast<int>(length + 0.5) / 60,
                  static_cast<int>(length + 0.5) % 60);
    EXPECT_NE(output.find(took), std::string::npos) << output.substr(output.size() > 200 ? output.size() - 200 : 0);
}

TEST_F(BatchProgressTest, QuietRunSaysNoProgressAndReportsTheSame)
{
    use_drive(distinct_disk());
    sim_report_progress(batch_progress);
    ASSERT_EQ(run_program({"--batch", "-DD", "-S1", "-T1"}), 0);
    EXPECT_NE(sim_console_output().find("quorvane:   "), std::string::npos);
    std::string report = sim_standard_output();
    for (const char* quiet : {"-q", "--quiet"}) {
        SCOPED_TRACE(quiet);
        // The machine's channels keep what every run of the test wrote.
        std::size_t said = sim_console_output().size(), reported = sim_standard_output().size();
        ASSERT_EQ(run_program({"--batch", quiet, "-DD", "-S1", "-T1"}), 0);
        EXPECT_EQ(sim_console_output().substr(said), "");
        // The whole report all the same, line for line (its figures vary with
        // the phase of the clock).
        std::string quiet_report = sim_standard_output().substr(reported);
        EXPECT_EQ(std::count(quiet_report.begin(), quiet_report.end(), '\n'),
                  std::count(report.begin(), report.end(), '\n'));
        EXPECT_NE(quiet_report.find("[End of report]"), std::string::npos);
    }
}

// On a drive whose pace never changes, every line from the tenth of a
// default-length run on tells the time left to within a tenth of what truly
// remains, beyond its rounding to whole seconds.
TEST_F(BatchProgressTest, OnASteadyDriveEveryLineFromTheTenthOnIsWithinATenth)
{
    use_drive(steady_disk());
    line_times.clear();
    sim_report_progress(timed_progress);
    ASSERT_EQ(run_program({"--batch", "-DD", "-S2"}), 0);
    const double length = sim_time();
    std::vector<ProgressLine> lines = progress_lines(sim_console_output());
    ASSERT_EQ(lines.size(), line_times.size());
    ASSERT_GT(lines.size(), 200u);
    int counted = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const double at = line_times[k], truth = length - at;
        if (at < length / 10) continue;
        ++counted;
        EXPECT_LE(std::max(std::abs(lines[k].left_seconds - truth) - 0.5, 0.0), 0.1 * truth)
            << lines[k].text << " at " << at << " s of " << length << " s";
    }
    EXPECT_GT(counted, 150);
}

// A figure of the method that reads as nothing (a FAT latency of 0, an access
// overhead shown N/A) is said once in words on standard error, with the
// figures it came from; a figure that was measured is not.
TEST_F(BatchProgressTest, FiguresBelowTheMethodsReachAreSaidOnce)
{
    struct Case {
        const char* name;
        double access_seconds, far_extra_seconds;
        bool fat_zero, overhead_unknown;
    };
    const Case cases[] = {
        {"no FAT latency: the last quarter a microsecond quicker", 0.001, -0.000001, true, false},
        {"a FAT latency", 0.001, 0.002, false, false},
        {"no positioning at all", 0.0, 0.0, true, true},
    };
    use_drive(steady_disk());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim_drive_model().access_seconds = c.access_seconds;
        sim_drive_model().far_extra_seconds = c.far_extra_seconds;
        std::size_t said = sim_console_output().size();
        ASSERT_EQ(run_program({"--batch", "-DD", "-S1", "-T1"}), 0);
        const std::string output = sim_console_output().substr(said);
        auto times = [&](const std::string& text) {
            std::size_t n = 0;
            for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
            return n;
        };
        for (const char* kind : {"read", "write"}) {
            EXPECT_EQ(times(std::string("quorvane: FAT ") + kind + " latency 0: the " + kind +
                            "s in the file's last quarter (mean "),
                      c.fat_zero ? 1u : 0u)
                << output;
            std::string overhead = std::string(kind) + " overhead N/A: the smallest of the mean " + kind + " times";
            overhead[0] = static_cast<char>(overhead[0] - 'a' + 'A');
            EXPECT_EQ(times("quorvane: " + overhead), c.overhead_unknown ? 1u : 0u) << output;
        }
    }
}

// A drive so fast that six runs end every measurement far short of its
// budget: once its first measurements show that pace, the time left comes
// true for the rest of the run.
TEST_F(BatchProgressTest, AFastDrivesMeasurementsEndAtTheSixthRunAndTheEstimateSeesIt)
{
    SimDriveModel fast;
    fast.access_seconds = 0.0;
    fast.bytes_per_second = 8.0e9;
    fast.direct_io_unit = 512;
    use_drive(fast);
    line_times.clear();
    sim_report_progress(timed_progress);
    ASSERT_EQ(run_program({"--batch", "-DD", "-S1", "-T1"}), 0);
    const double length = sim_time();
    std::vector<ProgressLine> lines = progress_lines(sim_console_output());
    ASSERT_EQ(lines.size(), line_times.size());
    int checked = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].text.find("raw access suite") == std::string::npos && checked == 0) continue;
        double truly = length - line_times[k];
        // Whole seconds: half a second of rounding either way.
        EXPECT_LE(std::fabs(lines[k].left_seconds - truly) - 0.5, std::max(0.1 * truly, 1.0)) << lines[k].text;
        ++checked;
    }
    EXPECT_GT(checked, 5);
}

namespace {
class PaceSampleTest : public DriveTest {};
}  // namespace

// The sample of reads before the first measurement tells the pace of each
// record size: the median of its rounds of 100 reads, at most 100 rounds or
// 20 ms a size; writes take the reads' pace until measured.
TEST_F(PaceSampleTest, TheMedianRoundWithinItsBoundsIsThePace)
{
    struct Case {
        const char* name;
        double access_seconds;
        int slow_accesses;          // the drive's first accesses, each 2 us
        double sample_seconds;      // how long the sample of the four sizes takes
        double first_size_seconds;  // the pace of 64-byte reads it gives
    };
    constexpr double SLOW = 2e-6;
    const Case cases[] = {
        {"100 rounds, under 20 ms a size", 1.9e-6, 0, 4 * 100 * 100 * 1.9e-6, 1.9e-6},
        {"20 ms a size reached after 96 rounds", 2.1e-6, 0, 4 * 96 * 100 * 2.1e-6, 2.1e-6},
        {"slow rounds short of half leave the median", 1e-6, 4900, 4 * 100 * 100 * 1e-6 + 4900 * 1e-6, 1e-6},
        {"slow rounds past half set it", 1e-6, 5100, 4 * 100 * 100 * 1e-6 + 5100 * 1e-6, SLOW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimDriveModel m;
        m.bytes_per_second = 1e15;
        prepare_drive(m, 4);
        create_test_file();
        EXPECT_EQ(pace_access_seconds(false, 8192), -1.0);  // not memory: nothing before a measurement
        std::vector<double> pattern(40000, c.access_seconds);
        for (int k = 0; k < c.slow_accesses; ++k) pattern[static_cast<std::size_t>(k)] = SLOW;
        sim_drive_model().access_pattern_seconds = pattern;
        const double began = sim_time();
        batch_sample_pace(fp0, 4 * static_cast<int64_t>(MB));
        EXPECT_NEAR(sim_time() - began, c.sample_seconds, 1e-6);
        for (int32_t bytes : {64, 512, 8192, 32768}) {
            double expected = bytes == 64 ? c.first_size_seconds : c.access_seconds;
            EXPECT_NEAR(pace_access_seconds(false, bytes), expected, 1e-9) << bytes;
            EXPECT_NEAR(pace_access_seconds(true, bytes), expected, 1e-9) << bytes;
        }
        reset_batch_state();
        end_case();
    }
}

namespace {
// After each step of the creation: the bytes made, whether the step's writes
// went on where the step before ended, whether the drive was read since its
// writes (a sample) and the end of the last read.
struct MadeStep {
    int64_t written;
    bool writes_in_order;
    bool read;
    int64_t read_end;
};
std::vector<MadeStep> made_steps;
void watched_step(DriveStream* stream, int16_t step, int64_t written, double seconds)
{
    int64_t at = made_steps.empty() ? 0 : made_steps.back().written;
    bool in_order = true;
    for (const SimTransfer& t : sim_drive_recent_transfers()) {
        in_order = in_order && t.write && t.offset == at;
        at += t.length;
    }
    sim_drive_forget_transfers();
    record_write_step(stream, step, written, seconds);
    int64_t read_end = 0;
    bool read = false;
    for (const SimTransfer& t : sim_drive_recent_transfers()) {
        read = read || !t.write;
        if (!t.write) read_end = std::max(read_end, t.offset + t.length);
    }
    made_steps.push_back({written, in_order && at == written, read, read_end});
    sim_drive_forget_transfers();
}
}  // namespace

// While the test file of a drive that is memory is made, the part made so far
// is sampled each time it has doubled, from its first megabyte on, but for
// the whole file, whose own sample follows; the sample reads only the part
// made, and the creation writes on where it was.
TEST_F(PaceSampleTest, TheCreationSamplesThePartMadeEachTimeItHasDoubled)
{
    constexpr int64_t KB = 1024;
    struct Step {
        int64_t written;
        bool sampled;
    };
    const Step steps[] = {
        {512 * KB, false},      // short of the first megabyte
        {1024 * KB, true},      // the first megabyte
        {2048 * KB, true},      // doubled
        {3072 * KB, false},     // not yet
        {4096 * KB, true},      // doubled again
        {7168 * KB, false},     // not yet
        {8192 * KB, false},     // the whole file
    };
    for (bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "memory" : "a disk");
        SimDriveModel m;
        m.access_seconds = 20e-6;
        m.bytes_per_second = 1e15;
        if (memory) m.filesystem = "tmpfs";
        prepare_drive(m, 8);
        made_steps.clear();
        sim_drive_forget_transfers();
        DriveStream* created = create_file(watched_step);
        ASSERT_NE(created, nullptr);
        close_file(created);
        int samples = 0;
        for (const MadeStep& d : made_steps) {
            EXPECT_TRUE(d.writes_in_order) << d.written;
            EXPECT_LE(d.read_end, d.written) << d.written;
            samples += d.read;
        }
        EXPECT_EQ(samples, memory ? 3 : 0);
        for (const Step& s : steps) {
            auto at = std::find_if(made_steps.begin(), made_steps.end(),
                                   [&](const MadeStep& d) { return d.written == s.written; });
            ASSERT_NE(at, made_steps.end()) << s.written;
            EXPECT_EQ(at->read, memory && s.sampled) << s.written;
        }
        // The pace is the last sample's before the whole file has its own.
        EXPECT_NEAR(pace_access_seconds(false, 8192), memory ? 20e-6 : -1.0, 1e-9);
        reset_batch_state();
        end_case();
    }
}

namespace {
// A pace the run learned: a run of accesses of one measurement, one of its
// phase's in order (1-based), at seconds per access (0: no run, the
// measurement only begins).
struct LearnedPace {
    const char* phase;
    int measurement;
    double seconds_per_access;
};

// Tells the planned run's progress each measurement up to the last pace's,
// the paced ones with a run of 10,000 accesses at their pace; the last one
// stays running.
void learn_paces(const std::vector<LearnedPace>& paces)
{
    const char* phase = nullptr;
    int at = 0;
    for (const LearnedPace& p : paces) {
        if (!phase || std::string(phase) != p.phase) {
            batch_phase(p.phase);
            phase = p.phase;
            at = 0;
        }
        while (at < p.measurement) {
            batch_measurement("measurement");
            ++at;
        }
        if (p.seconds_per_access > 0.0) batch_run_made(p.seconds_per_access * 10000, 10000, 4, Raw_Decent_Time);
    }
}
}  // namespace

// The forecast pace of an access: the raw suite's own where it measured it;
// else the sample of a drive that is memory, or the FAT latency's quarter
// where there is none, as far off as the raw suite found such a prior pace of
// the same access; between sizes on the line joining them; beyond the
// largest along the line through the two largest of its direction, or of the
// other where that one does not rise, else in proportion.
TEST_F(PaceSampleTest, TheForecastPaceFollowsTheLineOfTheSizesKnown)
{
    constexpr double US = 1e-6, MS = 1e-3;
    // The memory drive's sample: 20 us and 1 ns a byte.
    auto sampled = [](double bytes) { return 20 * US + bytes * 1e-9; };
    struct Case {
        const char* name;
        bool memory;
        std::vector<LearnedPace> paces;
        bool write;
        double bytes;
        double expected;
    };
    const Case cases[] = {
        {"beyond the sample's largest size, along its two largest", true, {}, false, 65536,
         sampled(32768) + 32768e-9},
        {"writes before any: the reads' line", true, {}, true, 262144, sampled(32768) + 229376e-9},
        {"a raw read measured: its own pace", true, {{"raw access suite", 1, 2 * sampled(64)}}, false, 64,
         2 * sampled(64)},
        {"a read twice its sample, once it ended: the sample of the others twice", true,
         {{"raw access suite", 1, 2 * sampled(64)}, {"raw access suite", 2, 0.0}}, false, 8192, 2 * sampled(8192)},
        {"while it runs: the sample", true, {{"raw access suite", 1, 2 * sampled(64)}}, false, 8192, sampled(8192)},
        {"the FAT latency's quarter leaves the sample of the whole file", true,
         {{"FAT latency", 1, 5 * US}}, false, 8192, sampled(8192)},
        {"a write measured where no prior pace of writes is: beyond it, the reads' slope", true,
         {{"raw access suite", 2, 50 * US}}, true, 512, 50 * US + 448e-9},
        {"a disk: the FAT latency's pace below it", false, {{"FAT latency", 1, 5 * MS}}, false, 64, 5 * MS},
        {"a disk: one size known, the rest in proportion", false, {{"FAT latency", 1, 5 * MS}}, false, 32768,
         20 * MS},
        {"writes whose line falls take the reads' slope", false,
         {{"raw access suite", 4, 3 * MS}, {"raw access suite", 5, 4 * MS}, {"raw access suite", 6, 2 * MS},
          {"raw access suite", 7, 7 * MS}},
         true, 32768, 2 * MS + 3 * MS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimDriveModel m;
        m.access_seconds = 20 * US;
        m.bytes_per_second = 1e9;
        if (c.memory) m.filesystem = "tmpfs";
        prepare_drive(m, 4);
        create_test_file();
        batch_plan();
        if (c.memory) batch_sample_pace(fp0, 4 * static_cast<int64_t>(MB));
        learn_paces(c.paces);
        EXPECT_NEAR(pace_access_seconds(c.write, c.bytes), c.expected, 1e-3 * c.expected);
        reset_batch_state();
        end_case();
    }
}

// The sample of a drive that is memory times each built-in mix's operations,
// each entry its duty's share of every round, and leaves the measurements'
// random sequence, the position a sequential access continues from and the
// failure count as they were. A mix's forecast is its sample, as far off as
// the raw suite's reads were off theirs.
TEST_F(PaceSampleTest, TheMixesSampleIsTheirPaceAndKeepsTheSequence)
{
    constexpr double US = 1e-6;
    SimDriveModel m;
    m.access_seconds = 20 * US;  // a transfer that continues the previous one has none
    m.bytes_per_second = 1e9;
    m.filesystem = "tmpfs";
    prepare_drive(m, 4);
    create_test_file();
    batch_plan();
    batch_sample_pace(fp0, 4 * static_cast<int64_t>(MB));
    Global_File_Pos = 12345;
    const uint32_t seed_before = seed;
    batch_sample_mixes(fp0);
    EXPECT_EQ(seed, seed_before);
    EXPECT_EQ(Global_File_Pos, 12345);
    // Every block the sample wrote still verifies at its offset.
    for (int64_t at = 0; at < 4 * static_cast<int64_t>(MB); at += RECORD_BUFFER_BYTES) {
        ASSERT_EQ(drive_stream_seek(fp0, at), 0);
        ASSERT_TRUE(drive_stream_read(fp0, temp_read0, RECORD_BUFFER_BYTES));
        ASSERT_EQ(verify_record(temp_read0, static_cast<uint32_t>(at), RECORD_BUFFER_BYTES), 0) << at;
    }
    auto access = [&](double bytes) { return 20 * US + bytes * 1e-9; };
    struct Mix {
        int k;
        double seconds;
    };
    const Mix mixes[] = {
        // 70 % reads and 25 % updates of 512 bytes, 5 % reads that go on.
        {1, 0.70 * access(512) + 0.25 * 2 * access(512) + 0.05 * 512e-9},
        // 95 % reads and 5 % updates of 1 KB.
        {3, 0.95 * access(1024) + 0.05 * 2 * access(1024)},
        // Writes of 64 bytes only.
        {4, access(64)},
    };
    for (const Mix& x : mixes) EXPECT_NEAR(mix_pace_seconds(x.k), x.seconds, 1e-3 * x.seconds) << x.k;
    // The raw suite's first reads at twice their sample: the machine is
    // twice as slow as when the mixes were sampled.
    learn_paces({{"raw access suite", 1, 2 * access(64)}, {"raw access suite", 2, 0.0}});
    for (const Mix& x : mixes) EXPECT_NEAR(mix_pace_seconds(x.k), 2 * x.seconds, 2e-3 * x.seconds) << x.k;
    // On a drive that fails, the sample leaves a measurement's failure count
    // and the log as they were, and gives no mix a pace.
    reset_batch_state();
    batch_plan();
    sim_drive_model().fail_every_transfer = true;
    Failed_Accesses = 2;
    const std::string logged = log_text();
    batch_sample_mixes(fp0);
    EXPECT_EQ(Failed_Accesses, 2);
    EXPECT_EQ(log_text(), logged);
    for (const Mix& x : mixes) EXPECT_EQ(mix_pace_seconds(x.k), -1.0) << x.k;
    sim_drive_model().fail_every_transfer = false;
    reset_batch_state();
    end_case();
}
