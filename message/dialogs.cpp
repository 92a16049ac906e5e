// Severity dialogs and the question box.
#include "message/dialogs.h"
#include "basicui/basicui.h"
#include "data/messages.h"
#include "input/keyboard.h"
#include "state/run_state.h"
#include "message/output.h"
#include "savescr/savescr.h"
#include "windows/windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Shows numbered messages in the way their class calls for. The number alone fixes the class, and
// classes below severity_level are dropped before anything is drawn or written. Comments go to the
// active window and the log. Notes, warnings and errors save the screen, draw a box, wait for a
// key and restore the screen, while a fatal error draws its box and returns at once.
int16_t severity_level = 1;

void reset_dialogs_state() { severity_level = 1; }

namespace {
constexpr int DIALOG_CENTER_ROW = 13;
constexpr int DIALOG_CENTER_COLUMN = 39;
constexpr int DIALOG_TITLE_ROW = 12;
constexpr int DIALOG_TEXT_ROW = 13;
constexpr int DIALOG_PROMPT_ROW = 14;
// A box of n + 4 columns fits the screen for n up to 75.
constexpr int MAX_DIALOG_TEXT = 75;

struct DialogLook {
    int min_width;
    // Pointers, so the colours are read at each drawing and a later change of scheme still reaches
    // these constant tables.
    int16_t* fg;
    int16_t* bg;
    int frame;
    const char* title;
    const char* prompt;  // null: none
    int text_fg;         // -1: the dialog's own colours
    int text_bg;
};

const DialogLook note_look = {27, &default_note_fg, &default_note_bg, FRAME_SINGLE, " Note ", " Press Any Key To Continue", -1, -1};
const DialogLook warning_look = {25, &default_warning_fg, &default_warning_bg, FRAME_SINGLE, " Warning ", " Cancel Operation? (Y/N) ", -1, -1};
const DialogLook error_look = {15, &default_error_fg, &default_error_bg, FRAME_DOUBLE, " Error ", " Press Any Key ", 15, 0};
const DialogLook fatal_look = {13, &default_fatal_fg, &default_fatal_bg, FRAME_DOUBLE, " Fatal Error ", nullptr, 15, 8};

// An unknown number gives an empty text, so callers can measure and print the result without a
// null check; the box then keeps its minimum width.
const char* text_of(int number)
{
    const char* text = message_text(number);
    return text ? text : "";
}

// The wider of text and min_width sets the box, and each line is centred from its own width. A
// 10-character note gets w = 27: a box of 31 columns, title and prompt at column 26, text at
// column 34.
void draw_dialog(const DialogLook& look, const char* text)
{
    int length = std::min(static_cast<int>(std::strlen(text)), MAX_DIALOG_TEXT);
    int w = std::max(length, look.min_width);
    centered_window(DIALOG_CENTER_ROW, DIALOG_CENTER_COLUMN, 3, w + 4, *look.fg, *look.bg, look.frame, 0, 0);
    set_color(*look.fg, *look.bg);
    set_location(DIALOG_TITLE_ROW, (79 - w) / 2);
    print_string("%s", look.title);
    if (look.prompt) {
        set_location(DIALOG_PROMPT_ROW, (79 - w) / 2);
        print_string("%s", look.prompt);
    }
    // Set after the title and prompt are printed, so that only the message text takes these
    // colours.
    if (look.text_fg >= 0) set_color(look.text_fg, look.text_bg);
    set_location(DIALOG_TEXT_ROW, (79 - length) / 2);
    print_string("%.*s", length, text);
}
}  // namespace

// The tests run upwards, so the first limit not exceeded decides: 307 fails three and is an error.
// Zero and negative numbers count as comments.
int msg_type(int number)
{
    if (number <= 99) return MSG_COMMENT;
    if (number <= 199) return MSG_NOTE;
    if (number <= 299) return MSG_WARNING;
    if (number <= 399) return MSG_ERROR;
    return MSG_FATAL;
}

int display_message(int number)
{
    int type = msg_type(number);
    // A dropped warning returns 0, the same as the answer N.
    if (type < severity_level) return 0;
    // Nobody sees a batch run's boxes: the text goes to standard error too.
    if (Batch_Mode && message_text(number))
        std::fprintf(stderr, "quorvane: %s\n", message_line(message_text(number)).c_str());
    switch (type) {
    case MSG_COMMENT: return display_comment(number);
    case MSG_NOTE: return display_note(number);
    case MSG_WARNING: return display_warning(number);
    case MSG_ERROR: return display_error(number);
    default: return display_fatal(number);
    }
}

int display_comment(int number)
{
    const char* text = text_of(number);
    put_in_window(text);
    print_to_log("%s", text);
    return 0;
}

int display_note(int number)
{
    save_screen();
    // Keys typed before the box appeared must not answer it.
    clear_keyboard();
    draw_dialog(note_look, text_of(number));
    int key;
    input_character(&key);
    restore_screen();
    return key;
}

int display_warning(int number)
{
    save_screen();
    clear_keyboard();
    draw_dialog(warning_look, text_of(number));
    int answer = read_yes_no();
    restore_screen();
    return answer;
}

int display_error(int number)
{
    save_screen();
    clear_keyboard();
    draw_dialog(error_look, text_of(number));
    beep();
    int key;
    input_character(&key);
    restore_screen();
    return 0;
}

// No screen is saved and no key awaited, so the box stays up for the caller.
int display_fatal(int number)
{
    draw_dialog(fatal_look, text_of(number));
    beep();
    return 0;
}

void beep() { print_to_screen("%c", 7); }

void display_dialog(int row, int column, int height, int width)
{
    centered_window(row, column, height, width, default_warning_fg, default_warning_bg, FRAME_SINGLE, 0, 1);
}

// Draws only; reading the answer and removing the box are left to the caller. Text beyond 75
// characters is cut, which gives a box of 79 columns with text from column 2.
void dialog_string(const char* text)
{
    int n = std::min(static_cast<int>(std::strlen(text)), MAX_DIALOG_TEXT);
    display_dialog(13, 39, 3, n + 4);
    set_location(13, (79 - n) / 2);
    set_color(15, 0);
    print_string("%.*s", n, text);
}
