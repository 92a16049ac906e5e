// Window drawing and formatted window output.
#include "windows/windows.h"
#include "basicui/basicui.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/video.h"

#include <cstdarg>
#include <cstdio>

// Draws framed windows directly into screen cells and keeps a text cursor inside one active
// window. Drawing a window does not activate it: set_active_window must supply one before the
// cursor, clearing, window output or scrolling routines run, because they work through this
// pointer. Cursor positions count from zero inside the frame, so (0, 0) is the cell at top + 1,
// left + 1.
Window* active_window = nullptr;

void reset_windows_state() { active_window = nullptr; }

void empty_window(int top, int left, int bottom, int right, int fg, int bg, int style, int explode, int shadow)
{
    // The recursion draws the smallest rectangle first and pauses after each one on the way out.
    // Rows 0 to 9 give 3 to 6, then 4 to 5; it stops once both spans are below 3.
    if (explode && (bottom - top >= 3 || right - left >= 3)) {
        // Draw the middle third first, so the window grows from its centre.
        empty_window((2 * top + bottom) / 3, (2 * left + right) / 3, (top + 2 * bottom) / 3, (left + 2 * right) / 3, fg,
                     bg, style, explode, shadow);
        console_delay(WINDOW_GROW_PAUSE_MS);
    }
    // A frame uses one cell on each side, so an interior exists only when both spans are at least
    // 2. A blank style has no frame and fills its full rectangle.
    int margin = style == FRAME_BLANK ? 0 : 2;
    if (style != FRAME_BLANK) box(top, left, bottom, right, fg, bg, style);
    if (bottom - top >= margin && right - left >= margin) {
        if (style == FRAME_BLANK) fill_window(top, left, bottom, right, ' ', fg, bg);
        else fill_window(top + 1, left + 1, bottom - 1, right - 1, ' ', fg, bg);
    }
    if (shadow) {
        if (bottom < SCREEN_ROWS - 1)
            for (int c = left + 1; c <= right; ++c) darken_char(c, bottom + 1);
        if (right < SCREEN_COLUMNS - 1) {
            for (int r = top + 1; r <= bottom; ++r) darken_char(right + 1, r);
            if (bottom < SCREEN_ROWS - 1) darken_char(right + 1, bottom + 1);
        }
    }
}

void centered_window(int center_row, int center_col, int height, int width, int fg, int bg, int style, int explode,
                     int shadow)
{
    // For an even size the extra cell falls before the centre: centre 12 with height 4 covers rows
    // 10 to 13.
    int top = center_row - height / 2;
    int left = center_col - width / 2;
    empty_window(top, left, top + height - 1, left + width - 1, fg, bg, style, explode, shadow);
}

void draw_window(Window window)
{
    empty_window(window.top, window.left, window.bottom, window.right, window.fg, window.bg, window.frame_style,
                 window.explode, window.shadow);
    // The title shares the top frame row, so it must follow the box.
    rowcol(window.top, window.left + 2, window.title, window.fg, window.bg);
}

void set_active_window(Window* window) { active_window = window; }

void set_window_location(int row, int col)
{
    active_window->cursor_row = static_cast<int16_t>(row);
    active_window->cursor_col = static_cast<int16_t>(col);
}

void clear_window()
{
    Window* w = active_window;
    fill_window(w->top + 1, w->left + 1, w->bottom - 1, w->right - 1, ' ', w->fg, w->bg);
    set_window_location(0, 0);
}

void put_in_window(const char* text)
{
    Window* w = active_window;
    set_color(w->fg, w->bg);
    // Counts cells written since cursor_col was last set. It stops at the right frame, so with
    // left 10 and right 15 "abcdef" shows "abcd" and leaves cursor_col at 4.
    int n = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            increment_window_row();
            w->cursor_col = 0;
            n = 0;
        } else if (*p == '\r') {
            w->cursor_col = 0;
            n = 0;
        } else {
            int column = w->left + 1 + w->cursor_col + n;
            if (column < w->right) {
                set_absolute_cell(w->top + 1 + w->cursor_row, column, static_cast<uint8_t>(*p), Attribute);
                ++n;
            }
        }
    }
    w->cursor_col = static_cast<int16_t>(w->cursor_col + n);
}

void print_in_window(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TextLine line = format_line_v(format, args);
    va_end(args);
    put_in_window(line.text);
}

void increment_window_row()
{
    Window* w = active_window;
    // With top 5 and bottom 10 the interior is rows 6 to 9, so the last cursor row is 3.
    int last_row = w->bottom - w->top - 2;
    w->cursor_row = static_cast<int16_t>(w->cursor_row + 1);
    if (w->cursor_row > last_row) {
        scroll_active_window();
        w->cursor_row = static_cast<int16_t>(last_row);
    }
}

void scroll_active_window()
{
    Window* w = active_window;
    uint8_t ch, attr;
    uint8_t blank_attr;
    // Sampled before the shift, so the new bottom row keeps the colour already on screen.
    get_absolute_cell(w->bottom - 1, w->right - 1, &ch, &blank_attr);
    // Going downwards reads each row before it is overwritten.
    for (int r = w->top + 1; r < w->bottom - 1; ++r)
        for (int c = w->left + 1; c < w->right; ++c) {
            get_absolute_cell(r + 1, c, &ch, &attr);
            set_absolute_cell(r, c, ch, attr);
        }
    for (int c = w->left + 1; c < w->right; ++c) set_absolute_cell(w->bottom - 1, c, ' ', blank_attr);
}

void print_string(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TextLine line = format_line_v(format, args);
    va_end(args);
    int col = Col;
    for (const char* p = line.text; *p && col < SCREEN_COLUMNS; ++p, ++col)
        set_absolute_cell(Row, col, static_cast<uint8_t>(*p), Attribute);
}
