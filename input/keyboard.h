// All keyboard input: the one-line editor, yes/no questions, timed waits, the
// Escape test that long phases poll, and the comment lines of the log.
#pragma once
#include <cstdint>

// The user-break flag shared by every phase.
extern int16_t Escape_Test;
void reset_keyboard_state();

// Lets the user type one line in the centred input box; text receives it (at
// least 80 characters). Sets Escape_Test when the line ends with Escape.
void input_string(const char* prompt, char* text);
// Inserts the character before position; the text stays within 79 characters.
void insert_character(char* text, char character, int position);
// Removes the character at position when it lies inside the text.
void delete_character(char* text, int position);
// Reads keys, in upper case, until one is Y or N; 1 for Y, 0 for N.
int read_yes_no();
// Asks the question with "(Y/N)"; 1 for Y, 0 for N.
int get_yn(const char* question);
// Waits for a key at most the seconds; the key's first code, or 0. A batch
// run has nobody to press one and does not wait.
int wait_delay(int16_t seconds);
// Discards every pending key code.
void clear_keyboard();
// Waits for one key code, without echo; stores and returns it.
int input_character(int* code);
// 1 when an Escape is among the pending keys (consumed up to it), without waiting.
int escape_key_is_pressed();
// Asks for comment lines and writes them to the log and the Result window.
void input_comment_lines();
