// Keyboard buffer of the emulated PC. Keys arrive as PC key codes: one code
// for an ordinary key, 0 and a scan code for an extended key.
#pragma once

constexpr int KEY_CODE_ENTER = 13;
constexpr int KEY_CODE_ESCAPE = 27;
constexpr int KEY_CODE_BACKSPACE = 8;
constexpr int KEY_CODE_TAB = 9;
constexpr int KEY_CODE_LINE_FEED = 10;
constexpr int KEY_CODE_EXTENDED = 0;
constexpr int SCAN_UP = 72;
constexpr int SCAN_LEFT = 75;
constexpr int SCAN_RIGHT = 77;
constexpr int SCAN_DOWN = 80;
constexpr int SCAN_HOME = 71;
constexpr int SCAN_END = 79;
constexpr int SCAN_PAGE_UP = 73;
constexpr int SCAN_PAGE_DOWN = 81;
constexpr int SCAN_INSERT = 82;
constexpr int SCAN_DELETE = 83;
constexpr int SCAN_F1 = 59;

// Key-pending test; cheap enough to run after every disk access.
bool console_key_pending();

// Reads one key code without echo, waiting for a key when none is pending.
int console_read_key();
// Called with true before console_read_key waits for a key and with false
// once one came (null: nobody is told); the run's progress says it waits.
void console_report_waiting(void (*reporter)(bool waiting));

// Appends codes to the buffer (used by the keyboard decoders).
void key_buffer_push(int code);
// Appends an extended key: 0 and its scan code.
void key_buffer_push_extended(int scan_code);
// Discards every code in the buffer.
void key_buffer_clear();
