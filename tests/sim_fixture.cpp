// Shared helpers of the tests.
#include "tests/sim_fixture.h"

#include "basicui/basicui.h"
#include "windows/percent.h"
#include "state/run_state.h"
#include "data/raw_results.h"
#include "cache/deferred_write.h"
#include "bench/batch.h"
#include "bench/access_times.h"
#include "bench/raw_figures.h"
#include "bench/run.h"
#include "cache/cache_fill.h"
#include "data/application_tests.h"
#include "file_io/check_blocks.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/log_files.h"
#include "file_io/test_file.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "message/dialogs.h"
#include "message/output.h"
#include "n_timer/n_timer.h"
#include "platform/drives.h"
#include "platform/host_load.h"
#include "platform/video.h"
#include "report/report.h"
#include "random/random.h"
#include "savescr/savescr.h"
#include "windows/windows.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

// Every module's state as at start, each through its own reset.
void reset_program_state()
{
    reset_window_records();
    reset_windows_state();
    reset_percent_state();
    reset_random_state();
    reset_timer_state();
    reset_basicui_state();
    reset_savescr_state();
    reset_output_state();
    reset_log_files_state();
    reset_keyboard_state();
    reset_run_settings();
    reset_disk_access_state();
    reset_report_state();
    reset_dialogs_state();
    reset_raw_results();
    reset_application_tables();
    reset_volume_state();
    reset_test_file_state();
    reset_cache_fill_state();
    reset_deferred_write_state();
    reset_access_times_state();
    reset_batch_state();
    reset_run_state();
    reset_continue_state();
    // Emptying the drive table lets RunTest::SetUp add the start directory first and a simulated
    // drive take the next free letter after it.
    drives_clear();
}

// Closes whatever the test left open while the simulated machine still runs, so sim_stop comes
// last. The null checks let a test or end_case close these itself, provided it nulls the pointer.
void SimTest::TearDown()
{
    if (logfp) std::fclose(logfp);
    if (testcase_file) std::fclose(testcase_file);
    if (fp0) close_file(fp0);
    logfp = nullptr;
    testcase_file = nullptr;
    fp0 = nullptr;
    sim_stop();
}

void RunTest::SetUp()
{
    // Must come first: the reset clears the drive table, which would drop a drive added before it.
    SimTest::SetUp();
    // A writable array, since mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/quorvane-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    start_dir = pattern;
    drives_add_host(start_dir.c_str(), "testfs", "testdev");
    drives_set_start(start_dir.c_str());
    ASSERT_EQ(chdir(start_dir.c_str()), 0);
}

void RunTest::use_drive(const SimDriveModel& model) { sim_drive = sim_drive_install(model); }

void RunTest::TearDown()
{
    // Files are closed first, then the process leaves the directory, and only then is it removed.
    SimTest::TearDown();
    if (chdir("/") != 0) ADD_FAILURE() << "chdir";
    std::string command = "rm -rf '" + start_dir + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cleanup";
}

void DriveTest::prepare_drive(const SimDriveModel& model, int16_t megabytes)
{
    use_drive(model);
    Volume_Info.volume_number = static_cast<int16_t>(sim_drive);
    set_current_volume(sim_drive);
    std::snprintf(Volume_Info.volume_id, sizeof Volume_Info.volume_id, "D");
    std::snprintf(Volume_Info.test_file_name, sizeof Volume_Info.test_file_name, "D:\\Quorvane.tst");
    Volume_Info.file_size = megabytes;
    // Whole megabytes, rounded down: the model's default of 1 << 30 bytes gives 1024.
    Volume_Info.free_megabytes = static_cast<int64_t>(model.free_bytes / (1024 * 1024));
    n_calibrate_timer(&time_per_loop);
    // Puts the write buffer at rest, its check blocks valid for offset 0, the state that tests
    // verify again after writing.
    build_predef(temp_write0);
    insert_check_block(0, temp_write0);
    draw_window(progress);
    draw_window(result);
    set_active_window(&progress);
    log = std::tmpfile();
    // Both names hold one stream: the program writes through logfp, log_text reads through log,
    // and it may be closed only once.
    logfp = log;
    do_log = 1;
}

void DriveTest::create_test_file()
{
    DriveStream* created = create_file(record_write_step);
    ASSERT_NE(created, nullptr);
    close_file(created);
    // fp0 is shared with the program's code, and SimTest::TearDown closes it if the test does not.
    fp0 = reopen_file();
    ASSERT_NE(fp0, nullptr);
}

std::string DriveTest::log_text()
{
    // A stream open for update needs a flush or a seek between writing and reading.
    std::fflush(log);
    long end = std::ftell(log);
    std::rewind(log);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, log)) > 0) s.append(buf, n);
    // Back to the old end, so that the program's next line is appended after the text just read.
    std::fseek(log, end, SEEK_SET);
    return s;
}

void DriveTest::expect_logged(const std::string& prefix, const std::string& verdict)
{
    // The newline pins the end of the line, so a verdict that is only the start of a longer one
    // does not match.
    EXPECT_NE(log_text().find(prefix + verdict + "\n"), std::string::npos) << log_text();
}

void DriveTest::end_case()
{
    // fp0 may still be null here, in a case that fed the rule its step times without creating a
    // file.
    close_file(fp0);
    fp0 = nullptr;
    std::fclose(log);
    // Without this, TearDown would close the same stream a second time.
    logfp = nullptr;
}

SimDriveModel distinct_disk()
{
    SimDriveModel m;
    // A 32 KB read costs about 5.5 ms of transfer, plus 2 ms when it does not continue the
    // previous one and 1 ms more beyond the first quarter; from the cache it takes under 0.1 ms.
    m.access_seconds = 0.002;
    m.bytes_per_second = 6.0e6;
    m.read_cache_bytes = 256 * 1024;
    m.write_cache_bytes = 512 * 1024;
    m.far_extra_seconds = 0.001;
    m.direct_io_unit = 512;
    return m;
}

int run_program(std::vector<std::string> args)
{
    // Inserted before any pointer is taken, since growing the vector can move its strings.
    args.insert(args.begin(), "quorvane");
    std::vector<char*> argv;
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    // Counted from args, so the closing null pointer is left out.
    int argc = static_cast<int>(args.size());
    try {
        // As the program's entry does: the command line's long options first.
        int status = begin_command(&argc, argv.data());
        // A status of zero or more ends the run here; a negative one goes on to the main program.
        if (status >= 0) return status;
        quorvane_main(argc, argv.data());
    } catch (const SimExit& e) {
        // The program's exit arrives as an exception, which unwinds to here with the status.
        return e.status;
    }
    ADD_FAILURE() << "the run returned instead of ending through exit_program";
    return -1;
}

unsigned cell_char(int row, int col)
{
    uint8_t ch, attr;
    get_absolute_cell(row, col, &ch, &attr);
    return ch;
}

unsigned cell_attr(int row, int col)
{
    uint8_t ch, attr;
    get_absolute_cell(row, col, &ch, &attr);
    return attr;
}

std::string screen_text(int row, int col, int count)
{
    std::string s;
    for (int c = col; c < col + count; ++c) s += static_cast<char>(cell_char(row, c));
    return s;
}

std::string screen_dump()
{
    std::string out;
    for (int r = 0; r < 25; ++r) {
        std::string line = screen_text(r, 0, 80);
        // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

std::string read_text_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    // If the file did not open, nothing is inserted and the result stays empty, just as for an
    // empty file.
    ss << in.rdbuf();
    return ss.str();
}
