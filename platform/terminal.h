// The real machine: the Linux terminal as the PC's screen and keyboard.
#pragma once

// Standard input and output are a terminal.
bool terminal_present();

// Takes over the terminal (raw keys, full-screen display, signal handling).
// Without a terminal on standard input and output it says so on standard
// error and ends the process with status 1.
void terminal_start();

// A run without a terminal (--batch): nothing is drawn, every key wait is
// answered with Return, plain messages go to standard error, the signals
// end the run in order; the reporter is called at most every 5 seconds
// while the run works.
void terminal_start_batch(void (*progress_reporter)());

