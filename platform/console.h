// Standard output, process end and the signals that end a run.
#pragma once
#include <string>

// Writes program text to standard output without garbling the full-screen
// display: the bell sounds at once, other text is kept and shown once the
// terminal has been restored.
void console_write(const char* text);

// The run's data on standard output, unmixed with anything else; false when
// it could not be written, which is then said on standard error
// ("quorvane: write error: <reason>").
bool output_write(const std::string& text);

// Flushes what was printed to standard output with the standard library;
// false when any of it was lost, which is then said on standard error
// ("quorvane: write error: <reason>").
bool finish_standard_output();

// Gives the terminal back to the user (the full-screen display ends and the
// text kept for later is shown); harmless without one.
void console_restore();

// The terminal's title while the run measures (plain ASCII; where the
// terminal has no title, nothing); null gives the terminal its own title
// back, as every way out of the program also does.
void console_title(const char* text);
// Calls the reporter now and then while the run works (see the machine).
void console_report_progress(void (*reporter)());
// Ends the process with the status; the terminal is restored first.
[[noreturn]] void process_exit(int status);

// Routine that ends the run in order when Ctrl-C, Ctrl-\\, SIGTERM or SIGHUP arrives;
// it receives 128 + the signal number and must not return. Set only by the
// run's record of hooks (state/run_state.h, install_run_hooks); without one
// the signal ends the process.
using BreakHandler = void (*)(int status);
void set_break_handler(BreakHandler handler);

// Called from the polling places: runs the break handler once a signal was caught.
void handle_caught_signal();
