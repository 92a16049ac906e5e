// The run sequence and the orderly end of the program.
#include "bench/run.h"
#include "bench/clock_check.h"
#include "common/units.h"
#include "bench/access_times.h"
#include "bench/batch.h"
#include "file_io/check_blocks.h"
#include "common/text.h"
#include "bench/fat_latency.h"
#include "bench/random_access.h"
#include "report/report.h"
#include "bench/raw_figures.h"
#include "data/application_tests.h"
#include "bench/suites.h"
#include "cache/deferred_write.h"
#include "cache/read_cache.h"
#include "cache/cache_fill.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/log_files.h"
#include "file_io/test_file.h"
#include "file_io/transfer_rate.h"
#include "file_io/volume.h"
#include "data/messages.h"
#include "input/keyboard.h"
#include "input/long_options.h"
#include "input/options.h"
#include "message/dialogs.h"
#include "message/output.h"
#include "n_timer/n_timer.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/drive_stream.h"
#include "platform/drives.h"
#include "platform/video.h"
#include "savescr/savescr.h"
#include "common/byte_text.h"
#include "common/file_place.h"
#include "common/files.h"
#include "compare/compare.h"
#include "input/option_table.h"
#include "report/results_file.h"
#include "screen/screens.h"
#include "report/json_report.h"
#include "report/after_run.h"
#include "screen/summary.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int16_t DEFAULT_DURATION_MINUTES = 15;
constexpr int16_t MAX_FILE_SIZE_MB = 1024;
constexpr int CACHE_WARNING_FACTOR = 5;
constexpr int USAGE_STATUS = 2;
constexpr int DELIVERED_STATUS_MASK = 0xFF;
constexpr int SIGNAL_STATUS_BASE = 128;  // a run ended by a signal ends with 128 + its number
constexpr std::size_t SHOWN_NAME_CHARS = 70;
constexpr const char* JSON_ROLE = "the JSON report";
constexpr const char* RESULTS_ROLE = "the results file";
constexpr const char* SCRATCH_ROLES[] = {"the test file", "the cache fill file"};
bool trailer_written = false;
bool log_written = false;  // the log file was made
bool run_refused = false;  // a refused run reports nothing
int start_directory = -1;  // where the run began, to go back to at its end
FilePlace testcase_place;  // the test-case file read, while it is open and after
char unlocked_reason[128] = "";  // why the test directory could not be locked, for the report heading
}  // namespace

void reset_run_state()
{
    trailer_written = false;
    run_refused = false;
    log_written = false;
    if (start_directory >= 0) close(start_directory);
    start_directory = -1;
    testcase_place = FilePlace{};
    unlocked_reason[0] = '\0';
}

namespace {

// After a cancelled suite: the break is reported and the user decides
// whether the run goes on.
void suite_cancelled(const char* line)
{
    set_active_window(&result);
    print_to_both("%s", line);
    display_message(101);
    if (!get_yn("Continue with the next test suite? ")) exit_program(0);
}

// A FAT latency measurement; a break ends the run.
double measure_FAT_latency(int write, const char* line)
{
    double latency = get_FAT_latency(write);
    set_active_window(&result);
    if (latency == CANCELLED_TIME) {
        print_to_both("USER_BREAK\n");
        exit_program(102);
    }
    if (latency == FAILED_TIME) {
        // No latency is known; the figures that take it off go on without it.
        print_to_both(write ? "FAT write latency : failed, accesses failed\n" : "FAT read latency  : failed, accesses failed\n");
        return 0.0;
    }
    report_figure(write ? &Run_Report.fat_write_latency_seconds : &Run_Report.fat_read_latency_seconds, latency,
                  {MILLISECONDS_PER_SECOND, 3, 0}, line);
    return latency;
}

// A measurement without its cache flush may have measured the drive's
// caches: a batch run counts them in its last lines and does not end with 0.
int note_unflushed_measurements(int status)
{
    std::size_t count = Run_Report.cache_not_flushed.size();
    if (count == 0 || !Batch_Mode) return status;
    char line[MESSAGE_LINE_CHARS];
    std::snprintf(line, sizeof line,
                  "quorvane: cache not flushed before %zu measurement%s (the cache fill file could not be made): %s "
                  "figures may come from the drive's caches\n",
                  count, count == 1 ? "" : "s", count == 1 ? "its" : "their");
    console_write(line);
    return status == 0 ? RUN_FAILED_STATUS : status;
}

// Everything the end of a run undoes, for exit_program and for signals alike;
// a batch run's report text goes out last, with the status.
int close_down(int status)
{
    if (testcase_file) {
        std::fclose(testcase_file);
        testcase_file = nullptr;
    }
    if (fp0) {
        close_file(fp0);
        fp0 = nullptr;
    }
    remove_test_file();
    remove_cache_file();
    // A run without a log keeps the report's text to print at its end: it
    // gets its trailer too.
    if (logfp || !trailer_written) stop_log_file();
    if (current_volume_number() != original_volume) set_current_volume(original_volume);
    // The drive's current directory may be the tested one: the start
    // directory is where the user's relative names were given.
    if (start_directory >= 0) {
        [[maybe_unused]] int ignored = fchdir(start_directory);
    }
    if (status == 0 && Run_Failed) status = RUN_FAILED_STATUS;
    status = note_unflushed_measurements(status);
    if (Batch_Mode && !run_refused && std::strcmp(Json_Report_Name, "-") != 0 && !output_write(captured_report()))
        status = status == 0 ? RUN_FAILED_STATUS : status;
    // The report gives the status the process ends with, whose low eight
    // bits are all that reach its parent (304 arrives as 48).
    Run_Report.exit_status = status & DELIVERED_STATUS_MASK;
    if (!run_refused) batch_finish();
    return status;
}

// The process ends once the terminal is restored: the JSON report on
// standard output, and every line said, stay readable after the display.
// What a terminal run found stays on the normal screen after it: the report
// or, with a log, the summary's figures, and the full path of every file
// written.
bool say_what_was_found(bool json_written)
{
    if (Batch_Mode || run_refused) return true;
    std::vector<WrittenFile> files;
    auto add = [&files](const char* role, const char* path) {
        char full[PATH_MAX];
        if (path[0] != '\0') files.push_back({role, realpath(path, full) ? full : path});
    };
    if (log_written) add("the log", log_host_name());
    add("the results data file", Run_Report.results_file_path.c_str());
    if (Json_Report_Name[0] != '\0' && std::strcmp(Json_Report_Name, "-") != 0 && json_written)
        add("the JSON report", Json_Report_Name);
    std::string text = after_run_text(Run_Report, captured_report(), log_written, files);
    return text.empty() || output_write(text);
}

[[noreturn]] void finish(int status)
{
    DisplayInputCursor();
    console_clear_screen();
    console_restore();
    bool json_written = write_json_report();
    if (!json_written && status == 0) status = RUN_FAILED_STATUS;
    if (!say_what_was_found(json_written) && status == 0) status = RUN_FAILED_STATUS;
    process_exit(status);
}

// The end of a signal or of a failure below the run sequence: the close-down
// without a termination message.
[[noreturn]] void end_in_order(int status) { finish(close_down(status)); }

// A signal ends the run in order; a script learns from standard error and
// the JSON report that the run was interrupted, and by which signal.
[[noreturn]] void end_on_signal(int status)
{
    int sig = status - SIGNAL_STATUS_BASE;
    Run_Report.interrupted_by_signal = sig;
    if (Batch_Mode) {
        std::string name = signal_name(sig);
        char line[96];
        std::snprintf(line, sizeof line, "quorvane: interrupted by %s (signal %d)\n",
                      name.empty() ? "SIG?" : name.c_str(), sig);
        console_write(line);
    }
    end_in_order(status);
}

// The files of the run, each with the place its name leads to: the
// test-case file it reads, the log, results file and JSON report it writes
// into, and the scratch files, whose names it removes and makes anew.
std::vector<CommandFile> run_files()
{
    std::vector<CommandFile> files;
    // The test-case file is closed after its suite: its place is kept.
    if (testcase_file) testcase_place = stream_place(testcase_file);
    if (testcase_place.exists) files.push_back({"the test-case file", User_Defined_Test_File_Name, testcase_place, false});
    if (log_host_name()[0] != '\0') files.push_back({"the log file", Log_File_Name, file_place(log_host_name()), true});
    char composed[TEXT_BUFFER_CHARS];
    char host[HOST_PATH_CHARS];
    if (!empty_string(Volume_Info.results_file_name) && compose_results_name(Volume_Info.results_file_name, composed) &&
        dos_to_host(composed, host, sizeof host) >= 0 && host[0] != '\0')
        files.push_back({RESULTS_ROLE, Volume_Info.results_file_name, file_place(host), true});
    if (Json_Report_Name[0] != '\0' && std::strcmp(Json_Report_Name, "-") != 0)
        files.push_back({JSON_ROLE, Json_Report_Name, file_place(Json_Report_Name), true});
    dos_to_host(Volume_Info.test_file_name, host, sizeof host);
    files.push_back({SCRATCH_ROLES[0], Volume_Info.test_file_name, file_place(host), false});
    dos_to_host(Cache_File_Name, host, sizeof host);
    files.push_back({SCRATCH_ROLES[1], Cache_File_Name, file_place(host), false});
    return files;
}

bool is_scratch_file(const CommandFile& file) { return file.role == SCRATCH_ROLES[0] || file.role == SCRATCH_ROLES[1]; }

// A log, test-case or results file that is a scratch file, which the run
// truncates and removes, ends the run with 307 before anything is written
// (a JSON report that is one is refused with the other clashes).
void refuse_scratch_names(const std::vector<CommandFile>& files)
{
    const char* clash = nullptr;
    for (const CommandFile& scratch : files) {
        if (!is_scratch_file(scratch)) continue;
        for (const CommandFile& user : files)
            if (!clash && user.role != JSON_ROLE && !is_scratch_file(user) &&
                same_place(user.place, scratch.place))
                clash = user.shown_name.c_str();
    }
    if (!clash) return;
    if (logfp) {
        // The log is the scratch file's place: it is never made.
        discard_log_file(logfp);
        logfp = nullptr;
        do_log = 0;
    }
    char shown[TEXT_BUFFER_CHARS];
    shorten_middle(clash, SHOWN_NAME_CHARS, shown);
    set_active_window(&result);
    print_in_window("This name is the test file or the cache fill file: choose another.\n");
    print_in_window("%s\n", shown);
    if (Batch_Mode) {
        char line[MESSAGE_LINE_CHARS];
        std::snprintf(line, sizeof line, "quorvane: %s is the test file or the cache fill file: choose another\n",
                      visible_text(clash).c_str());
        console_write(line);
    }
    exit_program(307);
}

// No output of the run replaces another file of the run, whatever name or
// link leads to it: the scratch files have their own refusal, every other
// pair is refused before anything is written.
void refuse_clashing_names()
{
    std::vector<CommandFile> files = run_files();
    refuse_scratch_names(files);
    std::size_t output, other;
    if (!find_shared_file(files, &output, &other)) return;
    const CommandFile& o = files[output];
    const CommandFile& f = files[other];
    std::string line = std::string("quorvane: ") + o.role + " " + visible_text(o.shown_name) + " is " + f.role +
                       " of this run, " + visible_text(f.shown_name) + ": choose another name\n";
    refuse_run(line.c_str(), USAGE_STATUS);
}

// A results file named on the command line is written at the end: a place
// that cannot take it is found now, by what the write would do, and the run
// refused before anything is measured, as for the JSON report.
void refuse_unwritable_results()
{
    const char* name = Volume_Info.results_file_name;
    if (empty_string(name)) return;
    char composed[TEXT_BUFFER_CHARS];
    char host[HOST_PATH_CHARS] = "";
    const char* reason = nullptr;
    const char* shown = name;
    if (!compose_results_name(name, composed)) reason = "the name with its directory is longer than 79 characters";
    else if (dos_to_host(composed, host, sizeof host) < 0 || host[0] == '\0') reason = "no such drive";
    else reason = whole_file_refusal(host);
    if (!reason) return;
    if (host[0] != '\0') shown = host;
    std::string line = std::string("quorvane: cannot write the results data file to ") + visible_text(shown) + ": " +
                       reason + "\n";
    refuse_run(line.c_str(), USAGE_STATUS);
}

// A results file named at the summary must not replace another file of
// the run either.
const char* role_of_run_file(const char* host)
{
    FilePlace place = file_place(host);
    for (const CommandFile& file : run_files())
        if (file.role != RESULTS_ROLE && same_place(file.place, place)) return file.role;
    return nullptr;
}

// The log held in memory until the run was known not to be refused becomes
// the file.
void make_log_file()
{
    if (!logfp) return;
    logfp = commit_log_file(logfp);
    log_written = logfp != nullptr;
    if (logfp) return;
    do_log = 0;
    note_file_failure("log file", Log_File_Name, "could not be opened", open_failure_reason());
}

// Two runs in one directory would remove each other's files: the second
// is refused before it touches anything. A directory that cannot be locked
// at all is tested all the same, with a warning, since a second run there
// would not be kept out.
void lock_or_refuse()
{
    int n = Volume_Info.volume_number;
    int error = 0;
    DirectoryLock lock = drive_lock_directory(n, &error);
    if (lock == DirectoryLock::locked) return;
    char line[MESSAGE_LINE_CHARS];
    if (lock == DirectoryLock::held_by_another_run) {
        std::snprintf(line, sizeof line,
                      "quorvane: another run is testing %s: wait for it to end or choose another directory\n",
                      visible_text(drive_host_directory(n)).c_str());
        refuse_run(line, RUN_FAILED_STATUS);
    }
    std::snprintf(unlocked_reason, sizeof unlocked_reason, "%s", std::strerror(error));
    std::snprintf(line, sizeof line, "the test directory could not be locked (%s): another run there is not kept out",
                  unlocked_reason);
    report_warning(line);
    if (Batch_Mode) {
        std::string said = std::string("quorvane: warning: ") + line + "\n";
        console_write(said.c_str());
    }
}

// ", 512-byte unit" for a transfer unit; empty for none.
void unit_text(int64_t unit, char* text, std::size_t size)
{
    text[0] = '\0';
    if (unit > 1) std::snprintf(text, size, ", %lld-byte unit", static_cast<long long>(unit));
}

// The host side of the drive under test, for the report heading: the mode
// and unit a file made in its directory gets, which the measuring stream
// confirms once it is open (see note_measuring_stream).
void write_host_line()
{
    int n = Volume_Info.volume_number;
    const MountEntry* mount = drive_mount(n);
    if (!mount) return;
    int64_t unit = 0;
    const char* mode = drive_io_mode(Volume_Info.test_file_name, &unit);
    char device[sizeof mount->device];
    drive_device_name(n, device, sizeof device);
    RunReport& r = Run_Report;
    r.host_directory = drive_host_directory(n);
    r.filesystem = mount->fs_type;
    r.device = device;
    r.io_mode = mode;
    if (unit > 1) r.direct_io_unit_bytes = unit;
    char unit_part[32];
    unit_text(unit, unit_part, sizeof unit_part);
    char lock_part[sizeof unlocked_reason + 32] = "";
    if (unlocked_reason[0] != '\0') std::snprintf(lock_part, sizeof lock_part, "; not locked: %s", unlocked_reason);
    print_to_log("\tHost directory : %s (%s on %s, %s%s%s)\n", drive_host_directory(n), mount->fs_type, device, mode,
                 unit_part, lock_part);
}

// A filesystem in memory measures memory: said in the window, the log, the
// JSON report and, in a batch run, on standard error.
void warn_of_memory_drive()
{
    if (!drive_is_memory(Volume_Info.volume_number)) return;
    char line[96];
    std::snprintf(line, sizeof line, "%s: memory, not a drive", drive_mount(Volume_Info.volume_number)->fs_type);
    // The line belongs to the results; the heading's lines after it stay in
    // the window that was active before it.
    Window* before = active_window;
    set_active_window(&result);
    print_to_both("%s\n", line);
    set_active_window(before);
    report_warning(line);
    batch_note(line);
}

// The report states the mode and unit the measuring stream really uses; a
// stream that differs from what the heading said gets a line of its own.
void note_measuring_stream(DriveStream* stream)
{
    RunReport& r = Run_Report;
    int64_t unit = drive_stream_unit(stream);
    std::optional<int64_t> reported = unit > 1 ? std::optional<int64_t>(unit) : std::nullopt;
    if (r.io_mode == drive_stream_mode(stream) && r.direct_io_unit_bytes == reported) return;
    r.io_mode = drive_stream_mode(stream);
    r.direct_io_unit_bytes = reported;
    char unit_part[32];
    unit_text(unit, unit_part, sizeof unit_part);
    print_to_log("Measuring stream: %s%s\n", r.io_mode.c_str(), unit_part);
}

// A larger -S is taken as the largest test file; the user hears of it (a
// terminal run says it once the terminal is restored).
void say_largest_file_size(int asked_mb)
{
    char line[128];
    std::snprintf(line, sizeof line, "-S%d is more than the largest test file: the test file is %d MiB", asked_mb,
                  MAX_FILE_SIZE_MB);
    report_warning(line);
    if (Batch_Mode) {
        batch_note(line);
        return;
    }
    char said[160];
    std::snprintf(said, sizeof said, "quorvane: %s\n", line);
    console_write(said);
}

// Every raw row and every mix has its place in the report from the start.
void prepare_report_rows()
{
    for (int32_t bytes : RAW_RECORD_SIZES) Run_Report.raw.push_back({bytes, {}, {}});
    for (const ApplicationTest& test : application_tests) Run_Report.applications.push_back({test.test_case.name, {}, {}, false});
}

// Creates the test file and reopens it as fp0; a failure or a break ends the run.
void open_test_file()
{
    set_active_window(&progress);
    Escape_Test = 0;
    batch_plan();
    batch_phase("creating the test file");
    fp0 = time_probe(&Run_Report.creation_time_line, "the test file's creation",
                     [] { return create_file(record_write_step); });
    if (Escape_Test) exit_program(102);
    if (!fp0) {
        print_to_both("Could not create testfile!\n");
        exit_program(304);
    }
    close_file(fp0);
    fp0 = reopen_file();
    if (!fp0) exit_program(305);
    note_measuring_stream(fp0);
    // The mixes' writes and sequential walks first: the read-cache probe
    // that follows finds the file as a sample of random reads leaves it.
    if (drive_is_memory(Volume_Info.volume_number)) {
        batch_sample_mixes(fp0);
        batch_sample_pace(fp0, static_cast<int64_t>(Volume_Info.file_size) * BYTES_PER_MEGABYTE);
    }
}

// The cache fill file is as large as the larger cache (or as forced); the
// run ends when it and the test file do not fit, and warns when the caches
// are large against the test file.
void size_cache_fill_file(int64_t deferred_write_cache, int64_t read_cache, int16_t forced_cache_mb)
{
    const TestConfig& v = Volume_Info;
    Cache_File_Size = read_cache > deferred_write_cache ? read_cache : deferred_write_cache;
    int64_t forced = static_cast<int64_t>(forced_cache_mb) * BYTES_PER_MEGABYTE;
    if (forced > Cache_File_Size) {
        Cache_File_Size = forced;
        char size_text[BYTE_COUNT_TEXT_CHARS];
        format_byte_count(forced, size_text);
        print_to_both("Forcing cache size to be %s\n", size_text);
    }
    if (v.file_size + Cache_File_Size / BYTES_PER_MEGABYTE > v.free_megabytes) {
        // The figures, and what would fit: the fill file's size is the caches'.
        long long cache_mb = static_cast<long long>(Cache_File_Size / BYTES_PER_MEGABYTE);
        long long room = static_cast<long long>(v.free_megabytes) - cache_mb;
        char fits[64] = "the cache fill file alone does not fit";
        if (room >= 1) std::snprintf(fits, sizeof fits, "-S%lld or less fits", room);
        print_port_line("the test file (%d MiB) and the cache fill file (%s) need %lld MiB; the drive had %lld MiB free "
                        "before the test file: %s",
                        v.file_size, binary_size_text(static_cast<uint64_t>(Cache_File_Size)).c_str(),
                        static_cast<long long>(v.file_size) + cache_mb, static_cast<long long>(v.free_megabytes), fits);
        exit_program(308);
    }
    int64_t cache_mb = Cache_File_Size / BYTES_PER_MEGABYTE;
    if (read_cache / BYTES_PER_MEGABYTE > cache_mb) cache_mb = read_cache / BYTES_PER_MEGABYTE;
    if (CACHE_WARNING_FACTOR * cache_mb > v.file_size) {
        set_active_window(&result);
        display_message(1);
        display_message(2);
        report_warning(message_text(1));
        report_warning(message_text(2));
    }
}

// The raw, application and user-defined suites, each cancelled on its own.
void run_suites(double read_rate, double write_rate)
{
    batch_phase("raw access suite");
    Run_Report.raw_suite = "cancelled";
    if (do_raw_access(read_rate, write_rate)) {
        Run_Report.raw_suite = "complete";
        for (int kind = RAW_READ; kind <= RAW_WRITE; ++kind) batch_figure_note(overhead_note(kind).c_str());
    } else {
        Display_Raw_Summary = 0;
        suite_cancelled("RAW ACCESS TEST CANCELLED - USER BREAK\n");
    }

    Escape_Test = 0;
    batch_phase("application suite");
    Run_Report.applications_suite = "cancelled";
    if (do_app_tests()) {
        Run_Report.applications_suite = "complete";
    } else {
        Display_Application_Summary = 0;
        suite_cancelled("APPLICATION LEVEL TESTS CANCELLED - USER BREAK\n");
    }

    Escape_Test = 0;
    if (testcase_file) {
        batch_phase("user-defined suite");
        do_test_cases();
        set_active_window(&result);
        Run_Report.user_suite = Escape_Test ? "cancelled" : "complete";
        if (Escape_Test) {
            print_to_both("USER DEFINED TESTS CANCELLED - USER BREAK\n");
            display_message(101);
        } else {
            print_in_window("              End of user-defined tests. Press Return");
            wait_delay(USER_SUITE_END_WAIT_SECONDS);
        }
    }
}

// The read-rate probe flushes the caches with the fill file before it reads;
// how long that takes plans the fills to come.
void flush_before_read_rate() { batch_fill_cache("Read transfer rate", "/read_rate_bytes_per_second"); }

}  // namespace

const char* time_stamp() { return calendar_time_text(); }

int start_log_file()
{
    clear_log_failure();
    trailer_written = false;
    logfp = open_log_file();
    do_log = logfp ? 1 : 0;
    return do_log;
}

void write_report_heading()
{
    print_to_log("%s", banner_text);
    print_to_log("\n\n\t\tBenchmark run on %s\n", time_stamp());
    print_to_log("\tTesting volume : %s\n", Volume_Info.volume_id);
    write_host_line();
    print_to_log("\tTest file name : %s\n", Volume_Info.test_file_name);
    print_to_log("\tTest file size : %d megabytes.\n", Volume_Info.file_size);
    print_to_log("\tTest duration  : %d minutes\n", Volume_Info.duration);
    print_to_log("\tVerify record checksum is %s\n", Verify_Mode ? "ON" : "OFF");
    print_in_window("Verify record checksum is %s\n", Verify_Mode ? "ON" : "OFF");
}

void stop_log_file()
{
    make_log_file();  // a run that ends before its heading keeps its log too
    trailer_written = true;
    // The notes on a FAT latency of 0 and an access overhead shown N/A.
    std::vector<std::string> notes;
    for (int kind = RAW_READ; kind <= RAW_WRITE; ++kind)
        for (const std::string& note : {fat_latency_note(kind), overhead_note(kind)})
            if (!note.empty()) notes.push_back(note);
    print_access_time_section(notes);
    print_to_log("\n\n[End of report]\n\n");
    print_to_log("Benchmark stopped on %s\n", time_stamp());
    if (logfp) {
        if (std::fflush(logfp) != 0 || std::ferror(logfp)) note_log_failure(errno);
        if (std::fclose(logfp) != 0) note_log_failure(errno);
    }
    logfp = nullptr;
    do_log = 0;
    if (const char* reason = log_failure_text())
        note_file_failure("log file", Log_File_Name, "was not written completely", reason);
}

void exit_program(int16_t code)
{
    // A run that lost output or measured through failed accesses did not succeed.
    int status = close_down(code);
    if (code != 0) {
        if (active_window) print_in_window("Quorvane terminated with error code %d\n", code);
        display_message(code);
    }
    finish(status);
}

void refuse_run(const char* line, int status)
{
    console_write(line);
    run_refused = true;
    Json_Report_Name[0] = '\0';
    if (logfp) {
        discard_log_file(logfp);
        logfp = nullptr;
        do_log = 0;
    }
    trailer_written = true;
    finish(close_down(status));
}

void end_on_exception(const char* what)
{
    char line[MESSAGE_LINE_CHARS];
    std::snprintf(line, sizeof line, "quorvane: stopped by an unexpected error: %s\n", visible_text(what).c_str());
    console_write(line);
    int status = RUN_FAILED_STATUS;
    // What failed once may fail again on the way out: the process ends all the same.
    try {
        status = close_down(status);
        finish(status);
    } catch (...) {
        console_restore();
        process_exit(status);
    }
}

int begin_command(int* argc, char** argv)
{
    const char* value = nullptr;
    const OptionSpec* first = *argc > 1 ? long_option(argv[1], &value) : nullptr;
    if (first && first->long_id == LongOption::COMPARE) return compare_main(*argc - 2, argv + 2);
    start_run_report(*argc, argv);
    int status = take_long_options(argc, argv);
    if (status != DRIVES_ASKED) return status;
    drives_load();
    print_drive_table(stdout);
    return finish_standard_output() ? 0 : RUN_FAILED_STATUS;
}

void record_write_step(DriveStream* stream, int16_t step, int64_t written_bytes, double seconds)
{
    check_deferred_write_cache(step, written_bytes, seconds, nullptr);
    batch_write_step(static_cast<int64_t>(current_chunk(step)) * BYTES_PER_KILOBYTE, seconds);
    if (drive_is_memory(Volume_Info.volume_number))
        batch_sample_made_part(stream, written_bytes, static_cast<int64_t>(Volume_Info.file_size) * BYTES_PER_MEGABYTE);
}

int quorvane_main(int argc, char** argv)
{
    reset_run_state();
    install_run_hooks({end_in_order, end_on_signal, refuse_run, role_of_run_file});
    start_directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    n_calibrate_timer(&time_per_loop);
    original_volume = current_volume_number();
    if (monochrome_parameter_exist(argc, argv)) setup_monochrome_screen();
    do_screen_setup(static_cast<int16_t>(help_parameter_exist(argc, argv)));
    bool ask_for_comments = !comment_parameter_exist(argc, argv);
    build_predef(temp_write0);
    insert_check_block(0, temp_write0);

    int16_t size, minutes, forced_cache_mb;
    char drive[TEXT_BUFFER_CHARS], log_name[TEXT_BUFFER_CHARS], test_case_name[TEXT_BUFFER_CHARS],
        results_name[TEXT_BUFFER_CHARS];
    if (!parse_arguments(argc, argv, &size, &minutes, drive, log_name, test_case_name, results_name, &forced_cache_mb) ||
        !accept_drive_directory(drive)) {
        // A script must tell a rejected command line from a run: the
        // rejection has been said on standard error.
        if (Batch_Mode) refuse_run("", USAGE_STATUS);
        display_help_screen();
        exit_program(0);
    }
    check_clock();

    TestConfig& v = Volume_Info;
    if (size > 0) v.file_size = size < MAX_FILE_SIZE_MB ? size : MAX_FILE_SIZE_MB;
    if (size > MAX_FILE_SIZE_MB) say_largest_file_size(size);
    v.duration = minutes > 0 ? minutes : DEFAULT_DURATION_MINUTES;
    Raw_Decent_Time = static_cast<float>(v.duration) * 60.0f * 40.0f / 2400.0f;
    Application_Decent_Time = 60.0f * (static_cast<float>(v.duration) * 60.0f) / 1200.0f;
    if (!empty_string(drive)) {
        std::snprintf(v.volume_id, sizeof v.volume_id, "%s", drive);
        Volume_ID_Passed = 1;
    }
    std::snprintf(v.results_file_name, sizeof v.results_file_name, "%s", results_name);
    std::snprintf(Log_File_Name, sizeof Log_File_Name, "%s", log_name);
    std::snprintf(User_Defined_Test_File_Name, sizeof User_Defined_Test_File_Name, "%s", test_case_name);

    Run_Report.duration_minutes = v.duration;
    prepare_report_rows();
    start_log_file();
    testcase_file = open_tc_file();

    Escape_Test = 0;
    get_volume_info();
    if (Escape_Test) exit_program(102);
    refuse_clashing_names();
    refuse_unwritable_results();
    lock_or_refuse();
    make_log_file();

    Run_Report.drive_letter = v.volume_id;
    Run_Report.test_file_bytes = static_cast<int64_t>(v.file_size) * BYTES_PER_MEGABYTE;
    // A batch run's standard output is the whole report, as the log is.
    start_report_capture();
    write_report_heading();
    warn_of_memory_drive();
    if (empty_string(v.results_file_name)) print_in_window("Results will not be reported to file\n");
    else {
        // The log names a long results name whole, with its line end.
        print_in_window("Report file is %s\n", v.results_file_name);
        print_to_log("Report file is %s\n", v.results_file_name);
    }
    if (ask_for_comments && !Batch_Mode) input_comment_lines();
    print_to_log("[Start of report]\n");

    open_test_file();

    set_active_window(&progress);
    clear_window();
    set_window_location(0, 9);
    print_in_window("Gathering information about environment ...");
    set_active_window(&result);

    double write_rate = 0.0;
    int64_t deferred_write_cache = check_deferred_write_cache(-1, 0, 0.0, &write_rate);
    Run_Report.write_rate_bytes_per_second = write_rate * BYTES_PER_MEGABYTE;
    Run_Report.write_rate_half_seconds_per_byte = deferred_write_rate_half_width();
    batch_phase("read cache");
    int64_t read_cache = time_probe(&Run_Report.read_cache_time_line, "the read-cache probe", check_read_cache);
    if (Escape_Test) exit_program(102);

    size_cache_fill_file(deferred_write_cache, read_cache, forced_cache_mb);
    insert_check_block(0, temp_write0);

    batch_phase("read transfer rate");
    double read_rate = time_probe(&Run_Report.read_rate_time_line, "the read transfer rate",
                                  [] { return read_transfer_rate(fp0, flush_before_read_rate, &Run_Report.read_rate_half_seconds_per_byte); });
    if (Escape_Test) {
        set_active_window(&result);
        print_to_both("USER BREAK\n");
        display_message(101);
        exit_program(0);
    }

    if (!std::isnan(read_rate)) Run_Report.read_rate_bytes_per_second = read_rate * BYTES_PER_MEGABYTE;
    batch_phase("FAT latency");
    float raw_budget = Raw_Decent_Time;
    Raw_Decent_Time = raw_budget * FAT_BUDGET_FACTOR;
    FAT_read_latency = measure_FAT_latency(0, "FAT read latency  = %s ms.\n");
    FAT_write_latency = measure_FAT_latency(1, "FAT write latency = %s ms.\n");
    Raw_Decent_Time = raw_budget;
    for (int kind = RAW_READ; kind <= RAW_WRITE; ++kind) batch_figure_note(fat_latency_note(kind).c_str());

    run_suites(read_rate, write_rate);
    batch_measuring_done();

    // The trailer and the results are written with the fill file gone, so
    // that they never meet a drive it fills.
    remove_cache_file();
    stop_log_file();
    if (Batch_Mode) save_batch_results();
    else display_summary(&our_computer_raw, application_tests);
    exit_program(0);
}
