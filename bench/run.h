// The run sequence: main's body, the orderly end of the program, the report
// heading and trailer, and the run-level settings.
#pragma once
#include <cstdint>

#include "platform/drive_stream.h"
#include "state/run_state.h"

// What the command line asks before a run: --compare as the first argument
// runs the comparison; otherwise the run's record starts with the command
// line and the long options are taken off it (--drives lists the drives
// here). Returns the status to end with, or -1 when the run goes on.
int begin_command(int* argc, char** argv);
// The creation's step handed to the deferred-write analysis and the time
// left, and on a drive that is memory to the sample of the part made so far,
// as the run's creation of the test file does (create_file's watcher).
void record_write_step(DriveStream* stream, int16_t step, int64_t written_bytes, double seconds);
// The run sequence's own state as at start (quorvane_main begins with it).
void reset_run_state();
// The whole run; the process always ends inside exit_program.
int quorvane_main(int argc, char** argv);

// Opens the log (or not) and sets do_log; non-zero when logging is on.
int start_log_file();
// The report heading, to the log; the verify line also to the active window.
void write_report_heading();
// The report trailer; closes the log and clears do_log.
void stop_log_file();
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
