// Command-line options: one letter after "-" or "/", the value attached.
#pragma once
#include <cstdint>

// 1 when the argument is an option: letter receives the upper-cased letter
// and the argument is rewritten to hold only its value part.
int valid_argument(char* argument, char* letter);
// 1 when every character is a decimal digit (the empty text included).
int is_integer(const char* text);
// A -D value names a drive only as one letter, with or without a colon
// ("d", "D:", blanks before it allowed); anything else is a host
// directory, relative to the start directory unless it begins with "/".
bool names_drive_letter(const char* text);
// Probes of the raw command line, run before the parse.
int monochrome_parameter_exist(int count, char** vector);
int comment_parameter_exist(int count, char** vector);
int help_parameter_exist(int count, char** vector);
// Parses every argument; 0 after a rejected one was reported (error text and
// message 307; the run then shows the help screen), else 1. Texts are
// 80-character buffers.
int parse_arguments(int count, char** vector, int16_t* size, int16_t* minutes, char* drive, char* log_name,
                    char* test_case_name, char* results_name, int16_t* forced_cache_size);
// The parse's -D value, once the drive table is known: a host directory must
// be a directory on one of the drives, since another drive is never tested
// in its place, and a bare letter that is also a name in the start directory
// is refused as ambiguous. 0 after it was rejected as an argument is
// (reported as the parse reports one), else 1; a drive letter keeps the
// letter's fallback.
int accept_drive_directory(const char* drive);
// Switches every screen colour to the monochrome scheme.
void setup_monochrome_screen();
