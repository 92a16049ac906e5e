// The run sequence: main's body, the orderly end of the program, the report
// heading and trailer, and the run-level settings.
#pragma once
#include <cstdint>
#include <cstdio>

#include "windows/windows.h"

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
// Set when output was lost or a measurement's accesses failed: the run then
// ends with status 1 where it would have ended with 0.
extern int16_t Run_Failed;

// The whole run; the process always ends inside exit_program.
int quorvane_main(int argc, char** argv);

// Opens the log (or not) and sets do_log; non-zero when logging is on.
int start_log_file();
// The report heading, to the log; the verify line also to the active window.
void write_report_heading();
// The report trailer; closes the log and clears do_log.
void stop_log_file();
void note_run_failure();
// Says that a file the user asked for (or a scratch file) failed, with the
// system's reason: on standard error in a batch run, on the terminal once it
// is restored otherwise, as "Quorvane: the <what> <name> <failure>: <reason>";
// the run then ends with status 1.
void note_file_failure(const char* what, const char* name, const char* failure, const char* reason);
// The local date and time in ctime form, with its line end.
const char* time_stamp();

// Closes the streams, removes the scratch files, ends the log, restores the
// drive and the cursor, shows the termination message for a non-zero code,
// clears the screen and ends the process with the code.
[[noreturn]] void exit_program(int16_t code);
// Ends a run refused before anything was written: the line is said as
// note_file_failure says it, nothing is reported (no report text, no JSON),
// the scratch files were never made; the status is the refusal's.
[[noreturn]] void refuse_run(const char* line, int status);
// Ends the run after something unexpected (an exception) through the same
// close-down, with the text said and status 1.
[[noreturn]] void end_on_exception(const char* what);
