// The run's settings and state that the measuring code shares with the run
// sequence, and the note that the run failed. The measuring code includes
// this, never the run itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/units.h"
#include "platform/drives.h"

// The FAT latency measurements run with this many raw budgets.
constexpr float FAT_BUDGET_FACTOR = 4.0f;
// The end of the user-defined suite waits this long for Return.
constexpr int16_t USER_SUITE_END_WAIT_SECONDS = 5;

// Time budgets of one raw access and one test-case measurement, in seconds.
extern float Raw_Decent_Time;
extern float Application_Decent_Time;
extern double FAT_read_latency;
extern double FAT_write_latency;
extern int16_t original_volume;
extern int16_t Volume_ID_Passed;
extern char Log_File_Name[TEXT_BUFFER_CHARS];
extern char User_Defined_Test_File_Name[TEXT_BUFFER_CHARS];
extern std::FILE* testcase_file;
extern int16_t Display_Raw_Summary;
extern int16_t Display_Application_Summary;
extern int16_t Verify_Mode;
// 1 for a run without a terminal (--batch).
extern int16_t Batch_Mode;
// 1 when -q or --quiet keeps a batch run's progress lines off standard error.
extern int16_t Quiet_Mode;
// 1 when --latency asks for the log's access time distribution section.
extern int16_t Latency_Section;
// Where the JSON report goes at the end of the run: a host path, "-" for
// standard output, empty for none.
extern char Json_Report_Name[HOST_PATH_CHARS];
// Set when output was lost or a measurement's accesses failed: the run then
// ends with status 1 where it would have ended with 0.
extern int16_t Run_Failed;

// Every setting and the record of hooks as at start.
void reset_run_settings();

void note_run_failure();
// The status of a run that ended but failed.
constexpr int RUN_FAILED_STATUS = 1;

// A line that names a file: two host paths and the words around them.
constexpr std::size_t MESSAGE_LINE_CHARS = 2 * HOST_PATH_CHARS + 256;

// Says that a file the user asked for (or a scratch file) failed, with the
// system's reason: on standard error in a batch run, on the terminal once it
// is restored otherwise, as "quorvane: the <what> <name> <failure>: <reason>";
// the run then ends with status 1.
void note_file_failure(const char* what, const char* name, const char* failure, const char* reason);

// Every way a part below the run sequence ends the run or asks it about its
// files, in one record: the run fills it in once, at its start
// (quorvane_main), and nothing else sets any of it. The parts call the
// routines below, never a pointer of their own. Without the record (a test
// of one part), the ends end the process and no file has a role.
struct RunHooks {
    // The close-down for a failure below the run sequence: it writes the log
    // trailer and the JSON report as every other end does; never returns.
    void (*end)(int status);
    // The same for a signal that ends the run in order (Ctrl-C, Ctrl-\,
    // SIGTERM, SIGHUP), with 128 + its number; the platform's polling places
    // call it once the signal was caught.
    void (*end_on_signal)(int status);
    // The refusal before anything was written: the line is said, nothing is
    // reported; never returns.
    void (*refuse)(const char* line, int status);
    // What a host name is to the run besides its results file ("the log
    // file", "the test file" ...), null when it leads to none of its files.
    const char* (*file_role)(const char* host_name);
};
void install_run_hooks(const RunHooks& hooks);
// Ends the run with the status through the record's close-down.
[[noreturn]] void end_run(int status);
// Refuses the run through the record's refusal.
[[noreturn]] void end_run_refused(const char* line, int status);
// The record's file role of a host name.
const char* run_file_role(const char* host_name);
