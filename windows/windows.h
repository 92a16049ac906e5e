// Text windows: framed rectangles with a growing animation and a shadow, and
// formatted output into the active window with clipping and scrolling.
#pragma once
#include <cstdint>

#include "common/units.h"

constexpr int WINDOW_GROW_PAUSE_MS = 30;

struct Window {
    char title[TEXT_BUFFER_CHARS];
    int16_t fg;
    int16_t bg;
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
    int16_t frame_style;
    int16_t explode;
    int16_t shadow;
    int16_t cursor_row;
    int16_t cursor_col;
};

// The window that receives window output.
extern Window* active_window;
// No window active, as at start.
void reset_windows_state();

void empty_window(int top, int left, int bottom, int right, int fg, int bg, int style, int explode, int shadow);
void centered_window(int center_row, int center_col, int height, int width, int fg, int bg, int style, int explode,
                     int shadow);
// Draws the record's empty window and its title; the record is not changed.
void draw_window(Window window);
void set_active_window(Window* window);
void set_window_location(int row, int col);
void clear_window();
// Formatted output into the active window: line feed and carriage return
// move the cursor, text is clipped at the right frame, never wrapped.
void print_in_window(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes text unchanged, as print_in_window does with "%s".
void put_in_window(const char* text);
void increment_window_row();
void scroll_active_window();
// Formatted text at (Row, Col) in Attribute: no control codes, no clipping,
// the location does not move.
void print_string(const char* format, ...) __attribute__((format(printf, 1, 2)));
