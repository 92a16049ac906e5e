// The test-case engine and the application-level and user-defined suites on
// the simulated drive.
#include "tests/sim_fixture.h"

#include "file_io/check_blocks.h"
#include "bench/run.h"
#include "bench/suites.h"
#include "bench/test_case_engine.h"
#include "data/application_tests.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/test_file.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "message/output.h"
#include "n_timer/n_timer.h"
#include "platform/drives.h"
#include "windows/percent.h"

#include <cstdio>
#include <string>

namespace {
// Runs test cases on a drive whose costs are known and compares the engine's times, transfers, log
// and screen with what the model implies. Every test on the drive begins with prepare, which
// builds the drive and test file and then empties the log and the transfer list, so that later
// checks see only the suite's own work. Single cases are run through the engine directly, while
// the suite tests go through the application tables or a user file and read the results back from
// the log.
constexpr int64_t MB = 1024 * 1024;

class SuiteTest : public DriveTest {
protected:
    // a is the positioning time in seconds and r the transfer rate in bytes per second; prepare
    // sets both and predicted uses them.
    double a = 0.0, r = 0.0;

    void prepare(double access_seconds, double megabytes_per_second, int16_t megabytes = 4, float budget = 3.0f)
    {
        a = access_seconds;
        // At 8 MB per second an 8192-byte record takes about 0.98 ms. Both caches keep their
        // default size of zero, so they do not shorten any transfer.
        r = megabytes_per_second * MB;
        SimDriveModel m;
        m.access_seconds = access_seconds;
        m.bytes_per_second = r;
        prepare_drive(m, megabytes);
        Application_Decent_Time = budget;
        create_test_file();
        set_active_window(&progress);
        init_percentage_window(SUITE_BAR, 0, 2, 5, 1, 60, 3, 0, 2, 0xB0);
        // The suites' sections start from an empty log.
        logfp = log = std::freopen(nullptr, "w+", log);
        sim_drive_forget_transfers();
    }

    // Mean seconds per operation the drive model predicts for a case whose
    // random operations all pay the access time (updates pay it twice).
    double predicted(const TestCase& tc, bool access_for_sequential)
    {
        // Adds up the cost of each entry weighted by its duty cycle. With a = 8 ms and r = 8 MB
        // per second, an 8192-byte read with seq_wt 50 costs 0.98 + 4 = 4.98 ms.
        double mean = 0.0;
        for (int k = 0; k < tc.entry_count; ++k) {
            const TestCaseEntry& e = tc.entries[k];
            double transfer = e.recsize / r;
            double random_part = (100.0 - e.seq_wt) / 100.0;
            double positioning = access_for_sequential ? a : a * random_part;
            double one = transfer + positioning;
            // An update reads a record and writes it back, and the write pays the full access time
            // again: 512 bytes at random with a = 8 ms cost 2 * 8.06 = 16.12 ms.
            if (e.access == 'U') one += transfer + a;
            mean += e.duty_cycle / 100.0 * one;
        }
        return mean;
    }

    void write_user_file(const std::string& text)
    {
        std::FILE* f = std::fopen(path("cases.qvx").c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        // The file is left open for reading, as do_test_cases expects; that function closes it and
        // clears the pointer, and TearDown does so if it never ran.
        testcase_file = std::fopen(path("cases.qvx").c_str(), "r");
    }
};

TestCase single(std::initializer_list<TestCaseEntry> entries)
{
    // The zeroing matters because entry_count serves as the index while the entries are copied.
    // The list must fit in tc.entries.
    TestCase tc = {};
    for (const TestCaseEntry& e : entries) tc.entries[tc.entry_count++] = e;
    std::snprintf(tc.name, sizeof tc.name, "test");
    return tc;
}
}  // namespace

TEST_F(SuiteTest, OnlyEntriesWithADutyCycleAreUsed)
{
    prepare(0.001, 10);
    // Unused entries stand both before and after the used one, so picking the first or the last
    // entry by mistake would show up as writes.
    TestCase tc = single({{0, 'W', 0, 512}, {100, 'R', 0, 512}, {0, 'U', 0, 512}});
    // Creating the test file has already moved the counters, so only differences are compared. A
    // 512-byte record is one transfer, hence 200 reads for 200 operations.
    int64_t reads = sim_drive_reads(), writes = sim_drive_writes();
    do_one_case(fp0, temp_read0, temp_write0, &tc, 200, -1);
    EXPECT_EQ(sim_drive_reads() - reads, 200);
    EXPECT_EQ(sim_drive_writes() - writes, 0);
    EXPECT_GT(tc.measured_time, 0.0);
    EXPECT_EQ(percentage_window[SUITE_BAR].level, 60);
}

TEST_F(SuiteTest, SequentialWeightHundredStartsAtTheFirstRecordAndWraps)
{
    prepare(0.001, 10, 1);
    TestCase tc = single({{100, 'R', 100, 65536}});
    // Starts the position at record 5 to show that a fully sequential case does not carry on from
    // an earlier one.
    Global_File_Pos = 5 * 65536;
    do_one_case(fp0, temp_read0, temp_write0, &tc, 20, -1);
    std::vector<SimTransfer> t = sim_drive_recent_transfers();
    ASSERT_EQ(t.size(), 40u);  // two 32 KB pieces per record
    // The 1 MB file holds 16 records of 65536 bytes, so operation 15 reads the last one and
    // operation 16 is back at offset 0. Index 2 * i picks the first piece of each record.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(t[2 * i].offset, (i % 16) * 65536) << i;
}

TEST_F(SuiteTest, BigRecordsMoveInThirtyTwoKilobytePieces)
{
    prepare(0.001, 10, 1);
    TestCaseEntry e = {100, 'W', 0, 262144};
    process_entry(fp0, temp_read0, temp_write0, &e, -1);
    std::vector<SimTransfer> t = sim_drive_recent_transfers();
    ASSERT_EQ(t.size(), 8u);
    for (const SimTransfer& piece : t) {
        EXPECT_EQ(piece.length, 32768);
        EXPECT_TRUE(piece.write);
    }
    // Random records still begin at a multiple of their own size, here 262144 bytes.
    EXPECT_EQ(t[0].offset % 262144, 0);
}

TEST(Overhead, TransactionCaseLosesItsRandomShares)
{
    TestCase tc = single({{70, 'R', 0, 512}, {25, 'U', 0, 512}, {5, 'R', 100, 512}});
    tc.measured_time = 10.0;
    // The 70 percent of reads lose 0.002 s each and the 25 percent of updates 0.003 s, while the
    // sequential 5 percent lose nothing: 10 - 1000 * 0.00215 = 7.85 s.
    subtract_overhead(&tc, 1000, 0.002, 0.003);
    EXPECT_DOUBLE_EQ(tc.measured_time, 10.0 - 1000 * (0.70 * 0.002 + 0.25 * 0.003));
    TestCase archive = single({{50, 'R', 100, 65536}, {50, 'W', 100, 65536}});
    archive.measured_time = 4.0;
    // With both entries fully sequential, even an overhead of half a second per operation must
    // leave the time unchanged.
    subtract_overhead(&archive, 100, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(archive.measured_time, 4.0);
}

TEST_F(SuiteTest, BuiltInCasesOnADriveWithoutAccessTime)
{
    // Without positioning cost every operation costs its transfer alone,
    // sequential or not, so the model predicts every case; what is left is the
    // sampling of the mix over a few thousand operations.
    prepare(0.0, 8, 4, 20.0f);
    for (int k = 0; k < APPLICATION_TEST_COUNT; ++k) {
        // Works on a copy, so that the measured time does not end up in the shared table.
        TestCase tc = application_tests[k].test_case;
        prolonged_do_one_case(fp0, temp_read0, temp_write0, &tc, -1);
        double expected = predicted(tc, false);
        // After the prolonged run measured_time is seconds per operation, so its inverse is a
        // rate. At an expected 5 ms that is 200 per second, give or take 8.
        EXPECT_NEAR(1.0 / tc.measured_time, 1.0 / expected, 1.0 / expected * 0.04) << tc.name;
    }
}

TEST_F(SuiteTest, RandomCasesOnADriveWithAccessTime)
{
    // Each random operation now pays 8 ms on top of its transfer, and a random update pays it
    // twice.
    prepare(0.008, 8, 4, 20.0f);
    for (int k : {1, 3, 4}) {  // transaction, database query, data logging
        TestCase tc = application_tests[k].test_case;
        prolonged_do_one_case(fp0, temp_read0, temp_write0, &tc, -1);
        double expected = predicted(tc, false);
        EXPECT_NEAR(1.0 / tc.measured_time, 1.0 / expected, 1.0 / expected * 0.04) << tc.name;
    }
}

TEST_F(SuiteTest, ApplicationSectionOfTheLog)
{
    prepare(0.0, 8, 4, 0.3f);
    // Every case gets its own reference, 10, 11 and so on, so a ratio taken against the wrong case
    // would not match its log line.
    for (int k = 0; k < APPLICATION_TEST_COUNT; ++k) PS2_application_results[k].io_per_second = 10.0 + k;
    EXPECT_EQ(do_app_tests(), 1);
    std::string text = log_text();
    const std::string cad =
        "\nApplication Level Performance\n"
        ":::::::::::::::::::::::::::::\n"
        "\n        Application Level Performance Summary\n"
        "\nWorkstation Environment\n"
        "     duty_cycle  access  seq_wt  recsize\n"
        "     -----------------------------------\n"
        "          30        R      50       8192\n"
        "          10        W      50       8192\n"
        "          50        R      30      65536\n"
        "          10        W      30      65536\n";
    // Only the beginning is compared as fixed text, because measured figures follow it.
    EXPECT_EQ(text.substr(0, cad.size()), cad);
    for (int k = 0; k < APPLICATION_TEST_COUNT; ++k) {
        const ApplicationTest& t = application_tests[k];
        EXPECT_GT(t.io_per_second, 0.0);
        EXPECT_DOUBLE_EQ(t.io_per_second, 1.0 / t.test_case.measured_time);
        char line[120];
        std::snprintf(line, sizeof line, "\n%4.1f I/O operations per sec. (relative %4.2f)\n", t.io_per_second,
                      static_cast<double>(static_cast<float>(t.io_per_second / (10.0 + k))));
        // Skips the newline at the start of line, and asks for an empty line after every case but
        // the last.
        EXPECT_NE(text.find(std::string(line + 1) + (k + 1 < APPLICATION_TEST_COUNT ? "\n" : "")), std::string::npos)
            << line;
    }
    std::string screen = screen_dump();
    // screen_dump trims only the end of a row, so these blanks are found because something else
    // follows them in the row.
    EXPECT_NE(screen.find("Archive Environment       "), std::string::npos) << screen;
}

TEST_F(SuiteTest, FatOverheadLargerThanTheTimeIsNotARate)
{
    prepare(0.001, 8, 4, 0.3f);
    for (ApplicationTest& reference : PS2_application_results) reference.io_per_second = 10.0;
    // One second per access is far more than an operation takes on this drive, so subtracting it
    // leaves no positive time to make a rate from.
    FAT_read_latency = FAT_write_latency = 1.0;
    EXPECT_EQ(do_application_tests(), 1);
    EXPECT_NE(log_text().find(" N/A I/O per sec. (FAT overhead > time)\n"), std::string::npos);
    for (int k = 0; k < APPLICATION_TEST_COUNT - 1; ++k) EXPECT_EQ(application_tests[k].io_per_second, 0.0) << k;
    // A rate formed by dividing by a zero time would print as inf.
    EXPECT_EQ(log_text().find("inf"), std::string::npos);
}

TEST_F(SuiteTest, BreakInTheApplicationSuiteKeepsTheCompletedCases)
{
    prepare(0.001, 8, 4, 0.3f);
    // The callback stays registered after the test body returns, so it shares ownership of the
    // flag instead of referring to a local.
    auto pressed = std::make_shared<bool>(false);
    sim_on_service([pressed] {
        // Escape is pressed once only, when the name of the third case appears, so cases 0 and 1
        // are complete and case 2 is the one cut short.
        if (!*pressed && screen_dump().find("Executing : Multimedia Environment") != std::string::npos) {
            *pressed = true;
            sim_press(27);
        }
    });
    EXPECT_EQ(do_app_tests(), 0);
    EXPECT_EQ(Escape_Test, 1);
    EXPECT_GT(application_tests[1].io_per_second, 0.0);
    // The interrupted case holds -99.0 in place of a time; the case after it never ran, so its
    // rate is still zero.
    EXPECT_EQ(application_tests[2].test_case.measured_time, -99.0);
    EXPECT_DOUBLE_EQ(application_tests[2].io_per_second, 1.0 / -99.0);
    EXPECT_EQ(application_tests[3].io_per_second, 0.0);
}

TEST_F(SuiteTest, UserCasesGoodAndFaulty)
{
    prepare(0.001, 8, 1, 0.3f);
    // A line with % names a case, and the next line gives duty cycle, access, sequential weight
    // and record size for each entry. The faulty cases stand between two good ones to show that a
    // cancelled case does not end the suite: duty cycles adding up to 50, a 2 MB record for a 1 MB
    // file, and a record of no bytes.
    write_user_file("%First\n100 R 0 512\n"
                    "%Broken\n50 R 0 512\n"
                    "%Too big\n100 W 0 2097152\n"
                    "%Nothing\n100 R 0 0\n"
                    "%Last\n60 W 0 4096 40 U 0 4096\n");
    std::vector<std::string> progress_lines;
    EXPECT_EQ(do_test_cases(), 1);
    EXPECT_EQ(testcase_file, nullptr);
    std::string text = log_text();
    const char* in_order[] = {"\nUser Defined Test Cases\n:::::::::::::::::::::::\n",
                              "\nFirst\n     duty_cycle  access  seq_wt  recsize\n",
                              "         100        R       0        512\n",
                              " I/O operations per second\n",
                              "\nBroken : Cancelled\n",
                              "\nToo big : Cancelled\n",
                              "     Record size 2097152 of entry 1 cannot be placed in the 1 MB test file\n",
                              "\nNothing : Cancelled\n",
                              "     Record size 0 of entry 1 cannot be placed in the 1 MB test file\n",
                              "\nLast\n",
                              " I/O operations per second\n"};
    std::size_t at = 0;
    for (const char* part : in_order) {
        // Each search starts where the last part was found, so the parts must come in this order
        // and the second rate line cannot be matched by the first.
        std::size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << text;
        at = found;
    }
    std::string screen = screen_dump();
    EXPECT_NE(screen.find("Nothing : Cancelled"), std::string::npos);
    EXPECT_NE(screen.find("Last : "), std::string::npos);
}

TEST_F(SuiteTest, EmptyUserFileWritesOnlyTheHeading)
{
    prepare(0.001, 8, 1, 0.3f);
    write_user_file("# nothing here\n");
    EXPECT_EQ(do_test_cases(), 1);
    // Comparing the whole log works because prepare has emptied it; a file with no cases still
    // counts as a completed suite and returns 1.
    EXPECT_EQ(log_text(), "\nUser Defined Test Cases\n:::::::::::::::::::::::\n");
}
