// Test file creation with deferred-write cache detection, the disk access
// primitive, and the run up to the test file.
#include "tests/sim_fixture.h"

#include "file_io/check_blocks.h"
#include "bench/run.h"
#include "cache/deferred_write.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/test_file.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "message/output.h"
#include "n_timer/n_timer.h"
#include "platform/drives.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
constexpr int64_t KB = 1024;
constexpr int64_t MB = 1024 * 1024;

class CreationTest : public DriveTest {
protected:
    void prepare(const SimDriveModel& model, int16_t megabytes) { prepare_drive(model, megabytes); }

    const std::vector<uint8_t>& test_file()
    {
        char host[HOST_PATH_CHARS];
        dos_to_host(Volume_Info.test_file_name, host, sizeof host);
        const std::vector<uint8_t>* data = sim_drive_file(host);
        static const std::vector<uint8_t> none;
        return data ? *data : none;
    }

    // Creates the file and asks for the verdict in the Result window.
    int64_t create_and_report(double* rate)
    {
        fp0 = create_file(record_write_step);
        EXPECT_NE(fp0, nullptr);
        set_active_window(&result);
        return check_deferred_write_cache(-1, 0, 0.0, rate);
    }
};

SimDriveModel slow_disk()
{
    SimDriveModel m;
    m.access_seconds = 0.0;
    m.bytes_per_second = 1.0 * MB;
    return m;
}
}  // namespace

TEST_F(CreationTest, HalfMegabyteDeferredWriteCache)
{
    SimDriveModel m = slow_disk();
    m.write_cache_bytes = 512 * KB;
    prepare(m, 2);
    double rate = 0.0;
    EXPECT_EQ(create_and_report(&rate), 1048576);
    EXPECT_NE(log_text().find("Deferred-write cache size: between 512.0 KB and 1024.0 KB\n"), std::string::npos);
    // The rate after the collapse is the disk's own.
    EXPECT_NEAR(rate, 1.0, 1e-3);
    EXPECT_EQ(log_text().find("fits into the cache"), std::string::npos);
}

TEST_F(CreationTest, NoDeferredWriteCache)
{
    SimDriveModel m = slow_disk();
    m.bytes_per_second = 2.0 * MB;
    prepare(m, 2);
    double rate = 0.0;
    EXPECT_EQ(create_and_report(&rate), 0);
    EXPECT_NE(log_text().find("Deferred-write cache size: none detected.\n"), std::string::npos);
    EXPECT_NEAR(rate, 2.0, 0.02);
}

// The rule's own examples and three that a busy machine used to spoil, on a
// 4 MB file: the thread waits for a processor inside chosen steps (the
// collapsing one among them) and the time line leaves each wait out exactly,
// so one collapsing step is the verdict. Steal stays in: a collapsing step it
// slowed is set aside once and the next step decides in its place, its bytes
// in the bounds. Where the steps' times are given, the
// rule is fed them as the creation would (a drive that has them is not
// modelled).
TEST_F(CreationTest, DeferredWriteVerdictsWithWaitsLeftOut)
{
    // The creation's running totals on a 4 MB file.
    const std::vector<int64_t> totals = {16 * KB, 32 * KB,  64 * KB,  128 * KB, 256 * KB,
                                         512 * KB, 1 * MB, 2 * MB, 3 * MB, 4 * MB};
    struct Case {
        const char* what;
        double disk_mb_per_second;
        int64_t cache;
        std::vector<int64_t> waits;  // offsets whose writes wait for a processor
        double wait_seconds;
        bool steal;  // the hypervisor takes the time, not a wait for a processor
        std::vector<double> step_seconds;  // when given: the steps' times, fed to the rule
        int64_t found;
        const char* verdict;
        double write_mb_per_second = 0.0;  // when given: the write rate the creation reports
    };
    const Case cases[] = {
        {"512 KB cache", 1, 512 * KB, {256 * KB, 768 * KB}, 0.5, false, {}, 1 * MB, "between 512.0 KB and 1024.0 KB"},
        {"no cache", 2, 0, {100 * KB, 2 * MB}, 0.5, false, {}, 0, "none detected."},
        {"cache larger than the file", 1, 64 * MB, {0, 40 * KB}, 0.5, false, {}, 4 * MB, "probably larger than 4.0 MB."},
        {"a held-up step, no cache", 4, 0, {512 * KB}, 1.0, false, {}, 0, "none detected."},
        {"two held-up early steps, fast disk", 300, 0, {0, 16 * KB}, 0.01, false, {}, 4 * MB,
         "probably larger than 4.0 MB."},
        {"a stolen step, no cache", 4, 0, {512 * KB}, 1.0, true, {}, 0, "none detected."},
        {"a stolen step on the fast path", 1, 512 * KB, {256 * KB}, 0.5, true, {}, 1 * MB,
         "between 256.0 KB and 1024.0 KB"},
        // The step past the cache collapses without the stolen time too.
        {"a stolen collapsing step", 1, 512 * KB, {768 * KB}, 0.5, true, {}, 1 * MB, "between 512.0 KB and 1024.0 KB"},
        // Only one step is set aside: a second stolen step in a row is the
        // collapse, its bounds from the last step counted.
        {"two stolen steps in a row", 1, 64 * MB, {256 * KB, 512 * KB}, 0.5, true, {}, 1 * MB,
         "between 256.0 KB and 1024.0 KB"},
        // The set-aside step is out of the average, its bytes as its time:
        // the rate is the cache's (500e6 B/s), not a third above it.
        {"a stolen step's bytes out of the average", 1, 64 * MB, {1 * MB}, 0.5, true, {}, 4 * MB,
         "probably larger than 4.0 MB.", 500.0e6 / MB},
        // 64 KB at memory speed, a 64 KB step at 1 MB/s, then one step as fast
        // as the cache (it had room again) before the disk's own rate.
        {"64 KB cache, then one fast step", 0, 0, {}, 0.0, false,
         {1e-4, 1e-4, 2e-4, 0.0625, 4e-4, 0.25, 0.5, 1.0, 1.0, 1.0}, 128 * KB, "between 64.0 KB and 128.0 KB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimDriveModel m = slow_disk();
        m.bytes_per_second = c.disk_mb_per_second * MB;
        m.write_cache_bytes = c.cache;
        m.stall_at = c.waits;
        m.stall_seconds = c.wait_seconds;
        m.stall_is_steal = c.steal;
        prepare(m, 4);
        double rate = 0.0;
        int64_t found;
        if (c.step_seconds.empty()) {
            found = create_and_report(&rate);
        } else {
            for (std::size_t k = 0; k < totals.size(); ++k)
                check_deferred_write_cache(static_cast<int16_t>(k), totals[k], c.step_seconds[k], nullptr);
            set_active_window(&result);
            found = check_deferred_write_cache(-1, 0, 0.0, &rate);
        }
        EXPECT_EQ(found, c.found);
        expect_logged("Deferred-write cache size: ", c.verdict);
        if (c.write_mb_per_second > 0.0) {
            EXPECT_NEAR(rate, c.write_mb_per_second, 0.02 * c.write_mb_per_second);
        }
        end_case();
    }
}

// Each constant of the rule, just on either side: a step collapses below half
// the average before it, and only below 5,242,880 B/s; an average of at least
// 5,242,880 B/s without a collapse is a cache larger than the file.
TEST_F(CreationTest, DeferredWriteRuleConstantsFromBothSides)
{
    struct Case {
        const char* what;
        double early_bytes_per_second;  // the first three steps (64 KB)
        double later_bytes_per_second;  // every step after them
        int64_t found;
        const char* verdict;
    };
    constexpr double FAST = 5242880.0;
    const Case cases[] = {
        {"just under half the average", 4.0 * MB, 2.0 * MB * 0.99, 128 * KB, "between 64.0 KB and 128.0 KB"},
        {"just over half the average", 4.0 * MB, 2.0 * MB * 1.01, 0, "none detected."},
        {"just under the fast path", 40.0 * MB, FAST * 0.99, 128 * KB, "between 64.0 KB and 128.0 KB"},
        {"just over the fast path", 40.0 * MB, FAST * 1.01, 4 * MB, "probably larger than 4.0 MB."},
        {"an average just under the fast path", FAST * 0.99, FAST * 0.99, 0, "none detected."},
        {"an average just over it", FAST * 1.01, FAST * 1.01, 4 * MB, "probably larger than 4.0 MB."},
    };
    const int64_t totals[] = {16 * KB, 32 * KB, 64 * KB, 128 * KB, 256 * KB, 512 * KB, 1 * MB, 2 * MB, 3 * MB, 4 * MB};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(slow_disk(), 4);
        int64_t before = 0;
        for (std::size_t k = 0; k < std::size(totals); ++k) {
            double rate = totals[k] <= 64 * KB ? c.early_bytes_per_second : c.later_bytes_per_second;
            check_deferred_write_cache(static_cast<int16_t>(k), totals[k], static_cast<double>(totals[k] - before) / rate,
                                       nullptr);
            before = totals[k];
        }
        set_active_window(&result);
        EXPECT_EQ(check_deferred_write_cache(-1, 0, 0.0, nullptr), c.found);
        expect_logged("Deferred-write cache size: ", c.verdict);
        std::fclose(log);
        logfp = nullptr;
    }
}

// The waits between the steps keep the drive's wall-clock pattern. A write-
// back cache of 512 KB drains to its 1 MB/s medium between the steps, so
// what it holds when the 512 KB step comes depends on how long those waits
// last. A busy processor stretches every tick-edge wait that spins (the time
// line leaves the stalls out, so each edge comes later on the wall clock);
// the wait for the next step's start edge gives that back, and the drive
// sees the quiet processor's gaps, to within the stretch of the wait's last
// millisecond of spin (and the late wake-up from its sleep before it), and
// gives the quiet verdict. (The gaps are compared
// while every write goes into the cache at once: from the 512 KB step on a
// step lasts as long as the drain lets it, and so does the rest of its tick.)
TEST_F(CreationTest, ABusyProcessorLeavesTheDrivesGapsAlone)
{
    struct Case {
        const char* what;
        double spin_stretch;
        double wake_up_delay;
    };
    const Case cases[] = {
        {"a processor of its own", 1.0, 0.0},
        {"a tick-edge wait stretched by a busy processor to 1.5 times", 1.5, 0.0},
        {"a tick-edge wait stretched by a busy processor to twice", 2.0, 0.0},
        // The sleep before each start edge wakes 3 ms past it: the edge after
        // it comes at once, not a tick later.
        {"stretched to 1.5 times, and each wake-up 3 ms late", 1.5, 0.003},
    };
    std::vector<double> quiet_gaps;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimDriveModel m = slow_disk();
        m.write_cache_bytes = 512 * KB;
        m.write_cache_drains = true;
        prepare(m, 2);
        sim_set_busy_processor(c.spin_stretch, c.wake_up_delay);
        sim_drive_forget_transfers();
        double rate = 0.0;
        EXPECT_EQ(create_and_report(&rate), 1 * MB);
        expect_logged("Deferred-write cache size: ", "between 512.0 KB and 1024.0 KB");
        // The drive's gaps: from the end of one step's last write to the
        // start of the next step's first (the writes of a step follow each
        // other at once).
        std::vector<double> gaps;
        std::vector<SimTransfer> t = sim_drive_recent_transfers();
        for (std::size_t i = 1; i < t.size(); ++i)
            if (t[i].write && t[i - 1].write && t[i].began > t[i - 1].ended) gaps.push_back(t[i].began - t[i - 1].ended);
        ASSERT_EQ(gaps.size(), 7u);  // between the eight steps of a 2 MB file
        if (quiet_gaps.empty()) quiet_gaps = gaps;
        double allowed = 0.001 * (c.spin_stretch - 1.0) + c.wake_up_delay + 2e-5;
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_GT(gaps[k], 1.0 / 18.2) << "after step " << k + 1;  // the wait to a start edge after the latch's
            EXPECT_NEAR(gaps[k], quiet_gaps[k], allowed) << "after step " << k + 1;
        }
        end_case();
    }
}

TEST_F(CreationTest, CacheLargerThanTheFileOnAFastPath)
{
    SimDriveModel m = slow_disk();
    m.write_cache_bytes = 64 * MB;
    prepare(m, 2);
    double rate = 0.0;
    EXPECT_EQ(create_and_report(&rate), 2 * MB);
    EXPECT_NE(log_text().find("Deferred-write cache size: probably larger than 2.0 MB.\n"), std::string::npos);
}

TEST_F(CreationTest, FastDriveIsMeasuredAtItsOwnRate)
{
    // A megabyte in 3 ms: every step is far shorter than the old 10 ms floor.
    SimDriveModel m = slow_disk();
    m.bytes_per_second = MB / 0.003;
    prepare(m, 8);
    double rate = 0.0;
    EXPECT_EQ(create_and_report(&rate), 8 * MB);
    EXPECT_NEAR(rate, 333.3, 333.3 * 0.01);
}

TEST_F(CreationTest, CollapseAtTheLastStep)
{
    SimDriveModel m = slow_disk();
    m.write_cache_bytes = 1 * MB;
    prepare(m, 2);
    double rate = 0.0;
    EXPECT_EQ(create_and_report(&rate), 2 * MB);
    std::string text = log_text();
    EXPECT_NE(text.find("Looks like the test file fits into the cache...\n"), std::string::npos);
    EXPECT_NE(text.find("between 1024.0 KB and 2.0 MB\n"), std::string::npos);
    EXPECT_GT(rate, 1.0);  // the overall average, cache included
}

TEST_F(CreationTest, StepsAndContents)
{
    struct Case { int16_t megabytes; int64_t writes; };
    // Steps of 16, 16, 32, 64, 128, 256 and 512 KB make the first megabyte
    // (seven steps, 33 writes); every further megabyte is one step of 32 writes.
    const Case cases[] = {{1, 33}, {10, 33 + 9 * 32}};
    for (const Case& c : cases) {
        prepare(slow_disk(), c.megabytes);
        fp0 = create_file(record_write_step);
        ASSERT_NE(fp0, nullptr);
        EXPECT_EQ(sim_drive_writes(), c.writes);
        const std::vector<uint8_t>& data = test_file();
        ASSERT_EQ(static_cast<int64_t>(data.size()), c.megabytes * MB);
        for (int64_t off = 0; off < c.megabytes * MB; off += 32768)
            ASSERT_EQ(verify_record(data.data() + off, static_cast<uint32_t>(off), 32768), 0) << off;
        // The write buffer is back at rest for offset 0.
        EXPECT_EQ(verify_record(temp_write0, 0, 32768), 0);
        EXPECT_NE(screen_dump().find("Done"), std::string::npos);
        end_case();
        sim_drive_forget_transfers();
    }
}

TEST_F(CreationTest, RecordsReadBackVerifyAtTheirOffsets)
{
    prepare(slow_disk(), 2);
    fp0 = create_file(record_write_step);
    ASSERT_NE(fp0, nullptr);
    Volume_Info.file_size = 2;
    for (int32_t size : {64, 512, 8192, 32768, 65536}) {
        for (int i = 0; i < 50; ++i) {
            AccessRequest r{fp0, random_location(fp0, size, 0, -1), ACCESS_READ, size, temp_read0};
            ASSERT_EQ(access_disk(&r, 1), ACCESS_OK) << size << " at " << r.offset;
            ASSERT_EQ(r.offset % size, 0);
            ASSERT_LE(r.offset + size, 2 * MB);
        }
    }
}

TEST_F(CreationTest, RecordsMoveInThirtyTwoKilobytePieces)
{
    prepare(slow_disk(), 1);
    fp0 = create_file(record_write_step);
    ASSERT_NE(fp0, nullptr);
    struct Case { int32_t length; std::vector<int64_t> pieces; };
    const Case cases[] = {{40000, {7232, 32768}}, {32769, {1, 32768}}, {32768, {32768}}, {262144, std::vector<int64_t>(8, 32768)}};
    for (const Case& c : cases) {
        for (int16_t direction : {ACCESS_READ, ACCESS_WRITE}) {
            sim_drive_forget_transfers();
            uint8_t* buffer = direction == ACCESS_READ ? temp_read0 : temp_write0;
            AccessRequest r{fp0, 8192, direction, c.length, buffer};
            ASSERT_EQ(access_disk(&r, 0), ACCESS_OK);
            std::vector<int64_t> pieces;
            int64_t expected_offset = 8192;
            for (const SimTransfer& t : sim_drive_recent_transfers()) {
                pieces.push_back(t.length);
                EXPECT_EQ(t.offset, expected_offset);
                EXPECT_EQ(t.write, direction == ACCESS_WRITE);
                expected_offset += t.length;
            }
            EXPECT_EQ(pieces, c.pieces) << c.length;
            EXPECT_EQ(Global_File_Pos, 8192 + c.length);
        }
    }
    // Written records keep every block valid for where it landed.
    const std::vector<uint8_t>& data = test_file();
    for (int64_t off = 0; off + 32768 <= static_cast<int64_t>(data.size()); off += 32768)
        ASSERT_EQ(verify_record(data.data() + off, static_cast<uint32_t>(off), 32768), 0) << off;
    EXPECT_EQ(verify_record(temp_write0, 0, 32768), 0);
}

TEST_F(CreationTest, AFailedWriteLeavesTheCheckWordsAtRest)
{
    prepare(slow_disk(), 1);
    fp0 = create_file(record_write_step);
    ASSERT_NE(fp0, nullptr);
    const std::vector<uint8_t> rest(temp_write0, temp_write0 + RECORD_BUFFER_BYTES);
    // The write fails in its first piece, or in a later one after the blocks
    // were moved on for it: either way they go back by all they were moved.
    struct Case { int32_t offset, length; int64_t fails_at; };
    const Case cases[] = {{98304, 512, 98304 + 100}, {131072, 40000, 131072 + 7232 + 10}, {196608, 98304, 196608 + 70000}};
    for (const Case& c : cases) {
        sim_drive_model().fail_writes_at = {c.fails_at};
        AccessRequest failing{fp0, c.offset, ACCESS_WRITE, c.length, temp_write0};
        EXPECT_EQ(access_disk(&failing, 0), ACCESS_POSITION_OR_WRITE_FAILED) << c.length;
        EXPECT_TRUE(std::equal(rest.begin(), rest.end(), temp_write0)) << c.length;
        // So the next record written lands valid where it goes.
        sim_drive_model().fail_writes_at.clear();
        AccessRequest next{fp0, 524288, ACCESS_WRITE, c.length, temp_write0};
        ASSERT_EQ(access_disk(&next, 0), ACCESS_OK);
        AccessRequest back{fp0, 524288, ACCESS_READ, c.length, temp_read0};
        EXPECT_EQ(access_disk(&back, 1), ACCESS_OK) << c.length;
    }
}

TEST_F(CreationTest, FailedAndCorruptReadsAreReported)
{
    SimDriveModel m = slow_disk();
    m.fail_reads_at = {100000};
    m.corrupt_reads_at = {200000 + 70};
    prepare(m, 1);
    fp0 = create_file(record_write_step);
    ASSERT_NE(fp0, nullptr);
    AccessRequest bad{fp0, 98304, ACCESS_READ, 8192, temp_read0};
    EXPECT_EQ(access_disk(&bad, 1), ACCESS_READ_FAILED);
    EXPECT_EQ(Global_File_Pos, 98304 + 8192);
    AccessRequest corrupt{fp0, 200000 - 64 * 5, ACCESS_READ, 512, temp_read0};
    EXPECT_EQ(access_disk(&corrupt, 1), ACCESS_VERIFY_FAILED);
    AccessRequest unverified{fp0, 200000 - 64 * 5, ACCESS_READ, 512, temp_read0};
    EXPECT_EQ(access_disk(&unverified, 0), ACCESS_OK);
    std::string text = log_text();
    EXPECT_NE(text.find("[Error] fread failed\n        Tried to read 8192 bytes at offset 98304\n"
                        "        Number of bytes read before error :0\n"),
              std::string::npos);
    EXPECT_NE(text.find("Verify!  RecordBuf = "), std::string::npos);
    EXPECT_NE(text.find("[Error] verify record failed\n        Read 512 bytes at offset 199680\n"
                        "        Number of bytes read before error : 0\n"
                        "        File pos now = 200192, expected 200192\n"),
              std::string::npos);
}

TEST_F(CreationTest, SequentialPlacementContinuesAndWraps)
{
    prepare(slow_disk(), 1);
    Volume_Info.file_size = 1;
    Global_File_Pos = 5000;
    EXPECT_EQ(random_location(nullptr, 512, 100, -1), 4608);
    Global_File_Pos = static_cast<int32_t>(MB) + 1024;
    EXPECT_EQ(random_location(nullptr, 512, 100, -1), 1024);
    // The first quarter, shifted by the thread's records.
    for (int i = 0; i < 200; ++i) {
        int32_t at = random_location(nullptr, 8192, 0, 1);
        ASSERT_GE(at, 8192);
        ASSERT_LE(at, static_cast<int32_t>(MB / 4));
    }
    EXPECT_EQ(random_location(nullptr, static_cast<int32_t>(MB), 0, 1), 0);  // too few slots
}

TEST_F(CreationTest, SequentialShareIsTheWeight)
{
    prepare(slow_disk(), 1);
    Volume_Info.file_size = 1;
    // A sequential pick continues at 4608; a random one lands there once in 2048.
    constexpr int32_t SEQUENTIAL_AT = 4608;
    constexpr int DRAWS = 20000;
    for (int16_t weight : {1, 10, 50, 99}) {
        int sequential = 0;
        for (int i = 0; i < DRAWS; ++i) {
            Global_File_Pos = 5000;
            if (random_location(nullptr, 512, weight, -1) == SEQUENTIAL_AT) ++sequential;
        }
        EXPECT_NEAR(100.0 * sequential / DRAWS, weight, 0.4) << weight;
    }
}

TEST(ByteCounts, Formats)
{
    struct Case { int64_t bytes; const char* text; };
    const Case cases[] = {{0, "0 bytes"},           {2047, "2047 bytes"},     {2048, "2.0 KB"},
                          {2097151, "2048.0 KB"},   {2097152, "2.0 MB"},      {-1, "-1 bytes"},
                          {300ll * 1024 * MB, "307200.0 MB"}};
    for (const Case& c : cases) {
        char text[BYTE_COUNT_TEXT_CHARS];
        format_byte_count(c.bytes, text);
        EXPECT_STREQ(text, c.text) << c.bytes;
    }
}

TEST_F(SimTest, DeferredWriteStepsOfZeroTimeCountAsTheTimerResolution)
{
    draw_window(result);
    set_active_window(&result);
    struct Case {
        double seconds_per_loop;
        double floor;
    };
    // Before calibration the floor is one microsecond.
    const Case cases[] = {{0.0, 1.0e-6}, {2.0e-6, 2.0e-6}};
    for (const Case& c : cases) {
        time_per_loop = c.seconds_per_loop;
        check_deferred_write_cache(0, 16384, 0.0, nullptr);
        check_deferred_write_cache(1, 32768, 0.0, nullptr);
        double rate = -1.0;
        EXPECT_EQ(check_deferred_write_cache(-1, 0, 0.0, &rate), 32768) << c.seconds_per_loop;
        EXPECT_DOUBLE_EQ(rate, 32768 / (2 * c.floor) / 1048576.0) << c.seconds_per_loop;
    }
}

TEST_F(SimTest, ShortStepsGiveTheirOwnRate)
{
    draw_window(result);
    set_active_window(&result);
    time_per_loop = 1.0e-6;
    // 1 MB steps of 3 ms: 333 MB/s, no ceiling at 100 MB/s.
    check_deferred_write_cache(0, MB, 0.003, nullptr);
    for (int16_t step = 1; step < 8; ++step) check_deferred_write_cache(step, (step + 1) * MB, 0.003, nullptr);
    double rate = 0.0;
    EXPECT_EQ(check_deferred_write_cache(-1, 0, 0.0, &rate), 8 * MB);
    EXPECT_NEAR(rate, 1.0 / 0.003, 1e-6);
    EXPECT_NE(screen_dump().find("probably larger than 8.0 MB."), std::string::npos);
}

TEST_F(SimTest, FastSlowStepIsNoCollapse)
{
    draw_window(result);
    set_active_window(&result);
    // 100 MB/s, then a step at 6 MB/s: far below half, but faster than 5 MB/s.
    check_deferred_write_cache(0, 10 * MB, 0.1, nullptr);
    check_deferred_write_cache(1, 16 * MB, 1.0, nullptr);
    double rate;
    EXPECT_EQ(check_deferred_write_cache(-1, 0, 0.0, &rate), 16 * MB);
    EXPECT_NE(screen_dump().find("probably larger than 16.0 MB."), std::string::npos);
}

TEST_F(SimTest, ClosingAndRemovingNothingIsHarmless)
{
    close_file(nullptr);
    remove_scratch_file("C:\\no\\such\\file", FileIdentity{});
    remove_scratch_file("Z:missing", FileIdentity{});
    EXPECT_EQ(Run_Failed, 0);
}

// The test directory's lock keeps a second run out while the first holds it.
TEST_F(RunTest, ASecondRunFindsTheDirectoryLocked)
{
    int drive = drive_current();
    int other = open(start_dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    int error = 0;
    EXPECT_EQ(drive_lock_directory(drive, &error), DirectoryLock::held_by_another_run);
    close(other);  // the other run ends
    EXPECT_EQ(drive_lock_directory(drive, &error), DirectoryLock::locked);
    other = open(start_dir.c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);  // now this run holds it
    close(other);
    // Nothing to lock: told apart from another run's lock, with the reason.
    int missing = drives_add_host((start_dir + "/no/such/dir").c_str(), "testfs", "testdev");
    EXPECT_EQ(drive_lock_directory(missing, &error), DirectoryLock::could_not_lock);
    EXPECT_EQ(error, ENOENT);
}
