// Percentage bars: 20 slots of horizontal or vertical bars placed relative to
// the active window, filled in whole cells.
#pragma once
#include <cstdint>

constexpr int PERCENT_BAR_SLOTS = 20;

struct PercentBar {
    int16_t vertical;
    int16_t top;
    int16_t left;
    int16_t height;
    int16_t width;
    int16_t attr;
    int16_t level;
    uint8_t fill_char;
};

extern PercentBar percentage_window[PERCENT_BAR_SLOTS];

// Sets up the slot at (row, col) of the active window's interior and draws it empty.
void init_percentage_window(int index, int vertical, int row, int col, int height, int width, int fg, int bg,
                            int style, uint8_t ch);
// Fills the bar to the percentage, rounded to the nearest cell; the bar
// never shrinks on screen, and never draws outside its own cells.
void show_percentage(int index, int16_t percent);
// The percentage that the last show_percentage was given (the batch run's
// progress lines report it).
extern int16_t Last_Percentage;
// When (on the run's clock) Last_Percentage took its value: a run's pace
// from its start to that access, free of the rounding to whole per cent.
extern double Last_Percentage_Seconds;
// Empty bar slots and no percentage shown, as at start.
void reset_percent_state();
// Writes the value beside a horizontal bar or above a vertical one.
void show_numeric_percentage(int index, float value);
// Empties the bar.
void reset_percentage(int index);
