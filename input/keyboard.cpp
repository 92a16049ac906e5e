// Keyboard input and prompts.
#include "input/keyboard.h"
#include "state/run_state.h"
#include "basicui/basicui.h"
#include "common/text.h"
#include "data/window_records.h"
#include "message/dialogs.h"
#include "message/output.h"
#include "n_timer/n_timer.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "savescr/savescr.h"
#include "windows/windows.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Turns key codes from the console into an edited line, a yes/no answer, a timed wait or an Escape
// test. Codes come from console_read_key one at a time; an extended key takes two,
// KEY_CODE_EXTENDED and then a scan code, and input_string and escape_key_is_pressed read both.
// input_string edits a local buffer with insert_character and delete_character, redraws it through
// draw_field and hands it over at the end. input_comment_lines repeats that prompt until a line
// comes back empty. Escape_Test is raised by input_string and stays set until something resets it,
// as reset_keyboard_state does.
int16_t Escape_Test = 0;

void reset_keyboard_state() { Escape_Test = 0; }

namespace {
constexpr int INPUT_BOX_WIDTH = 60;
constexpr int INPUT_PROMPT_ROW = 12;
constexpr int INPUT_FIELD_ROW = 13;
constexpr int INPUT_FIELD_COLUMN = 11;
constexpr int INPUT_FIELD_CELLS = 57;  // columns 11 to 67
constexpr int MAX_TEXT_CHARS = TEXT_BUFFER_CHARS - 1;
constexpr int IDLE_POLL_MS = 10;

// Shows the part of the text around the cursor in the field, padded with blanks.
void draw_field(const char* text, int cursor, int& view_start)
{
    // Scrolls by the least that keeps the cursor inside the field. From view_start 0, cursor 56
    // still fits; cursor 57 moves view_start to 1, which puts the cursor in the last cell, column
    // 67.
    if (cursor < view_start) view_start = cursor;
    if (cursor - view_start > INPUT_FIELD_CELLS - 1) view_start = cursor - (INPUT_FIELD_CELLS - 1);
    set_location(INPUT_FIELD_ROW, INPUT_FIELD_COLUMN);
    // The width pads with blanks, which wipes what a longer line left behind; the precision stops
    // the text at the field's right edge.
    print_string("%-*.*s", INPUT_FIELD_CELLS, INPUT_FIELD_CELLS, text + view_start);
}
}  // namespace

void insert_character(char* text, char character, int position)
{
    int length = static_cast<int>(std::strlen(text));
    // A position equal to length is allowed and appends. A full text or a position outside it
    // leaves everything unchanged.
    if (length >= MAX_TEXT_CHARS || position < 0 || position > length) return;
    // The count includes the terminating null: inserting at 1 in "abc" moves 3 - 1 + 1 = 3 bytes,
    // "bc" and the null.
    std::memmove(text + position + 1, text + position, static_cast<std::size_t>(length - position + 1));
    text[position] = character;
}

void delete_character(char* text, int position)
{
    int length = static_cast<int>(std::strlen(text));
    if (position < 0 || position >= length) return;
    // Moves the rest of the text with its null: deleting at 1 in "abc" moves 2 bytes and leaves
    // "ac".
    std::memmove(text + position, text + position + 1, static_cast<std::size_t>(length - position));
}

void input_string(const char* prompt, char* text)
{
    save_screen();
    clear_keyboard();
    centered_window(13, 39, 3, INPUT_BOX_WIDTH, default_input_fg, default_input_bg, FRAME_SINGLE, 0, 1);
    set_color(default_input_fg, default_input_bg);
    set_location(INPUT_PROMPT_ROW, INPUT_FIELD_COLUMN);
    print_string("%s", prompt);
    DisplayInputCursor();

    char line[TEXT_BUFFER_CHARS] = "";
    int cursor = 0;
    int view_start = 0;
    bool escaped = false;
    for (;;) {
        console_place_cursor(INPUT_FIELD_ROW, INPUT_FIELD_COLUMN + cursor - view_start);
        int key;
        input_character(&key);
        int length = static_cast<int>(std::strlen(line));
        if (key == KEY_CODE_ENTER) break;
        if (key == KEY_CODE_ESCAPE) {
            escaped = true;
            break;
        }
        if (key == KEY_CODE_BACKSPACE) {
            if (cursor > 0) {
                delete_character(line, cursor - 1);
                --cursor;
            }
        } else if (key == KEY_CODE_LINE_FEED) {
            // ignored
        } else if (key == KEY_CODE_EXTENDED) {
            int scan;
            input_character(&scan);
            // The scan code is consumed whether or not it is known, so an unused function key
            // never ends up in the line as a character. Delete at the end of the line does
            // nothing, because delete_character checks the range.
            if (scan == SCAN_LEFT && cursor > 0) --cursor;
            else if (scan == SCAN_RIGHT && cursor < length) ++cursor;
            else if (scan == SCAN_DELETE) delete_character(line, cursor);
        } else if (length < MAX_TEXT_CHARS) {
            insert_character(line, static_cast<char>(key), cursor);
            ++cursor;
        } else {
            beep();  // the line is full
        }
        set_color(default_input_fg, default_input_bg);
        draw_field(line, cursor, view_start);
    }
    // Copies the whole buffer, not just the typed part, so the caller's array must be as large
    // even for a short line. Text typed before an Escape is handed over too.
    std::memcpy(text, line, sizeof line);
    HideInputCursor();
    restore_screen();
    if (escaped) Escape_Test = 1;
}

int get_yn(const char* question)
{
    save_screen();
    char text[TEXT_BUFFER_CHARS];
    std::snprintf(text, sizeof text, "%s(Y/N)", question);
    dialog_string(text);
    int answer = read_yes_no();
    restore_screen();
    return answer;
}

int read_yes_no()
{
    for (;;) {
        int key;
        input_character(&key);
        key = std::toupper(key);
        if (key == 'Y') return 1;
        if (key == 'N') return 0;
    }
}

int wait_delay(int16_t seconds)
{
    if (Batch_Mode) return 0;  // nobody is there to press a key: no wait
    int32_t mark;
    n_start_timer(&mark);
    // Elapsed whole ticks are enough here; sleeping between polls keeps the
    // wait from occupying a processor.
    while (!console_key_pending() && (read_tick_count() - mark) / TICKS_PER_SECOND < seconds) idle_pause(IDLE_POLL_MS);
    int code = 0;
    if (console_key_pending()) code = console_read_key();
    // Also drops the second code of an extended key, which would otherwise be read as an answer to
    // the next prompt.
    clear_keyboard();
    return code;
}

void clear_keyboard()
{
    console_key_pending();  // take in what was typed so far
    key_buffer_clear();
}

int input_character(int* code)
{
    *code = console_read_key();
    return *code;
}

int escape_key_is_pressed()
{
    if (!console_key_pending()) return 0;
    int code;
    // Keys ahead of an Escape are lost; those typed after it stay pending. The second read takes
    // the scan code along with its prefix, so the next round starts on a new key.
    do {
        code = console_read_key();
        if (code == KEY_CODE_EXTENDED) code = console_read_key();
    } while (console_key_pending() && code != KEY_CODE_ESCAPE);
    return code == KEY_CODE_ESCAPE;
}

void input_comment_lines()
{
    if (!do_log) return;
    print_to_log("\n");
    set_active_window(&result);
    char line[TEXT_BUFFER_CHARS];
    input_string(" Enter comment line, empty line ends input. ", line);
    while (!empty_string(line)) {
        print_to_both("%s\n", line);
        input_string(" Enter line, empty line ends input. ", line);
    }
    print_to_log("\n");
}
