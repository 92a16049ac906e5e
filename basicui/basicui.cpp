// Cell-level screen operations on the cell memory selected by Screen_Address.
#include "basicui/basicui.h"
#include "platform/video.h"

#include <cstring>

// Keeps the screen as 16-bit cells, character in the low byte and attribute in the high byte, and
// builds text, windows, frames and shadows from single cell writes. These end in
// set_absolute_cell, which drops coordinates off the screen, so callers do no clipping of their
// own. Some functions take position and colours as arguments; WriteC, printchar and box work
// through the shared Row, Col and Attribute, so their callers must expect the location to have
// moved afterwards.
const uint8_t line_drawing_character[4][8] = {
    {0xC4, 0xC4, 0xB3, 0xB3, 0xBF, 0xD9, 0xDA, 0xC0},
    {0xCD, 0xCD, 0xBA, 0xBA, 0xBB, 0xBC, 0xC9, 0xC8},
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
    {0xC4, 0xCD, 0xB3, 0xBA, 0xB7, 0xBC, 0xDA, 0xD4},
};

namespace {
// box uses these values as column indexes into line_drawing_character, so the order here and the
// order in each table row must change together.
enum FramePart { TOP_EDGE, BOTTOM_EDGE, LEFT_EDGE, RIGHT_EDGE, TOP_RIGHT, BOTTOM_RIGHT, TOP_LEFT, BOTTOM_LEFT };
constexpr uint8_t SHADOW_KEEP_MASK = 0x8F;  // foreground and blink bit
constexpr uint8_t INTENSITY_BIT = 0x08;
constexpr uint8_t LIGHT_GREY = 7;
}  // namespace

uint8_t Attribute = 0x70;
int16_t Row = 0;
int16_t Col = 0;
int16_t monochrome_display = 0;

int16_t default_bar_fg = 3, default_bar_bg = 0;
int16_t second_bar_fg = 15, second_bar_bg = 1;
int16_t left_bar_color = 1, right_bar_color = 4;
int16_t default_input_fg = 15, default_input_bg = 3;
int16_t default_note_fg = 15, default_note_bg = 2;
int16_t default_warning_fg = 15, default_warning_bg = 4;
int16_t default_error_fg = 15, default_error_bg = 0;
int16_t default_fatal_fg = 15, default_fatal_bg = 0;

// Repeats the initial values of the definitions above; a new default has to be entered in both
// places.
void reset_basicui_state()
{
    Attribute = 0x70;
    Row = Col = 0;
    monochrome_display = 0;
    default_bar_fg = 3, default_bar_bg = 0;
    second_bar_fg = 15, second_bar_bg = 1;
    left_bar_color = 1, right_bar_color = 4;
    default_input_fg = 15, default_input_bg = 3;
    default_note_fg = 15, default_note_bg = 2;
    default_warning_fg = 15, default_warning_bg = 4;
    default_error_fg = 15, default_error_bg = 0;
    default_fatal_fg = 15, default_fatal_bg = 0;
}

// The background takes the upper four bits: 15 on 1 gives 15 + 16 = 0x1F. fg has to stay within 0
// to 15, as a larger one carries into the background.
uint8_t attribute_of(int fg, int bg) { return static_cast<uint8_t>(fg + bg * 16); }
int foreground_of(uint8_t attr) { return attr & 0x0F; }
int background_of(uint8_t attr) { return (attr >> 4) & 0x0F; }
int foreground_color(uint8_t attr) { return attr & 0x0F; }

void set_color(int fg, int bg) { Attribute = attribute_of(fg, bg); }

void set_location(int row, int col)
{
    Row = static_cast<int16_t>(row);
    Col = static_cast<int16_t>(col);
}

namespace {
// Coordinates off the screen are dropped rather than written elsewhere.
bool on_screen(int row, int col) { return row >= 0 && row < SCREEN_ROWS && col >= 0 && col < SCREEN_COLUMNS; }
}  // namespace

void set_absolute_cell(int row, int col, uint8_t ch, uint8_t attr)
{
    if (!on_screen(row, col)) return;
    screen_cells()[row * SCREEN_COLUMNS + col] = static_cast<uint16_t>(ch | (attr << 8));
}

void get_absolute_cell(int row, int col, uint8_t* ch, uint8_t* attr)
{
    // Both outputs are set even off the screen, so callers such as darken_char never work on
    // uninitialised values.
    if (!on_screen(row, col)) {
        *ch = ' ';
        *attr = 0;
        return;
    }
    uint16_t cell = screen_cells()[row * SCREEN_COLUMNS + col];
    *ch = static_cast<uint8_t>(cell & 0xFF);
    *attr = static_cast<uint8_t>(cell >> 8);
}

void set_cell(uint8_t ch) { set_absolute_cell(Row, Col, ch, Attribute); }

void increment_location()
{
    Col = static_cast<int16_t>(Col + 1);
    // After the last cell of the screen the location goes on at row 0, column 0; nothing scrolls.
    if (Col > SCREEN_COLUMNS - 1) {
        Col = 0;
        Row = static_cast<int16_t>(Row + 1);
        if (Row > SCREEN_ROWS - 1) Row = 0;
    }
}

void WriteC(uint8_t ch)
{
    set_cell(ch);
    increment_location();
}

void XY_char(int col, int row, uint8_t ch)
{
    set_location(row, col);
    WriteC(ch);
}

void printchar(uint8_t ch, int count)
{
    for (int i = 0; i < count; ++i) WriteC(ch);
}

void clear_to_end(int row, int col, int fg, int bg)
{
    for (int c = col; c < SCREEN_COLUMNS; ++c) set_absolute_cell(row, c, ' ', attribute_of(fg, bg));
}

void fill_window(int top, int left, int bottom, int right, uint8_t ch, int fg, int bg)
{
    uint8_t attr = attribute_of(fg, bg);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) set_absolute_cell(r, c, ch, attr);
}

void fill_screen(uint8_t ch, int fg, int bg) { fill_window(0, 0, SCREEN_ROWS - 1, SCREEN_COLUMNS - 1, ch, fg, bg); }

void rowcol(int row, int col, const char* text, int fg, int bg)
{
    uint8_t attr = attribute_of(fg, bg);
    // Text past the right edge is cut off, not wrapped as with WriteC, and the shared location
    // stays put.
    for (const char* p = text; *p; ++p, ++col) set_absolute_cell(row, col, static_cast<uint8_t>(*p), attr);
}

void centered_rowcol(int row, int center, const char* text, int fg, int bg)
{
    // Half the length is rounded down: five characters around column 39 start at 39 - 2 = 37 and
    // end at 41.
    rowcol(row, center - static_cast<int>(std::strlen(text)) / 2, text, fg, bg);
}

void box(int top, int left, int bottom, int right, int fg, int bg, int style)
{
    // style is not checked and must be 0 to 3. The right side must lie on the screen, because
    // WriteC wraps to the next row there.
    const uint8_t* frame = line_drawing_character[style];
    set_color(fg, bg);
    set_location(top, left);
    WriteC(frame[TOP_LEFT]);
    // Only the cells between the corners: left 10 and right 20 give 9 edge cells, columns 11 to
    // 19.
    printchar(frame[TOP_EDGE], right - left - 1);
    WriteC(frame[TOP_RIGHT]);
    set_location(bottom, left);
    WriteC(frame[BOTTOM_LEFT]);
    printchar(frame[BOTTOM_EDGE], right - left - 1);
    WriteC(frame[BOTTOM_RIGHT]);
    for (int r = top + 1; r <= bottom - 1; ++r) {
        XY_char(left, r, frame[LEFT_EDGE]);
        XY_char(right, r, frame[RIGHT_EDGE]);
    }
}

void darken_char(int col, int row)
{
    uint8_t ch, attr;
    get_absolute_cell(row, col, &ch, &attr);
    attr &= SHADOW_KEEP_MASK;
    // Black text would vanish on the background just made black, so 0x70 becomes 0x00 and then
    // 0x07. A bright colour only loses its intensity: 0x1E becomes 0x0E, then 0x06.
    if ((attr & 0x0F) == 0) attr |= LIGHT_GREY;
    if (attr & INTENSITY_BIT) attr &= static_cast<uint8_t>(~INTENSITY_BIT);
    set_absolute_cell(row, col, ch, attr);
}

namespace {
void centered_line(int row, const char* text, int bg)
{
    set_color(0, bg);
    // The whole row is cleared first so that nothing of a longer earlier text remains beside the
    // new one.
    clear_to_end(row, 0, 0, bg);
    centered_rowcol(row, 39, text, 0, bg);
}

void desktop(const char* text, int bg, void (*banner)(int, const char*))
{
    fill_screen(LIGHT_SHADE, 15, bg);
    // The banner is drawn after the fill, which covers row 0 as well; with an empty text that row
    // stays shaded.
    if (text[0] != '\0') banner(0, text);
}
}  // namespace

void standard_centered_line(int row, const char* text) { centered_line(row, text, 3); }
void monochrome_centered_line(int row, const char* text) { centered_line(row, text, 7); }
void standard_desktop(const char* text) { desktop(text, 1, standard_centered_line); }
void monochrome_desktop(const char* text) { desktop(text, 7, monochrome_centered_line); }
