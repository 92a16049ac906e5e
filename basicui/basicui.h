// Screen cells, colours, frames, the desktop and the shadow effect: the
// lowest layer of all screen output, writing straight into the cell memory.
#pragma once
#include <cstdint>

constexpr int16_t FRAME_SINGLE = 0;
constexpr int16_t FRAME_DOUBLE = 1;
constexpr int16_t FRAME_BLANK = 2;
constexpr int16_t FRAME_MIXED = 3;
constexpr uint8_t LIGHT_SHADE = 0xB0;
constexpr uint8_t FULL_BLOCK = 0xDB;
constexpr uint8_t LOWER_HALF_BLOCK = 0xDC;
constexpr uint8_t MIDDLE_DOT = 0xFA;
constexpr uint8_t SINGLE_HORIZONTAL = 0xC4;

// Frame table: per style top, bottom, left, right edge, top-right,
// bottom-right, top-left, bottom-left corner.
extern const uint8_t line_drawing_character[4][8];

// Current drawing attribute, location and the monochrome flag.
extern uint8_t Attribute;
extern int16_t Row;
extern int16_t Col;
extern int16_t monochrome_display;

// Colour settings shared by bars, input box and dialogs (colour values; the
// monochrome scheme replaces them).
extern int16_t default_bar_fg, default_bar_bg;
extern int16_t second_bar_fg, second_bar_bg;
extern int16_t left_bar_color, right_bar_color;
extern int16_t default_input_fg, default_input_bg;
extern int16_t default_note_fg, default_note_bg;
extern int16_t default_warning_fg, default_warning_bg;
extern int16_t default_error_fg, default_error_bg;
extern int16_t default_fatal_fg, default_fatal_bg;
// Puts the drawing state and the colour settings back to their start
// (the colour scheme).
void reset_basicui_state();

// Colour helpers.
uint8_t attribute_of(int fg, int bg);
int foreground_of(uint8_t attr);
int background_of(uint8_t attr);
int foreground_color(uint8_t attr);

void set_color(int fg, int bg);
void set_location(int row, int col);

// Absolute cell access; ignores the current location and attribute.
void set_absolute_cell(int row, int col, uint8_t ch, uint8_t attr);
void get_absolute_cell(int row, int col, uint8_t* ch, uint8_t* attr);

// Writes at (Row, Col) with Attribute; the location does not move.
void set_cell(uint8_t ch);
// Col + 1, wrapping to the next row and from row 24 to row 0.
void increment_location();
void WriteC(uint8_t ch);
// Column first.
void XY_char(int col, int row, uint8_t ch);
void printchar(uint8_t ch, int count);

void clear_to_end(int row, int col, int fg, int bg);
void fill_window(int top, int left, int bottom, int right, uint8_t ch, int fg, int bg);
void fill_screen(uint8_t ch, int fg, int bg);
void rowcol(int row, int col, const char* text, int fg, int bg);
void centered_rowcol(int row, int center, const char* text, int fg, int bg);

// Frame of the style on the border cells; leaves Attribute at the frame colours.
void box(int top, int left, int bottom, int right, int fg, int bg, int style);
// Column first: one cell becomes shadow (dimmed on black).
void darken_char(int col, int row);
void standard_centered_line(int row, const char* text);
void monochrome_centered_line(int row, const char* text);
void standard_desktop(const char* text);
void monochrome_desktop(const char* text);
