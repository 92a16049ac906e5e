// The log (report) file and the user test-case file: named on the command
// line or asked for, opened in the start directory unless the name says otherwise.
#pragma once
#include <cstdio>

// The log stream, or null when there is to be no log. The file is checked
// at once but made only by commit_log_file: until then the stream keeps its
// text in memory, so that a run refused before it starts leaves no file.
std::FILE* open_log_file();
// The log file itself, holding what the stream held so far (the stream is
// closed); null when it cannot be made now (the reason in
// open_failure_reason()). A log already committed comes back unchanged.
std::FILE* commit_log_file(std::FILE* log);
// Closes a log stream that was never committed, writing no file.
void discard_log_file(std::FILE* log);
// Host path of the log named at the open ("" when there is none).
const char* log_host_name();
// No log named and no failure to open one, as at start (a log held in memory
// is ended by its commit or discard).
void reset_log_files_state();
// Asks for a file name (default in brackets) and guards against overwriting;
// 1 to go ahead, 0 when the user refused to overwrite.
int get_filename(char* name, const char* default_name);
// The test-case stream, or null when there are no user-defined tests.
std::FILE* open_tc_file();
// Opens a DOS-named text or data file with the standard library; only a
// regular file (or a new one) is opened, never a FIFO or a device.
std::FILE* open_named_file(const char* dos_name, const char* mode);
std::FILE* open_host_file(const char* host_name, const char* mode);
// Why the last open failed, as the system (or the regular-file rule) says.
const char* open_failure_reason();
// Writes the name and that reason to the log.
void log_open_failure(const char* name);

