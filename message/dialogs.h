// Numbered messages shown by severity (comment, note, warning, error, fatal
// error), the bell, and the plain box of yes/no questions.
#pragma once
#include <cstdint>

constexpr int MSG_COMMENT = 1;
constexpr int MSG_NOTE = 2;
constexpr int MSG_WARNING = 3;
constexpr int MSG_ERROR = 4;
constexpr int MSG_FATAL = 5;

// Messages of a type below this are not shown.
extern int16_t severity_level;
void reset_dialogs_state();

// Shows the message as its class prescribes: a comment returns 0, a note the
// first code of the key pressed, a warning 1 for Y and 0 for N, others 0.
int display_message(int number);
int msg_type(int number);
int display_comment(int number);
int display_note(int number);
int display_warning(int number);
int display_error(int number);
int display_fatal(int number);
// Sounds the bell through standard output.
void beep();

// Empty question box centred on (row, column), in the warning colours, with a shadow.
void display_dialog(int row, int column, int height, int width);
// Question box holding one line of text, written unchanged.
void dialog_string(const char* text);
