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

void note_run_failure();
// The status of a run that ended but failed.
constexpr int RUN_FAILED_STATUS = 1;

// A line that names a file: two host paths and the words around them.
constexpr std::size_t MESSAGE_LINE_CHARS = 2 * HOST_PATH_CHARS + 256;

// Says that a file the user asked for (or a scratch file) failed, with the
// system's reason: on standard error in a batch run, on the terminal once it
// is restored otherwise, as "Quorvane: the <what> <name> <failure>: <reason>";
// the run then ends with status 1.
void note_file_failure(const char* what, const char* name, const char* failure, const char* reason);

// The run's close-down for a failure below the run sequence: the run installs
// it at its start; ending through it writes the log trailer and the JSON
// report as every other end does.
using RunEnd = void (*)(int status);
void set_run_end(RunEnd end);
// Ends the run with the status, through the installed close-down (without
// one, the process simply ends).
[[noreturn]] void end_run(int status);
// The run's refusal before anything was written (the line is said, nothing
// is reported), installed by the run like its close-down.
using RunRefusal = void (*)(const char* line, int status);
void set_run_refusal(RunRefusal refuse);
// Refuses the run through the installed refusal (without one, the line is
// said and the process ends).
[[noreturn]] void end_run_refused(const char* line, int status);

// What a host name is to the run besides its results file ("the log file",
// "the test file" ...), null when it leads to none of the run's other files;
// installed by the run like its close-down (without one, always null).
using RunFileRole = const char* (*)(const char* host_name);
void set_run_file_role(RunFileRole role);
const char* run_file_role(const char* host_name);
