// Application-level and user-defined suites.
#include "bench/suites.h"
#include "common/units.h"
#include "bench/batch.h"
#include "report/report.h"
#include "bench/access_times.h"
#include "basicui/basicui.h"
#include "bench/random_access.h"
#include "state/run_state.h"
#include "bench/test_case_engine.h"
#include "data/application_tests.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/test_case_reader.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "message/output.h"
#include "windows/percent.h"

#include <cstdio>
#include <string>

namespace {
// Runs two suites of test cases, the built-in mixes in application_tests and the records read from
// testcase_file, and enters the outcomes in Run_Report, except that of a case broken off by the
// user. Both loops draw the progress bar, announce the case, hand it to prolonged_do_one_case and
// read the outcome from measured_time: CANCELLED_TIME, FAILED_TIME, a value not above zero, or the
// time per operation, whose reciprocal is the reported rate. Escape_Test is shared with the
// engine: each suite clears it at its start, and once set it ends the loop and makes the suite
// return 0.
void open_suite_bar()
{
    init_percentage_window(SUITE_BAR, 0, 2, 5, 1, 60, default_bar_fg, default_bar_bg, FRAME_BLANK, LIGHT_SHADE);
}

// Hides the bar by drawing it again with the Progress window's background as both colours.
// Position and size must stay equal to those in open_suite_bar, or part of the old bar remains.
// Progress is left active, so a caller that goes on to print results has to select its own window.
void blank_suite_bar()
{
    set_active_window(&progress);
    init_percentage_window(SUITE_BAR, 0, 2, 5, 1, 60, progress.bg, progress.bg, FRAME_BLANK, LIGHT_SHADE);
}

// The mix's place in the run's report.
ApplicationReport& application_report(int k)
{
    std::size_t i = static_cast<std::size_t>(k);
    // Grows the list just far enough for index k: asking for 2 in an empty list makes three
    // entries, the first two with default values. Growing may move the entries, so a reference
    // from an earlier call should not be kept.
    if (Run_Report.applications.size() <= i) Run_Report.applications.resize(i + 1);
    return Run_Report.applications[i];
}

// A record that leaves no slot in the test file cannot be placed: the entry
// whose size is 0 or larger than the file, or -1 when every entry fits.
int unplaceable_entry(const TestCase& test_case)
{
    // Widened to 64 bits before the multiplication, because the byte count of a large file does
    // not fit in 32 bits.
    int64_t file_bytes = static_cast<int64_t>(Volume_Info.file_size) * BYTES_PER_MEGABYTE;
    for (int k = 0; k < test_case.entry_count; ++k) {
        int32_t size = test_case.entries[k].recsize;
        // A record exactly as large as the file passes, since it still has one slot.
        if (size <= 0 || size > file_bytes) return k;
    }
    return -1;
}

// Serves a case of the user's file that is refused before any access is made, not one broken off
// by a key.
void report_cancelled(const TestCase& test_case)
{
    set_active_window(&result);
    print_in_window("%s : Cancelled\n", test_case.name);
    print_to_log("\n%s : Cancelled\n", test_case.name);
    set_active_window(&progress);
    set_window_location(1, 5);
    print_in_window("Cancelled : %s\n", test_case.name);
}
// The case's prologue, the same for a mix and a user's case: its name in
// the Progress window and the log, and its entries in the log.
void announce_case(const TestCase* test_case)
{
    set_window_location(1, 5);
    print_in_window("Executing : %s\n", test_case->name);
    print_to_log("\n%s\n", test_case->name);
    print_test_case(test_case);
}
}  // namespace

void print_test_case(const TestCase* test_case)
{
    print_to_log("     duty_cycle  access  seq_wt  recsize\n");
    print_to_log("     -----------------------------------\n");
    for (int k = 0; k < test_case->entry_count; ++k) {
        const TestCaseEntry& e = test_case->entries[k];
        print_to_log("         %3d        %c     %3d     %6ld\n", e.duty_cycle, e.access, e.seq_wt,
                     static_cast<long>(e.recsize));
    }
}

int do_app_tests()
{
    set_active_window(&progress);
    clear_window();
    print_to_both("\nApplication Level Performance\n");
    print_to_log(":::::::::::::::::::::::::::::\n");
    set_active_window(&result);
    print_to_log("\n        Application Level Performance Summary\n");
    return do_application_tests();
}

int do_application_tests()
{
    // A break left over from an earlier test would otherwise end the loop before the first mix.
    Escape_Test = 0;
    for (int k = 0; k < APPLICATION_TEST_COUNT && !Escape_Test; ++k) {
        ApplicationTest& test = application_tests[k];
        // The engine writes its time into this copy; only measured_time is carried back to the
        // table.
        TestCase working = test.test_case;
        set_active_window(&progress);
        clear_window();
        open_suite_bar();
        announce_case(&working);
        set_active_window(&result);
        print_in_window("%-25s ", working.name);
        batch_measurement(working.name);
        // The path uses the same index as application_report, so the first mix is
        // /applications/0/io_per_second.
        batch_fill_cache(working.name, "/applications/" + std::to_string(k) + "/io_per_second");
        // The thread number -1 also picks the bar: the engine takes its absolute value, 1, which
        // is SUITE_BAR.
        prolonged_do_one_case(fp0, temp_read0, temp_write0, &working, -1);
        test.test_case.measured_time = working.measured_time;
        // A time of 0.02 seconds per operation gives 50 per second. The branches for a failed mix
        // and for a time not above zero replace this value.
        test.io_per_second = 1.0 / working.measured_time;
        blank_suite_bar();
        set_active_window(&result);
        // Tested before application_report is called, so a mix that was broken off gets no entry.
        if (working.measured_time == CANCELLED_TIME) {
            Escape_Test = 1;
            break;
        }
        ApplicationReport& entry = application_report(k);
        // Replaces the whole entry, so figures from an earlier pass of the suite cannot remain
        // beside the new outcome.
        entry = ApplicationReport{working.name, {}, {}, false};
        if (working.measured_time != FAILED_TIME) keep_access_times(application_times_key(k), working.name);
        if (working.measured_time == FAILED_TIME) {
            test.io_per_second = FAILED_FIGURE;
            entry.failed = true;
            print_to_both("failed, %ld accesses failed\n", static_cast<long>(Failed_Accesses));
            continue;
        }
        // The FAT time expected for the mix can exceed what was measured;
        // no rate can be given then, rather than an infinite or negative one.
        if (working.measured_time <= 0.0) {
            test.io_per_second = 0.0;
            print_to_both(" N/A I/O per sec. (FAT overhead > time)\n");
            continue;
        }
        // Above 1 means faster than the reference: 50 operations per second against its 20 give
        // 2.5.
        float relative = static_cast<float>(test.io_per_second / PS2_application_results[k].io_per_second);
        report_figure(&entry.io_per_second, test.io_per_second, {1.0, 4, 1}, "%s I/O operations per sec. ");
        report_figure(&entry.relative, static_cast<double>(relative), {1.0, 4, 2}, "(relative %s)\n");
    }
    return Escape_Test ? 0 : 1;
}

int do_test_cases()
{
    set_active_window(&progress);
    clear_window();
    Escape_Test = 0;
    print_to_log("\nUser Defined Test Cases\n");
    print_to_log(":::::::::::::::::::::::\n");
    TestCase test_case = {};
    // The first record is read ahead of the loop and the next one at the end of each pass, so a
    // file without records goes straight to the closing below.
    int status = read_test_case(testcase_file, &test_case);
    while (status != TC_NO_RECORD && !Escape_Test) {
        set_active_window(&progress);
        clear_window();
        open_suite_bar();
        int bad_entry = status == TC_GOOD ? unplaceable_entry(test_case) : -1;
        if (status != TC_GOOD || bad_entry >= 0) {
            report_cancelled(test_case);
            // A refused case takes a place in the list too, so the indexes of later cases count
            // it.
            Run_Report.user_cases.push_back({test_case.name, std::nullopt, true,
                                             bad_entry >= 0 ? "record size cannot be placed in the test file"
                                                            : "faulty record"});
            if (bad_entry >= 0)
                print_to_log("     Record size %ld of entry %d cannot be placed in the %d MB test file\n",
                             static_cast<long>(test_case.entries[bad_entry].recsize), bad_entry + 1,
                             Volume_Info.file_size);
        } else {
            announce_case(&test_case);
            set_active_window(&result);
            print_in_window("%s : ", test_case.name);
            batch_measurement(test_case.name);
            // The entry is appended only after the measurement, so size() is the index it will
            // get: with two cases already listed the path is /user_cases/2/io_per_second.
            batch_fill_cache(test_case.name,
                             "/user_cases/" + std::to_string(Run_Report.user_cases.size()) + "/io_per_second");
            prolonged_do_one_case(fp0, temp_read0, temp_write0, &test_case, -1);
            set_active_window(&result);
            if (test_case.measured_time == CANCELLED_TIME) {
                Escape_Test = 1;
                break;
            }
            UserCaseReport& entry = Run_Report.user_cases.emplace_back(
                UserCaseReport{test_case.name, std::nullopt, false, ""});
            // After the append the case's own index is size() - 1, the same number the path above
            // was built from.
            if (test_case.measured_time != FAILED_TIME)
                keep_access_times(user_times_key(Run_Report.user_cases.size() - 1), test_case.name);
            if (test_case.measured_time == FAILED_TIME) {
                print_in_window("failed, %ld accesses failed\n", static_cast<long>(Failed_Accesses));
                print_to_log("     failed, %ld accesses failed\n", static_cast<long>(Failed_Accesses));
                entry.reason = "accesses failed";
            } else if (test_case.measured_time <= 0.0) {
                print_in_window("N/A I/O per second (FAT overhead > time)\n");
                print_to_log("     N/A I/O operations per second (FAT overhead exceeds the measured time)\n");
                entry.reason = "FAT overhead exceeds the measured time";
            } else {
                report_figure(&entry.io_per_second, 1.0 / test_case.measured_time, {1.0, 4, 2},
                              "%s I/O operations per second\n", "     %s I/O operations per second\n");
            }
            blank_suite_bar();
        }
        status = read_test_case(testcase_file, &test_case);
    }
    // Reached at the end of the file and after a break alike; the pointer is cleared because the
    // stream can no longer be used.
    std::fclose(testcase_file);
    testcase_file = nullptr;
    return Escape_Test ? 0 : 1;
}
