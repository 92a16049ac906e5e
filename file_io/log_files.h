// The log (report) file and the user test-case file: named on the command
// line or asked for, opened in the start directory unless the name says otherwise.
#pragma once
#include <cstdio>

// The log stream, or null when there is to be no log.
std::FILE* open_log_file();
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

// True when the open stream is the file the host name names.
bool stream_is_file(std::FILE* stream, const char* host_name);
// True when the two host names name the same place (whether or not a file
// is there yet).
bool same_host_place(const char* a, const char* b);
