// The run from the command line to the test file: log and test-case files,
// the report heading, and the ways the creation can end the run.
#include "tests/sim_fixture.h"

#include "bench/run.h"
#include "file_io/log_files.h"
#include "file_io/test_file.h"
#include "file_io/volume.h"
#include "file_io/disk_access.h"
#include "input/keyboard.h"
#include "message/output.h"
#include "data/window_records.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {
constexpr int64_t MB = 1024 * 1024;

// Access time is zero, so simulated time on this drive comes from the transfer rate. Tests that
// need a seek cost set access_seconds on the copy they get back.
SimDriveModel disk(double megabytes_per_second)
{
    SimDriveModel m;
    m.access_seconds = 0.0;
    m.bytes_per_second = megabytes_per_second * MB;
    return m;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before the next line runs. An existing file is truncated, and an empty text leaves an empty
// file.
void touch(const std::string& path, const std::string& text = "x\n") { std::ofstream(path) << text; }
}  // namespace

TEST_F(RunTest, WriteFailureDuringCreationEndsWith304)
{
    SimDriveModel m = disk(10);
    m.fail_writes_at = {300000};
    use_drive(m);
    sim_type_key('n');  // no user-defined tests
    std::string box, screen;
    sim_type_key('x');  // the error box of 304
    // Each key wait overwrites both captures, so what remains after the run is the last wait, the
    // error box, and not the question about user-defined tests. The box text is 30 characters,
    // centred from column (79 - 30) / 2 = 24.
    sim_on_key_wait([&] {
        box = screen_text(13, (79 - 30) / 2, 30);
        screen = screen_dump();
    });
    // An exit status keeps its low byte: 304 = 256 + 48, so the masked value is 48.
    EXPECT_EQ(run_program({"-DD", "-S1", "-Lrun.log", "-C"}) & 0xFF, 48);
    EXPECT_EQ(box, "Could not create the test file");
    std::string log = read_text_file(path("run.log"));
    EXPECT_NE(log.find("\nReturn code from fwrite = 0\n\t - STUFF_SEGMENT failed\n"), std::string::npos);
    EXPECT_NE(log.find("Could not create testfile!\n"), std::string::npos);
    EXPECT_EQ(count(log, "[End of report]"), 1);
    EXPECT_FALSE(sim_drive_file_exists("D:\\Quorvane.tst"));
    EXPECT_NE(screen.find("Quorvane terminated with error code 304"), std::string::npos);
    EXPECT_NE(screen.find("Error"), std::string::npos);
}

TEST_F(RunTest, TestFileLargerThanTheFreeSpace)
{
    SimDriveModel m = disk(10);
    m.free_bytes = 1 * MB;
    use_drive(m);
    std::vector<std::string> boxes;
    // Collects one entry per key wait, so the order and the number of the waits can be checked as
    // well as the text. The message is 31 characters wide.
    sim_on_key_wait([&] { boxes.push_back(screen_text(13, (79 - 31) / 2, 31)); });
    sim_type_key('n');
    sim_type_key('x');
    sim_type_key('x');
    // A 2 megabyte file is asked for with 1 megabyte free. The three typed keys answer three
    // waits: the question, the size message at index 1, and one more before the run ends.
    EXPECT_EQ(run_program({"-DD", "-S2", "-Lrun.log", "-C"}), 304);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1], "The test file size is too large");
    EXPECT_FALSE(sim_drive_file_exists("D:\\Quorvane.tst"));
}

TEST_F(RunTest, EscapeDuringCreationEndsWith102)
{
    use_drive(disk(1));
    sim_type_key('n');
    // Writing 8 megabytes at 1 megabyte per second takes about 8 simulated seconds, so Escape (27)
    // at second 7 arrives while the file is still being made.
    sim_type_key_at(7.0, 27);
    std::string box, screen;
    sim_type_key('x');
    sim_on_key_wait([&] {
        box = screen_text(13, 23, 32);
        screen = screen_dump();
    });
    EXPECT_EQ(run_program({"-DD", "-S8", "-Lrun.log", "-C"}), 102);
    EXPECT_EQ(box, "User break - all tests cancelled");
    // The run has to end soon after the key at second 7, without going on to the tests.
    EXPECT_LT(sim_time(), 9.0);
    EXPECT_NE(screen.find("Cancelled"), std::string::npos);
    EXPECT_FALSE(sim_drive_file_exists("D:\\Quorvane.tst"));
    EXPECT_EQ(count(read_text_file(path("run.log")), "[End of report]"), 1);
}

TEST_F(RunTest, ReportHeadingAndTrailer)
{
    SimDriveModel m = disk(50);
    m.access_seconds = 0.01;
    use_drive(m);
    // An empty testcase.qvx in the start directory is taken without a question, so the first typed
    // text goes to the comment prompt and not to a yes or no.
    touch(path("testcase.qvx"), "");
    sim_type_text("First comment\r\r");
    std::string screen;
    sim_on_key_wait([&] {
        if (screen.empty()) screen = screen_dump();
    });
    // Unlike the other runs here, this one has no -C, and the typed comment is expected in the
    // log.
    EXPECT_EQ(run_program({"-DD", "-S1", "-T30", "-V", "-Lrun.log", "-RRUN1"}), 0);
    std::string log = read_text_file(path("run.log"));
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(log.rfind("Quorvane 1.1                Copyright", 0), 0u);
    const char* in_order[] = {"\n\n\t\tBenchmark run on ",
                              "\n\n\tTesting volume : D\n",
                              "\tHost directory : sim:D: (simulated on , simulated)\n",
                              "\tTest file name : D:\\Quorvane.tst\n",
                              "\tTest file size : 1 megabytes.\n",
                              "\tTest duration  : 30 minutes\n",
                              "\tVerify record checksum is ON\n",
                              "Report file is RUN1\n",
                              "\nFirst comment\n\n",
                              "[Start of report]\n",
                              "\n\n[End of report]\n\nBenchmark stopped on "};
    // Each search starts where the previous part was found, which enforces the order. It starts at
    // that match and not after its end, because a part ending in a newline may share it with the
    // next part.
    std::size_t at = 0;
    for (const char* part : in_order) {
        std::size_t found = log.find(part, at);
        ASSERT_NE(found, std::string::npos) << part;
        at = found;
    }
    EXPECT_EQ(count(log, "[End of report]"), 1);
    EXPECT_EQ(sim_keys_left(), 0);
    EXPECT_FALSE(sim_drive_file_exists("D:\\Quorvane.tst"));
    EXPECT_NE(screen.find("User defined tests : testcase.qvx"), std::string::npos);
    EXPECT_NE(screen.find("Verify record checksum is ON"), std::string::npos);
}

TEST_F(RunTest, LogFileQuestionsAndOverwriteGuard)
{
    // open_log_file is called directly here, outside run_program, so the test sets up the window
    // itself.
    draw_window(progress);
    set_active_window(&progress);
    touch(path("Quorvane.log"), "keep me\n");
    // Yes, empty name (the default), then No to overwriting it.
    sim_type_text("y\rn");
    EXPECT_EQ(open_log_file(), nullptr);
    EXPECT_EQ(read_text_file(path("Quorvane.log")), "keep me\n");
    // Yes, a new name.
    sim_type_text("y" "fresh.log\r");
    // A name left over from the first round would open without a question and leave the typed
    // answers unread.
    Log_File_Name[0] = '\0';
    std::FILE* log = open_log_file();
    ASSERT_NE(log, nullptr);
    // Text goes to the final name only on commit, so discarding must leave no fresh.log behind.
    discard_log_file(log);
    EXPECT_STREQ(Log_File_Name, "fresh.log");
    EXPECT_NE(access(path("fresh.log").c_str(), F_OK), 0);
    // A named log opens without a question, even over an old file, which
    // keeps its text until the log is made.
    std::snprintf(Log_File_Name, sizeof Log_File_Name, "Quorvane.log");
    log = open_log_file();
    ASSERT_NE(log, nullptr);
    std::fputs("heading\n", log);
    EXPECT_EQ(read_text_file(path("Quorvane.log")), "keep me\n");
    // Later writes must use the stream returned here. The heading written before the commit comes
    // first in the finished file.
    log = commit_log_file(log);
    ASSERT_NE(log, nullptr);
    std::fputs("more\n", log);
    std::fclose(log);
    EXPECT_EQ(read_text_file(path("Quorvane.log")), "heading\nmore\n");
    EXPECT_EQ(sim_keys_left(), 0);
}

TEST_F(RunTest, UnopenableLogGoesOnWithoutLogging)
{
    draw_window(progress);
    set_active_window(&progress);
    std::snprintf(Log_File_Name, sizeof Log_File_Name, "no\\such\\dir\\x.log");
    sim_type_key('x');
    // The result is null, just as when the user declines a log, so callers handle both alike.
    EXPECT_EQ(open_log_file(), nullptr);
    EXPECT_NE(screen_dump().find("Couldn't open file no\\such\\dir\\x.log"), std::string::npos);
    EXPECT_NE(screen_dump().find("No logging will be done this session"), std::string::npos);
}

// A terminal run whose log could not be opened goes on, as the box says, but
// ends with 1 and says why on the terminal once it is restored.
TEST_F(RunTest, ARunWithoutItsLogEndsWithOne)
{
    SimDriveModel m = disk(50);
    m.access_seconds = 0.01;
    use_drive(m);
    // Keeps the question about user-defined tests away, so the single typed key reaches the error
    // box.
    touch(path("testcase.qvx"), "");
    sim_type_key('x');  // the box of message 301
    EXPECT_EQ(run_program({"-DD", "-S1", "-T30", "-C", "-L" + path("no/dir/x.log")}), 1);
    EXPECT_NE(sim_console_output().find("quorvane: the log file " + path("no/dir/x.log") +
                                        " could not be opened: No such file or directory\n"),
              std::string::npos)
        << sim_console_output();
}

TEST_F(RunTest, TestCaseFileChoice)
{
    draw_window(progress);
    set_active_window(&progress);
    // None named, none in the start directory: asked, and No.
    sim_type_key('n');
    EXPECT_EQ(open_tc_file(), nullptr);
    // Yes, then an empty name: no user tests.
    User_Defined_Test_File_Name[0] = '\0';
    // An empty name means no file here, whereas at the log question it means the default name.
    sim_type_text("y\r");
    EXPECT_EQ(open_tc_file(), nullptr);
    // A named file that is missing: message 300 at once.
    std::snprintf(User_Defined_Test_File_Name, sizeof User_Defined_Test_File_Name, "missing.qvx");
    sim_type_key('x');
    EXPECT_EQ(open_tc_file(), nullptr);
    // testcase.qvx in the start directory is taken without a question.
    touch(path("testcase.qvx"));
    // Clears missing.qvx, so that the search starts again with no file named.
    User_Defined_Test_File_Name[0] = '\0';
    std::FILE* tc = open_tc_file();
    ASSERT_NE(tc, nullptr);
    std::fclose(tc);
    EXPECT_EQ(sim_keys_left(), 0);
}

TEST_F(RunTest, UserFilesNamingAScratchFileAreRefused)
{
    // On a host directory, so that the log and the scratch files share a place.
    struct Case { std::string option; std::string file; };
    // An empty file field marks the report case, where no log contents are checked.
    const Case cases[] = {{"-LQuorvane.tst", "Quorvane.tst"},
                          {"-L" + start_dir + "/Cachfill.qvx", "Cachfill.qvx"},
                          {"-R" + start_dir + "/Quorvane.tst", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        touch(path("testcase.qvx"), "");
        sim_type_key('x');  // the error box
        std::string screen;
        sim_on_key_wait([&] {
            if (screen.empty()) screen = screen_dump();
        });
        // The report case gets a harmless log name, so only the -R name can cause the refusal. In
        // the log cases the same option is simply passed twice.
        std::string log = c.option.rfind("-L", 0) == 0 ? c.option : "-Lrun.log";
        EXPECT_EQ(run_program({"-D" + start_dir, "-S1", "-T1", "-C", log, c.option}) & 0xFF, 307 & 0xFF);
        EXPECT_NE(screen.find("This name is the test file or the cache fill file: choose another."), std::string::npos)
            << screen;
        // The trailing space makes sure the name shown ends there.
        EXPECT_NE(screen.find(c.file.empty() ? "/Quorvane.tst " : c.file + " "), std::string::npos) << screen;
        if (!c.file.empty()) {
            EXPECT_EQ(read_text_file(path(c.file)), "");  // no trailer, nothing else written
        }
        struct stat st;
        // Passes when the file is absent or empty; st is read only if stat succeeded.
        EXPECT_NE(stat(path("Quorvane.tst").c_str(), &st) == 0 && st.st_size > 0, true);
        // The cases share one start directory, so leftovers must not reach the next one.
        std::remove(path("Quorvane.tst").c_str());
        std::remove(path("Cachfill.qvx").c_str());
    }
}

// Something unexpected ends the run through the normal close-down: the
// scratch files this run made are removed, the text is said, status 1.
TEST_F(RunTest, AnExceptionEndsTheRunInOrder)
{
    use_drive(disk(50));
    Volume_Info = TestConfig{};
    std::snprintf(Volume_Info.test_file_name, sizeof Volume_Info.test_file_name, "D:\\Quorvane.tst");
    Volume_Info.file_size = 1;
    Volume_Info.free_megabytes = 100;
    draw_window(progress);
    set_active_window(&progress);
    fp0 = create_file(record_write_step);
    ASSERT_NE(fp0, nullptr);
    // Without this check, the file's absence at the end would not prove that the close-down
    // removed it.
    ASSERT_TRUE(sim_drive_file_exists("D:\\Quorvane.tst"));
    // Stays -1 if end_on_exception returns without raising SimExit, which carries the exit status
    // on the simulated machine.
    int status = -1;
    try {
        end_on_exception("bad things");
    } catch (const SimExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(sim_drive_file_exists("D:\\Quorvane.tst"));
    EXPECT_NE(sim_console_output().find("quorvane: stopped by an unexpected error: bad things\n"), std::string::npos);
}
