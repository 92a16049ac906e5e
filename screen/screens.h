// The start screen (which loads the reference figures), the greeting and
// the quick-help screen.
#pragma once
#include <cstdint>

// "Quorvane 1.1", 16 blanks and the maker's notice: 68 characters.
extern const char banner_text[];

// Builds the start screen; with help_requested shows the help screen and
// ends the program instead.
void do_screen_setup(int16_t help_requested);
// Shows the greeting until a key or for 5 seconds.
void greetings();
// Shows the help screen and waits for a key.
void display_help_screen();

