// Cell memories and the cursor state that the display shows.
#include "platform/video.h"
#include "platform/machine.h"

// Holds two cell memories and a single cursor shared by both. Screen_Address selects the memory
// that a clear fills; switching it moves neither cells nor cursor.
uint16_t Screen_Address = COLOUR_SEGMENT;

namespace {
uint16_t colour_memory[SCREEN_CELLS];
uint16_t monochrome_memory[SCREEN_CELLS];
uint16_t cursor_shape = DEFAULT_CURSOR_SHAPE;
int cursor_row = 0;
int cursor_column = 0;
}  // namespace

uint16_t* cell_memory(uint16_t segment)
{
    // Any segment other than B000h falls back to colour memory, so the result is never null.
    return segment == MONOCHROME_SEGMENT ? monochrome_memory : colour_memory;
}

uint16_t video_cursor_shape() { return cursor_shape; }
void video_set_cursor_shape(uint16_t shape) { cursor_shape = shape; }

void console_place_cursor(int row, int column)
{
    cursor_row = row;
    cursor_column = column;
}
int console_cursor_row() { return cursor_row; }
int console_cursor_column() { return cursor_column; }

void console_clear_screen()
{
    uint16_t* cells = screen_cells();
    // Character 20h with attribute 07h; the unselected memory keeps its contents.
    for (int i = 0; i < SCREEN_CELLS; ++i) cells[i] = 0x0720;
    console_place_cursor(0, 0);
    platform_detail::machine().clear_screen();
}
