// The real machine: the Linux terminal as the PC's screen and keyboard.
#pragma once

// Takes over the terminal (raw keys, full-screen display, signal handling).
// Without a terminal on standard input and output it says so on standard
// error and ends the process with status 1.
void terminal_start();

// Restores the terminal; harmless when it was never taken over.
void terminal_stop();
