// The three output channels: the active window, the log file, or both.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// The log stream, valid while do_log is non-zero.
extern std::FILE* logfp;
extern int16_t do_log;

// Formatted text to standard output (the bell and a few plain messages).
void print_to_screen(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line of the port's own, "quorvane: " and the formatted text with a line
// end: on standard error in a batch run, once the terminal is restored in a
// terminal run.
void print_port_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formatted text to the log; dropped while no log is open. A write that
// fails is noted, never passed over.
void print_to_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// From now on every log text is also kept (a batch run prints the report
// from "[Start of report]" on), whether or not a log file is open.
void start_report_capture();
const std::string& captured_report();
void stop_report_capture();
// Notes a failed write, flush or close of the log (the first one counts).
void note_log_failure(int error);
// A new log starts without failures.
void clear_log_failure();
// The system's reason for the first failure of the log; null while none failed.
const char* log_failure_text();
// No log, no failure noted, no report kept, as at start (an open log is
// its owner's to close).
void reset_output_state();
// Formats once (at most 79 characters) and writes the finished text unchanged
// to the active window and then to the log.
void print_to_both(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A figure as "%<width>.<decimals>f" prints it while that stays short (below
// 1e15), else in exponent form, so that no line or buffer cuts its digits.
std::string figure_text(double value, int width, int decimals);
// Moves bar |bar| to the percentage.
void output_progress(int bar, int16_t percent);
