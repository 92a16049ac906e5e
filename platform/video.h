// Text screen memory of the emulated PC: two 80 x 25 cell memories (colour at
// segment B800h, monochrome at B000h), the hardware cursor and its shape.
#pragma once
#include <cstdint>

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_CELLS = SCREEN_ROWS * SCREEN_COLUMNS;
constexpr uint16_t COLOUR_SEGMENT = 0xB800;
constexpr uint16_t MONOCHROME_SEGMENT = 0xB000;
// Cursor shape whose start line lies below its end line: invisible.
constexpr uint16_t HIDDEN_CURSOR_SHAPE = 0x0100;
constexpr uint16_t DEFAULT_CURSOR_SHAPE = 0x0607;

// Segment of the text screen: selects the cell memory that the cell routines
// address and that the display shows.
extern uint16_t Screen_Address;

// The cell memory of a segment (character low byte, attribute high byte).
uint16_t* cell_memory(uint16_t segment);

// The cell memory selected by Screen_Address.
inline uint16_t* screen_cells() { return cell_memory(Screen_Address); }

// Video BIOS: read and set the cursor shape (start line high, end line low).
uint16_t video_cursor_shape();
void video_set_cursor_shape(uint16_t shape);

// Console: place the hardware cursor, read where it is.
void console_place_cursor(int row, int column);
int console_cursor_row();
int console_cursor_column();

// Console: clear the screen (every cell of the selected memory blank, light
// grey on black) and put the cursor home.
void console_clear_screen();
