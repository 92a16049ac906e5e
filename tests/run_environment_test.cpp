// The run from the test file through the raw suite: cache decisions, the
// space check, the size warning and the user breaks of each phase.
#include "tests/sim_fixture.h"

#include "bench/raw_figures.h"
#include "bench/run.h"
#include "cache/cache_fill.h"
#include "data/application_tests.h"
#include "file_io/disk_access.h"
#include "platform/keyboard.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {
// Runs the whole program against a simulated drive and judges each run by its status, its log, the
// text on the screen and the files left behind. Every test picks the drive, installs its hooks and
// queues its keys before the run starts, because the run call returns only once the program has
// ended. Queued keys are taken in order, so a test's key sequence must match the waits it expects.
// Screen hooks look for a phase's text to press Escape or note what was shown, and the log is then
// searched for its parts in sequence.
constexpr int64_t MB = 1024 * 1024;

SimDriveModel quick_disk()
{
    SimDriveModel m;
    m.access_seconds = 0.001;
    m.bytes_per_second = 4.0 * MB;  // below the rates that look like a cache
    return m;
}

// Presses Escape once, the first time the screen shows the text.
void escape_when_shown(const std::string& text)
{
    // The hook fires long after this function has returned, so the flag cannot be a local held by
    // reference. Sharing it through a pointer also lets the lambda change it without being
    // mutable.
    auto pressed = std::make_shared<bool>(false);
    sim_on_service([text, pressed] {
        // The text stays on the screen over many service calls. Without the flag, Escape would be
        // pressed again each time and would answer the waits that follow the break.
        if (*pressed || screen_dump().find(text) == std::string::npos) return;
        *pressed = true;
        sim_press(27);
    });
}

// Each search starts where the previous match began, not behind it, so neighbouring parts may
// share a newline: "\nHalf : Cancelled\n" can be followed directly by "\nMixed\n". The same part
// listed twice in a row would match one place twice, so put another part between repeats.
std::size_t find_in_order(const std::string& text, std::initializer_list<const char*> parts)
{
    std::size_t at = 0;
    for (const char* part : parts) {
        std::size_t found = text.find(part, at);
        if (found == std::string::npos) {
            // This marks the test as failed without stopping it, so callers can ignore the
            // returned position and still make their later checks.
            ADD_FAILURE() << "missing or out of order: " << part;
            return found;
        }
        at = found;
    }
    return at;
}
}  // namespace

class RunEnvironmentTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        sim_type_key('n');  // no user-defined tests: the first question of every run
    }
    std::string log() { return read_text_file(path("run.log")); }
    int run(std::vector<std::string> extra)
    {
        // The log name here must stay the one that log() reads back.
        std::vector<std::string> args = {"-DD", "-T1", "-Lrun.log", "-C"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_program(args);
    }
};

TEST_F(RunEnvironmentTest, RawSuiteCompletesWithItsSectionsInOrder)
{
    use_drive(quick_disk());
    EXPECT_EQ(run({"-S2"}), 0);
    std::string text = log();
    find_in_order(text, {"[Start of report]\n", "Deferred-write cache size: none detected.\n",
                         "Read cache size          : none detected.\n", "FAT read latency  =   0 ms.\n",
                         "FAT write latency =   0 ms.\n", "\nRaw Performance Summary (in milliseconds)\n",
                         "Read      ", "Write     ", "[End of report]"});
    EXPECT_EQ(text.find("Forcing cache size"), std::string::npos);
    EXPECT_EQ(text.find("too small compared"), std::string::npos);
    // With no cache detected and none forced there is nothing to fill, so the size stays 0 and no
    // fill file may remain.
    EXPECT_EQ(Cache_File_Size, 0);
    EXPECT_FALSE(sim_drive_file_exists("D:Cachfill.qvx"));
    EXPECT_FALSE(sim_drive_file_exists("D:\\Quorvane.tst"));
}

// The warning compares five times the cache with the test file: a forced cache of 1 MB asks for 5
// MB, and the file has only 4.
TEST_F(RunEnvironmentTest, ForcedCacheSizeAndTheSizeWarning)
{
    use_drive(quick_disk());
    EXPECT_EQ(run({"-S4", "-F1"}), 0);
    std::string text = log();
    find_in_order(text, {"Forcing cache size to be 1024.0 KB\n",
                         " * * The test file is too small compared to the disk cache\n",
                         " * * Results may be inaccurate\n", "Raw Performance Summary"});
    EXPECT_EQ(Cache_File_Size, 1 * MB);
}

// The boundary case: 5 x 1 MB equals the 5 MB file, and only a smaller file brings the warning.
TEST_F(RunEnvironmentTest, FiveTimesTheCacheEqualToTheFileIsNoWarning)
{
    use_drive(quick_disk());
    EXPECT_EQ(run({"-S5", "-F1"}), 0);
    EXPECT_EQ(log().find("too small compared"), std::string::npos);
}

TEST_F(RunEnvironmentTest, NotEnoughRoomForTheCacheFillEndsWith308)
{
    SimDriveModel m = quick_disk();
    m.free_bytes = 5 * MB;
    use_drive(m);
    std::string box;
    // The hook runs at every wait for a key, the opening question included, so the variable ends
    // up holding the last box. The 54 characters are the length of the expected message, centred
    // from column (79 - 54) / 2 = 12.
    sim_on_key_wait([&] { box = screen_text(13, 12, 54); });
    sim_type_key('x');
    // 2 MB + 3 MB fit into 5 MB exactly; 4 MB more would not.
    EXPECT_EQ(run({"-S2", "-F4"}) & 0xFF, 52);
    EXPECT_EQ(box, "There is not enough free space on the specified volume");
    EXPECT_FALSE(sim_drive_file_exists("D:\\Quorvane.tst"));
}

// Equality must pass: 2 MB of test file and 3 MB of cache fill use up the 5 MB that are free.
TEST_F(RunEnvironmentTest, TestFileAndCacheExactlyFillingTheDrivePass)
{
    SimDriveModel m = quick_disk();
    m.free_bytes = 5 * MB;
    use_drive(m);
    EXPECT_EQ(run({"-S2", "-F3"}), 0);
}

TEST_F(RunEnvironmentTest, BreakInTheTransferRateProbeEndsWithZero)
{
    use_drive(quick_disk());
    escape_when_shown("Checking : Read transfer rate");
    std::string box;
    sim_on_key_wait([&] { box = screen_text(13, 23, 33); });
    sim_type_key('x');  // the note of message 101
    EXPECT_EQ(run({"-S2"}), 0);
    EXPECT_EQ(box, "User break - this test is invalid");
    // The match is exact, and the phases word their breaks differently: this probe logs "USER
    // BREAK", while the FAT latency logs "USER_BREAK".
    find_in_order(log(), {"Read cache size", "USER BREAK\n", "[End of report]"});
}

TEST_F(RunEnvironmentTest, BreakInTheFatLatencyEndsWith102)
{
    use_drive(quick_disk());
    // Escape comes while the second latency is being measured, so the read figure is already in
    // the log and the write figure must never get there.
    escape_when_shown("Checking : FAT write latency");
    sim_type_key('x');
    EXPECT_EQ(run({"-S2"}), 102);
    std::string text = log();
    find_in_order(text, {"FAT read latency  =", "USER_BREAK\n", "[End of report]"});
    EXPECT_EQ(text.find("FAT write latency ="), std::string::npos);
}

TEST_F(RunEnvironmentTest, BreakInTheRawSuiteAnsweredNo)
{
    use_drive(quick_disk());
    escape_when_shown("Type: Write   Record:    512 bytes");
    sim_type_key('x');  // message 101
    sim_type_key('n');  // Continue with the next test suite?
    EXPECT_EQ(run({"-S2"}), 0);
    std::string text = log();
    find_in_order(text, {"FAT write latency", "RAW ACCESS TEST CANCELLED - USER BREAK\n", "[End of report]"});
    EXPECT_EQ(text.find("Raw Performance Summary"), std::string::npos);
    EXPECT_EQ(Display_Raw_Summary, 0);
    // An empty queue proves that both the note and the question were really shown, since each took
    // its key.
    EXPECT_EQ(sim_keys_left(), 0);
}

TEST_F(RunEnvironmentTest, BreakInTheRawSuiteAnsweredYesGoesOn)
{
    use_drive(quick_disk());
    // The break falls in the raw suite, and the 'y' queued below sends the run on to the
    // application suite.
    escape_when_shown("Type: Read    Record:     64 bytes");
    sim_type_key('x');
    sim_type_key('y');
    // The summary then shows the application chart alone and saves nothing.
    bool raw_chart = false, application_chart = false;
    // Charts replace each other on the screen, so the flags remember any sighting during the run
    // instead of looking at the final screen.
    sim_on_idle([&] {
        std::string screen = screen_dump();
        if (screen.find("Raw performance results") != std::string::npos) raw_chart = true;
        if (screen.find("Application level performance results") != std::string::npos) application_chart = true;
    });
    EXPECT_EQ(run({"-S2", "-RRUN2"}), 0);
    EXPECT_EQ(Display_Raw_Summary, 0);
    EXPECT_EQ(sim_keys_left(), 0);
    EXPECT_EQ(log().find("Raw Performance Summary"), std::string::npos);
    EXPECT_FALSE(raw_chart);
    EXPECT_TRUE(application_chart);
    struct stat saved;
    // A results file was named with -R, but the broken raw suite leaves nothing complete to save,
    // so the file must not exist.
    EXPECT_NE(stat(path("RUN2.DAT").c_str(), &saved), 0);
}

TEST_F(RunEnvironmentTest, WholeRunThroughTheUserDefinedSuite)
{
    use_drive(quick_disk());
    {
        std::FILE* f = std::fopen(path("mine.qvx").c_str(), "w");
        // The shares of a case must add up to 100: Reads has 100 and Mixed 50 + 50, while Half
        // stops at 50 and is cancelled.
        std::fputs("# two good cases and a bad one\n%Reads\n100 R 0 4096\n%Half\n50 W 0 512\n%Mixed\n50 R 0 512 50 W 0 512\n",
                   f);
        std::fclose(f);
    }
    sim_clear_keys();  // the test-case file is named: no question
    bool waited = false;
    // No key is queued for this prompt, so the run also has to get past it by itself.
    sim_on_idle([&] {
        if (screen_dump().find("End of user-defined tests. Press Return") != std::string::npos) waited = true;
    });
    EXPECT_EQ(run({"-S2", "-Umine.qvx"}), 0);
    EXPECT_TRUE(waited);
    // Mixed must still give a figure after Half was cancelled: a bad case drops only itself, not
    // the cases behind it.
    find_in_order(log(), {"Raw Performance Summary", "\nApplication Level Performance\n", "\nArchive Environment\n",
                          "\nUser Defined Test Cases\n", "\nReads\n", "     ", " I/O operations per second\n",
                          "\nHalf : Cancelled\n", "\nMixed\n", " I/O operations per second\n", "[End of report]"});
    EXPECT_EQ(Display_Application_Summary, 1);
}

TEST_F(RunEnvironmentTest, BreakInTheApplicationSuiteAnsweredNo)
{
    use_drive(quick_disk());
    escape_when_shown("Executing : Transaction Environment");
    sim_type_key('x');
    sim_type_key('n');
    EXPECT_EQ(run({"-S2"}), 0);
    std::string text = log();
    find_in_order(text, {"Raw Performance Summary", "Workstation Environment",
                         "APPLICATION LEVEL TESTS CANCELLED - USER BREAK\n", "[End of report]"});
    // The two flags are independent: the raw suite had finished and keeps its summary, while the
    // broken application suite loses its own.
    EXPECT_EQ(Display_Application_Summary, 0);
    EXPECT_EQ(Display_Raw_Summary, 1);
}

TEST_F(RunEnvironmentTest, BreakInTheUserSuiteGoesToTheEnd)
{
    use_drive(quick_disk());
    {
        std::FILE* f = std::fopen(path("mine.qvx").c_str(), "w");
        std::fputs("%One\n100 R 0 4096\n%Two\n100 W 0 4096\n", f);
        std::fclose(f);
    }
    sim_clear_keys();
    escape_when_shown("Executing : One");
    // One key is enough: unlike the other suites, this one asks no question about going on after a
    // break.
    sim_type_key('x');  // message 101
    EXPECT_EQ(run({"-S2", "-Umine.qvx"}), 0);
    std::string text = log();
    find_in_order(text, {"\nUser Defined Test Cases\n", "\nOne\n", "USER DEFINED TESTS CANCELLED - USER BREAK\n",
                         "[End of report]"});
    EXPECT_EQ(text.find("\nTwo\n"), std::string::npos);
}

namespace {
// The search moves on by one character, so overlapping matches count too: "aa" occurs twice in
// "aaa".
std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}
}  // namespace

TEST_F(RunEnvironmentTest, FailedAccessesGiveNoFiguresAndNoResultsFile)
{
    use_drive(quick_disk());
    // The drive dies once the suites begin: every access from then on fails.
    sim_on_service([] {
        if (screen_dump().find("Raw Access Tests") != std::string::npos) sim_drive_model().fail_every_transfer = true;
    });
    std::string refusal;
    // Only a screen with the refusal is kept, so other waits cannot overwrite it.
    sim_on_key_wait([&] {
        std::string screen = screen_dump();
        if (screen.find("Results not saved") != std::string::npos) refusal = screen;
    });
    sim_type_key('\r');
    EXPECT_EQ(run({"-S2", "-RFAILED"}), 1);
    EXPECT_NE(refusal.find("Results not saved to C:\\FAILED.DAT"), std::string::npos) << refusal;
    std::string text = log();
    find_in_order(text, {"Raw Performance Summary", "Read    failed  failed  failed  failed", "Write   failed  failed  failed  failed",
                         "Workstation Environment\n", "\nfailed, ", "Archive Environment\n", "\nfailed, ",
                         "[End of report]"});
    EXPECT_EQ(text.find("I/O operations per sec."), std::string::npos);
    EXPECT_NE(text.find("        Input/output error\n"), std::string::npos);  // the system's reason
    // A few failures are described per measurement; the rest are counted.
    EXPECT_LE(count_of(text, "[Error] f"), 14u * DESCRIBED_FAILURES);
    EXPECT_GE(count_of(text, "more accesses of this measurement failed"), 6u);
    // A failed measurement is stored as NaN, not as 0, which would pass for a real rate. NaN is
    // unequal even to itself, so an ordinary comparison could not test for it.
    EXPECT_TRUE(std::isnan(our_computer_raw.figure[RAW_READ].accesses_per_second));
    EXPECT_TRUE(std::isnan(our_computer_raw.figure[RAW_WRITE].accesses_per_second));
    EXPECT_TRUE(std::isnan(application_tests[0].io_per_second));
    struct stat st;
    EXPECT_NE(stat(path("FAILED.DAT").c_str(), &st), 0);
    EXPECT_FALSE(sim_drive_file_exists("D:\\Quorvane.tst"));
}
