// The drive's environment on the simulated drive: cache fill, read-cache
// detection, transfer rate, the adaptive measurement loop, FAT latency and
// the raw performance figures.
#include "tests/sim_fixture.h"
#include "report/report.h"

#include "file_io/check_blocks.h"
#include "bench/fat_latency.h"
#include "bench/random_access.h"
#include "bench/raw_figures.h"
#include "bench/run.h"
#include "cache/cache_fill.h"
#include "cache/read_cache.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/test_file.h"
#include "file_io/transfer_rate.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "message/output.h"
#include "n_timer/n_timer.h"
#include "windows/percent.h"
#include "platform/drive_stream.h"
#include "platform/drives.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {
constexpr int64_t KB = 1024;
constexpr int64_t MB = 1024 * 1024;

class EnvironmentTest : public DriveTest {
protected:
    // The drive with the model, a test file of the size on it, the windows drawn.
    void prepare(const SimDriveModel& model, int16_t megabytes, float raw_budget = 1.0f)
    {
        prepare_drive(model, megabytes);
        Raw_Decent_Time = raw_budget;
        create_test_file();
        set_active_window(&result);
    }
};

SimDriveModel disk(double megabytes_per_second, double access_seconds = 0.0)
{
    SimDriveModel m;
    m.access_seconds = access_seconds;
    m.bytes_per_second = megabytes_per_second * MB;
    return m;
}
}  // namespace

// The known cache is found whatever unit the streams use and whether the
// filesystem states it or not: opening the measuring stream reads nothing,
// so the cached tail of the new file is still whole when the probe starts.
TEST_F(EnvironmentTest, ReadCacheOfAQuarterMegabyte)
{
    struct Case { int64_t unit; bool stated; int64_t stream_unit; };
    const Case cases[] = {{1, true, 1}, {512, true, 512}, {512, false, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        SimDriveModel m = disk(1);
        m.read_cache_bytes = 256 * KB;
        m.direct_io_unit = c.unit;
        m.states_unit = c.stated;
        prepare_drive(m, 4);
        DriveStream* created = create_file(record_write_step);
        ASSERT_NE(created, nullptr);
        close_file(created);
        int64_t reads = sim_drive_reads();
        fp0 = reopen_file();
        ASSERT_NE(fp0, nullptr);
        EXPECT_EQ(sim_drive_reads(), reads) << "opening the measuring stream read the file";
        EXPECT_EQ(drive_stream_unit(fp0), c.stream_unit);
        set_active_window(&result);
        EXPECT_EQ(check_read_cache(), 327680);
        EXPECT_NE(log_text().find("Read cache size          : between 256.0 KB and 320.0 KB\n"), std::string::npos);
        EXPECT_EQ(active_window, &result);
        end_case();
    }
}

TEST_F(EnvironmentTest, ReadCacheCollapseOnTheSecondBlock)
{
    SimDriveModel m = disk(1);
    m.read_cache_bytes = 64 * KB;
    prepare(m, 4);
    EXPECT_EQ(check_read_cache(), 131072);
    EXPECT_NE(log_text().find("between 64.0 KB and 128.0 KB\n"), std::string::npos);
}

TEST_F(EnvironmentTest, NoReadCacheStopsAfterFortyNineBlocks)
{
    prepare(disk(1), 4);
    int64_t reads_before = sim_drive_reads();
    EXPECT_EQ(check_read_cache(), 0);
    EXPECT_EQ(sim_drive_reads() - reads_before, 49 * 2);  // each block is two 32 KB pieces
    EXPECT_NE(log_text().find("Read cache size          : none detected.\n"), std::string::npos);
}

// The probe's own examples on a busy machine: the thread waits for a
// processor in chosen blocks, the collapsing one among them, and the time
// line leaves each wait out exactly, so one slow block is the verdict. Steal
// stays in: a block that is slow only by it is set aside once and the next
// one timed in its place (block n lies at END - n * BLOCK; the cache holds the last blocks).
TEST_F(EnvironmentTest, ReadCacheVerdictsWithWaitsLeftOut)
{
    constexpr int64_t END = 4 * MB;
    constexpr int64_t BLOCK = 64 * KB;
    struct Case {
        const char* what;
        double disk_mb_per_second;
        int64_t cache;
        std::vector<int64_t> waits;  // offsets of blocks whose read waits 50 ms for a processor ...
        bool steal;                  // ... or loses 50 ms to the hypervisor
        int64_t found;
        const char* verdict;
    };
    const Case cases[] = {
        {"no cache", 1, 0, {END - 3 * BLOCK, END - 4 * BLOCK}, false, 0, "none detected."},
        {"256 KB cache", 1, 256 * KB, {END - 2 * BLOCK, END - 5 * BLOCK}, false, 320 * KB,
         "between 256.0 KB and 320.0 KB"},
        {"64 KB cache", 1, 64 * KB, {END - 2 * BLOCK}, false, 128 * KB, "between 64.0 KB and 128.0 KB"},
        {"cache larger than the file", 100, 64 * MB, {END - 2 * BLOCK, 2 * MB}, false, END - BLOCK,
         "probably larger than 3.9 MB."},
        {"a stolen cache hit is set aside", 1, 256 * KB, {END - 3 * BLOCK}, true, 320 * KB,
         "between 256.0 KB and 320.0 KB"},
        // A miss is slow without the stolen time too: it is the collapse.
        {"a stolen first miss", 1, 256 * KB, {END - 5 * BLOCK}, true, 320 * KB, "between 256.0 KB and 320.0 KB"},
        {"only one block is set aside", 1, 256 * KB, {END - 2 * BLOCK, END - 3 * BLOCK}, true, 192 * KB,
         "between 64.0 KB and 192.0 KB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimDriveModel m = disk(c.disk_mb_per_second);
        m.read_cache_bytes = c.cache;
        m.stall_at = c.waits;
        m.stall_seconds = 0.05;
        m.stall_is_steal = c.steal;
        prepare(m, 4);
        EXPECT_EQ(check_read_cache(), c.found);
        expect_logged("Read cache size          : ", c.verdict);
        end_case();
    }
}

// Each constant of the probe's rule, just on either side: the collapse factor
// (0.7 of the average before), the early stop (under 2,097,152 B/s after 3 MB)
// and the fast drive (5,242,880 B/s).
TEST_F(EnvironmentTest, ReadCacheRuleConstantsFromBothSides)
{
    struct Case {
        const char* what;
        int64_t cache;
        double cache_bytes_per_second, disk_bytes_per_second;
        int64_t found;
        const char* verdict;
        int64_t blocks;  // blocks read
    };
    constexpr double HIT = 100.0e6;
    const Case cases[] = {
        {"miss just under 0.7 of the hits", 256 * KB, HIT, 0.7 * HIT * 0.99, 320 * KB, "between 256.0 KB and 320.0 KB", 5},
        {"miss just over 0.7 of the hits", 256 * KB, HIT, 0.7 * HIT * 1.01, 4 * MB - 64 * KB, "probably larger than 3.9 MB.", 63},
        {"just under the early stop", 0, HIT, 2097152.0 * 0.99, 0, "none detected.", 49},
        {"just over the early stop", 0, HIT, 2097152.0 * 1.01, 0, "none detected.", 63},
        {"just under a fast drive", 0, HIT, 5242880.0 * 0.99, 0, "none detected.", 63},
        {"just over a fast drive", 0, HIT, 5242880.0 * 1.01, 4 * MB - 64 * KB, "probably larger than 3.9 MB.", 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimDriveModel m;
        m.access_seconds = 0.0;
        m.bytes_per_second = c.disk_bytes_per_second;
        m.read_cache_bytes = c.cache;
        m.cache_bytes_per_second = c.cache_bytes_per_second;
        prepare(m, 4);
        int64_t reads_before = sim_drive_reads();
        EXPECT_EQ(check_read_cache(), c.found);
        EXPECT_EQ(sim_drive_reads() - reads_before, 2 * c.blocks);  // each block is two 32 KB pieces
        expect_logged("Read cache size          : ", c.verdict);
        end_case();
    }
}

// The access overhead is plausible only when it is positive, the transfer
// rate at least 0.1 MB/s and the access rate at least 5 per second: each
// bound from either side, with transfer times that are exact in binary.
TEST_F(SimTest, RawOverheadPlausibilityFromBothSides)
{
    draw_window(result);
    struct Case {
        const char* what;
        double rate_mb_per_second, overhead_seconds;
        bool plausible;
    };
    constexpr double TINY = 1.0 / 1048576.0;
    const Case cases[] = {
        {"overhead just under 0", 0.125, -TINY, false},
        {"overhead exactly 0", 0.125, 0.0, false},
        {"overhead just over 0", 0.125, TINY, true},
        {"rate just under 0.1 MB/s", 0.0999, 0.010, false},
        {"rate 0.1 MB/s", 0.1, 0.010, true},
        {"just over 5 accesses a second", 0.125, 0.199, true},
        {"just under 5 accesses a second", 0.125, 0.201, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawAccessRow rows[RAW_ROWS];
        for (int k = 0; k < RAW_ROWS; ++k) {
            int32_t bytes = RAW_RECORD_SIZES[static_cast<std::size_t>(k)];
            // The smallest record carries the overhead; larger ones a little more.
            double t = bytes / c.rate_mb_per_second / 1048576.0 + c.overhead_seconds + k * 0.001;
            rows[k] = {bytes, t, t};
        }
        FAT_read_latency = FAT_write_latency = 0.0;
        output_average(rows, c.rate_mb_per_second, c.rate_mb_per_second);
        ASSERT_TRUE(Run_Report.raw_overhead.has_value());
        EXPECT_EQ(Run_Report.raw_overhead->plausible, c.plausible);
    }
}

TEST_F(EnvironmentTest, ReadCacheLargerThanTheFile)
{
    SimDriveModel m = disk(100);
    m.read_cache_bytes = 64 * MB;
    prepare(m, 2);
    EXPECT_EQ(check_read_cache(), 2 * MB - 64 * KB);
    EXPECT_NE(log_text().find("probably larger than 1984.0 KB.\n"), std::string::npos);
}

TEST_F(EnvironmentTest, EscapeDuringTheReadCacheProbe)
{
    prepare(disk(1), 4);
    long before = std::ftell(log);
    sim_press(27);
    EXPECT_EQ(check_read_cache(), -1);
    EXPECT_EQ(Escape_Test, 1);
    EXPECT_NE(screen_dump().find("Cancelled"), std::string::npos);
    std::fflush(log);
    EXPECT_EQ(std::ftell(log), before);  // nothing in the log
}

TEST_F(EnvironmentTest, TransferRateProbeReadsAtMostEightMegabytesAndOneRecord)
{
    struct Case { int16_t megabytes; int64_t records; };
    const Case cases[] = {{1, 16}, {8, 128}, {9, 129}, {12, 129}};
    for (const Case& c : cases) {
        prepare(disk(3.0, 0.004), c.megabytes);
        int64_t reads_before = sim_drive_reads();
        double rate = read_transfer_rate(fp0, fill_cache, nullptr);
        EXPECT_EQ(sim_drive_reads() - reads_before, c.records * 2) << c.megabytes;
        // The first record pays one access time; the rest stream.
        double expected = c.records * 65536.0 / (c.records * 65536.0 / (3.0 * MB) + 0.004) / MB;
        EXPECT_NEAR(rate, expected, expected * 0.01) << c.megabytes;
        EXPECT_NEAR(rate, 3.0, 3.0 * 0.06);
        end_case();
    }
}

TEST_F(EnvironmentTest, AdaptiveRepetitionScalesToTheBudget)
{
    // 20 ms per access (a hair less, so that 2T/t x 100 is not cut to 1499).
    prepare(disk(1000, 0.0199999 - 512.0 / (1000.0 * MB)), 4, 15.0f);
    int64_t reads_before = sim_drive_reads();
    double mean;
    prolonged_random_access_test(fp0, 0, 4 * MB, temp_read0, nullptr, 512, 100, 0, -1, &mean);
    EXPECT_EQ(sim_drive_reads() - reads_before, 10 + 100 + 1500);
    EXPECT_NEAR(mean, 0.02, 0.02 * 0.001);
}

TEST_F(EnvironmentTest, TooFastForTheBudgetTakesTheSixthRun)
{
    prepare(disk(1000, 0.000001), 1, 15.0f);
    int64_t reads_before = sim_drive_reads();
    double mean;
    prolonged_random_access_test(fp0, 0, 1 * MB, temp_read0, nullptr, 64, 100, 0, -1, &mean);
    EXPECT_EQ(sim_drive_reads() - reads_before, 1111110);
    EXPECT_NEAR(mean, 0.000001 + 64.0 / (1000.0 * MB), 1e-7);
}

TEST_F(EnvironmentTest, RunBarCountsTenths)
{
    prepare(disk(10, 0.01), 1);
    set_active_window(&progress);
    init_percentage_window(RUN_BAR, 0, 3, 9, 1, 51, 3, 0, 2, 0xB0);
    double t;
    random_access_test(fp0, 0, 1 * MB, temp_read0, nullptr, 512, 100, 0, 10, -1, &t);
    EXPECT_NEAR(t, 10 * (0.01 + 512.0 / (10.0 * MB)), 1e-4);
    EXPECT_EQ(percentage_window[RUN_BAR].level, 51);
    EXPECT_EQ(active_window, &progress);
}

TEST_F(EnvironmentTest, FatLatencyIsTwoThirdsOfTheFarCost)
{
    SimDriveModel m = disk(10, 0.008);
    m.far_extra_seconds = 0.003;
    prepare(m, 4);
    double latency = get_FAT_latency(0);
    EXPECT_NEAR(latency, 0.003 * 2.0 / 3.0, 0.003 * 2.0 / 3.0 * 0.02);
    double write_latency = get_FAT_latency(1);
    EXPECT_NEAR(write_latency, 0.002, 0.002 * 0.02);
}

TEST_F(EnvironmentTest, FatLatencyOfAnEvenDriveIsZero)
{
    prepare(disk(10, 0.008), 4);
    EXPECT_EQ(get_FAT_latency(0), 0.0);
}

TEST_F(EnvironmentTest, RawTimesAreAccessPlusTransfer)
{
    const double a = 0.010, r = 4.0;
    prepare(disk(r, a), 4);
    RawAccessRow rows[RAW_ROWS] = {{64, 0, 0}, {512, 0, 0}, {8192, 0, 0}, {32768, 0, 0}};
    ASSERT_EQ(get_average(fp0, rows), 1);
    for (const RawAccessRow& row : rows) {
        double expected = a + row.record_size / (r * MB);
        EXPECT_NEAR(row.read_time, expected, expected * 0.01) << row.record_size;
        EXPECT_NEAR(row.write_time, expected, expected * 0.01) << row.record_size;
    }
    EXPECT_NEAR(calc_seek_ov(rows, RAW_READ, r), a * 1000.0, a * 1000.0 * 0.01);
    EXPECT_NEAR(calc_seek_ov(rows, RAW_WRITE, r), a * 1000.0, a * 1000.0 * 0.01);
    EXPECT_EQ(percentage_window[PHASE_BAR].level, 8);
}

TEST_F(EnvironmentTest, VerifyFailureIsReportedAndTheRunGoesOn)
{
    SimDriveModel m = disk(10, 0.01);
    prepare(m, 1);
    Verify_Mode = 1;
    // Every record of the file's first 64 KB reads back corrupted.
    for (int64_t off = 70; off < 64 * KB; off += 512) sim_drive_model().corrupt_reads_at.push_back(off);
    double mean;
    prolonged_random_access_test(fp0, 0, 64 * KB, temp_read0, nullptr, 512, 100, 0, -1, &mean);
    // Data that reads back wrong gives no figure.
    EXPECT_EQ(mean, FAILED_TIME);
    EXPECT_EQ(Run_Failed, 1);
    std::string text = log_text();
    EXPECT_NE(text.find("Verify!  RecordBuf = "), std::string::npos);
    EXPECT_NE(text.find("[Error] verify record failed\n"), std::string::npos);
    std::string screen = screen_dump();
    EXPECT_NE(screen.find("READ failed at location "), std::string::npos);
    EXPECT_NE(screen.find("Sum = "), std::string::npos);
}

TEST_F(EnvironmentTest, CacheFillSizes)
{
    prepare(disk(10), 1);
    struct Case { int64_t size; int64_t writes; int16_t level; };
    const Case cases[] = {{1 * MB, 32, 25}, {32 * KB, 2, 25}, {0, 0, -1}};
    for (const Case& c : cases) {
        Cache_File_Size = c.size;
        remove_cache_file();
        percentage_window[CACHE_FILL_BAR].level = -1;
        int64_t writes_before = sim_drive_writes();
        int delays_before = static_cast<int>(sim_delays().size());
        set_active_window(&result);
        fill_cache();
        EXPECT_EQ(sim_drive_writes() - writes_before, c.writes) << c.size;
        EXPECT_EQ(percentage_window[CACHE_FILL_BAR].level, c.level) << c.size;
        EXPECT_EQ(active_window, &result);
        EXPECT_EQ(sim_drive_file_exists("D:Cachfill.qvx"), c.size > 0) << c.size;
        if (c.size == 0) {
            EXPECT_EQ(static_cast<int>(sim_delays().size()), delays_before);  // no window was drawn
        }
    }
}

TEST_F(EnvironmentTest, AFillThatFillsTheDriveGivesItsSpaceBackAtOnce)
{
    prepare(disk(10), 1);
    Cache_File_Size = 1 * MB;
    sim_drive_model().fail_writes_at = {512 * KB};  // the drive is full from here
    int64_t writes_before = sim_drive_writes();
    set_active_window(&result);
    fill_cache();
    EXPECT_EQ(sim_drive_writes() - writes_before, 32);  // the fill still goes on to its planned size
    EXPECT_FALSE(sim_drive_file_exists("D:Cachfill.qvx"));
}

TEST_F(EnvironmentTest, CacheFillWithABreakPendingWritesNothing)
{
    prepare(disk(10), 1);
    Cache_File_Size = 1 * MB;
    Escape_Test = 1;
    int64_t writes_before = sim_drive_writes();
    std::string before = screen_dump();
    fill_cache();
    EXPECT_EQ(sim_drive_writes(), writes_before);
    EXPECT_TRUE(sim_drive_file_exists("D:Cachfill.qvx"));
    EXPECT_EQ(screen_dump(), before);
    EXPECT_EQ(Escape_Test, 1);
}

TEST_F(SimTest, RawSummaryLayout)
{
    draw_window(result);
    std::FILE* log = std::tmpfile();
    logfp = log;
    do_log = 1;
    FAT_read_latency = 0.002;
    FAT_write_latency = 0.001;
    RawAccessRow rows[RAW_ROWS] = {
        {64, 0.0150, 0.0120}, {512, 0.0152, 0.0121}, {8192, 0.0170, 0.0140}, {32768, 0.0240, 0.0200}};
    output_average(rows, 4.0, 2.0);
    std::fflush(log);
    std::rewind(log);
    char buf[2048] = {};
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, log);
    std::fclose(log);
    logfp = nullptr;
    const std::string golden =
        "\nRaw Performance Summary (in milliseconds)\n"
        "Type        64     512    8192   32768    Access  Ovrhd     Transfer\n"
        "======  ======  ======  ======  ======   ===============   =============\n"
        "Read      15.0    15.2    17.0    24.0     12.98   2.00      4.00 MB/sec\n"
        "Write     12.0    12.1    14.0    20.0      3.38   1.00      2.00 MB/sec\n";
    EXPECT_EQ(std::string(buf, n), golden);
    EXPECT_NEAR(our_computer_raw.figure[RAW_READ].accesses_per_second, 1000.0 / (15.0 - 64 / 4.0 / 1048576.0 * 1000.0 - 2.0), 1e-9);
    EXPECT_EQ(our_computer_raw.figure[RAW_WRITE].megabytes_per_second, 2.0);
    EXPECT_EQ(our_computer_raw.figure[RAW_UPDATE].accesses_per_second, 0.0);
}

TEST_F(SimTest, RawSummaryWithoutRateOrOverhead)
{
    draw_window(result);
    std::FILE* log = std::tmpfile();
    logfp = log;
    do_log = 1;
    // Read: no rate at all. Write: a rate of 2^-14 MB/s, at which 64 bytes
    // take exactly one second, and a FAT latency equal to the overhead left,
    // so the overhead comes out exactly 0.
    const double extra = 0.0078125;
    FAT_write_latency = extra;
    RawAccessRow rows[RAW_ROWS] = {{64, 0.005, 1.0 + extra},
                                   {512, 0.005, 8.0 + 0.01},
                                   {8192, 0.006, 128.0 + 0.01},
                                   {32768, 0.009, 512.0 + 0.01}};
    output_average(rows, 0.0, 1.0 / 16384.0);
    std::fflush(log);
    std::rewind(log);
    char buf[2048] = {};
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, log);
    std::fclose(log);
    logfp = nullptr;
    std::string text(buf, n);
    std::size_t read_line = text.find("Read    ");
    std::size_t write_line = text.find("Write   ");
    ASSERT_NE(read_line, std::string::npos);
    ASSERT_NE(write_line, std::string::npos);
    EXPECT_NE(text.find("9.0      N/A               N/A \n", read_line), std::string::npos) << text;
    EXPECT_NE(text.find("512010.0      N/A               0.00 MB/sec\n", write_line), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_NE(text.find("Some of the results may not be correct."), std::string::npos);
    for (int kind : {RAW_READ, RAW_WRITE}) {
        EXPECT_TRUE(std::isfinite(our_computer_raw.figure[kind].accesses_per_second));
        EXPECT_EQ(our_computer_raw.figure[kind].accesses_per_second, 0.0) << kind;
    }
}
