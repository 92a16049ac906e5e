// Screen save slot and cursor shape through the video BIOS services.
#include "savescr/savescr.h"
#include "platform/video.h"

#include <cstring>

// Keeps one picture of the 25 by 80 screen and one remembered cursor shape. A second save_screen
// replaces the first picture, so saves cannot be nested.
uint16_t saved_screen[25 * 80];
int16_t hidden = 0;
uint16_t original_cursor_shape = 0;

void reset_savescr_state()
{
    std::memset(saved_screen, 0, sizeof saved_screen);
    hidden = 0;
    original_cursor_shape = 0;
}

void save_screen() { std::memcpy(saved_screen, screen_cells(), sizeof saved_screen); }

void restore_screen() { std::memcpy(screen_cells(), saved_screen, sizeof saved_screen); }

uint16_t get_cursor_shape() { return video_cursor_shape(); }

void set_cursor_shape(uint16_t shape) { video_set_cursor_shape(shape); }

void HideInputCursor()
{
    // Without this test a second hide would remember HIDDEN_CURSOR_SHAPE as the original, and the
    // cursor would stay hidden.
    if (hidden) return;
    original_cursor_shape = get_cursor_shape();
    set_cursor_shape(HIDDEN_CURSOR_SHAPE);
    hidden = 1;
}

void DisplayInputCursor()
{
    if (!hidden) return;
    set_cursor_shape(original_cursor_shape);
    hidden = 0;
}
