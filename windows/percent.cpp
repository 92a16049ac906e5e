// Percentage bar slots.
#include "windows/percent.h"
#include "basicui/basicui.h"
#include "platform/clock.h"
#include "windows/windows.h"

// Draws percentage bars out of character cells, each in a slot that keeps its place, colours and
// count of filled cells. init_percentage_window has to set a slot up before it is shown;
// show_percentage then paints the cells gained since the last call, and reset_percentage empties
// the bar for another run.
PercentBar percentage_window[PERCENT_BAR_SLOTS];

namespace {
constexpr uint8_t UNDERSCORE = 0x5F;
constexpr double UNDERSCORE_HEIGHT_LIMIT = 0.25;
}  // namespace

void init_percentage_window(int index, int vertical, int row, int col, int height, int width, int fg, int bg,
                            int style, uint8_t ch)
{
    PercentBar& bar = percentage_window[index];
    // Stored as absolute screen positions, so the bar's cells still land here when another window
    // is active later.
    bar.top = static_cast<int16_t>(active_window->top + 1 + row);
    bar.left = static_cast<int16_t>(active_window->left + 1 + col);
    bar.vertical = static_cast<int16_t>(vertical);
    bar.height = static_cast<int16_t>(height);
    bar.width = static_cast<int16_t>(width);
    bar.attr = attribute_of(fg, bg);
    bar.fill_char = ch;
    bar.level = 0;
    if (style != FRAME_BLANK) box(bar.top - 1, bar.left - 1, bar.top + height, bar.left + width, fg, bg, style);
    fill_window(bar.top, bar.left, bar.top + height - 1, bar.left + width - 1, ch, fg, bg);
}

// Shared by all slots: the time moves on when a call's percent differs from the previous call's,
// whichever bar that was for.
int16_t Last_Percentage = 0;
double Last_Percentage_Seconds = 0.0;

void reset_percent_state()
{
    for (PercentBar& bar : percentage_window) bar = PercentBar{};
    Last_Percentage = 0;
    Last_Percentage_Seconds = 0.0;
}

void show_percentage(int index, int16_t percent)
{
    if (percent != Last_Percentage) {
        Last_Percentage = percent;
        Last_Percentage_Seconds = run_seconds();
    }
    PercentBar& bar = percentage_window[index];
    int length = bar.vertical ? bar.height : bar.width;
    // Adding 50 rounds to the nearest cell: with 10 cells, 34 percent fills 3 and 35 fills 4.
    int n = (percent * length + 50) / 100;
    // Beyond the ends the bar is simply full or empty.
    if (n > length) n = length;
    if (n < 0) n = 0;
    if (n != bar.level) {
        Attribute = static_cast<uint8_t>(bar.attr);
        if (n > bar.level) {
            if (bar.vertical) {
                // A vertical bar grows upwards. With top 5 and height 10, going from level 3 to 5
                // paints rows 10 and 11.
                for (int c = bar.left; c < bar.left + bar.width; ++c)
                    for (int r = bar.top + bar.height - n; r <= bar.top + bar.height - bar.level - 1; ++r)
                        set_absolute_cell(r, c, FULL_BLOCK, Attribute);
            } else {
                for (int r = bar.top; r < bar.top + bar.height; ++r)
                    for (int c = bar.left + bar.level; c <= bar.left + n - 1; ++c)
                        set_absolute_cell(r, c, FULL_BLOCK, Attribute);
            }
        }
        bar.level = static_cast<int16_t>(n);
    }
    // Less than half a cell still shows in the bottom row: at height 10, 2 percent is 0.2 cells,
    // an underscore, and 3 percent a half block.
    if (n == bar.level && bar.vertical && n == 0) {
        double exact = static_cast<double>(percent) * length / 100.0;
        uint8_t marker = exact < UNDERSCORE_HEIGHT_LIMIT ? UNDERSCORE : LOWER_HALF_BLOCK;
        for (int c = bar.left; c < bar.left + bar.width; ++c)
            set_absolute_cell(bar.top + bar.height - 1, c, marker, static_cast<uint8_t>(bar.attr));
    }
}

void show_numeric_percentage(int index, float value)
{
    PercentBar& bar = percentage_window[index];
    Attribute = static_cast<uint8_t>(bar.attr);
    if (bar.vertical) set_location(bar.top - 1, bar.left);
    else set_location(bar.top + (bar.height - 1) / 2, bar.left + bar.width + 1);
    if (value < 10.0f) print_string("%4.2f ", static_cast<double>(value));
    else print_string("%4.1f ", static_cast<double>(value));
}

void reset_percentage(int index)
{
    PercentBar& bar = percentage_window[index];
    uint8_t attr = static_cast<uint8_t>(bar.attr);
    fill_window(bar.top, bar.left, bar.top + bar.height - 1, bar.left + bar.width - 1, bar.fill_char,
                foreground_of(attr), background_of(attr));
    // Must go back with the cells, or show_percentage would skip those it counts as filled.
    bar.level = 0;
}
