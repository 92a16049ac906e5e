// Initial values of the window records.
#include "data/window_records.h"

namespace {
// title, fg, bg, top, left, bottom, right, frame style, explode, shadow, cursor row, cursor column
constexpr Window initial_progress = {" Progress ", 15, 1, 2, 2, 12, 77, 1, 1, 1, 0, 0};
constexpr Window initial_result = {" Result ", 15, 3, 15, 2, 22, 77, 0, 1, 1, 0, 0};
constexpr Window initial_summary = {" Summary ", 15, 2, 3, 3, 21, 76, 1, 1, 1, 0, 0};
constexpr Window initial_help = {" Quorvane Quick Help ", 15, 3, 4, 2, 20, 77, 0, 1, 1, 0, 0};
constexpr Window initial_hello = {"", 15, 4, 8, 12, 15, 66, 0, 1, 1, 0, 0};
// The title starts with the single-line frame character, continuing the top line.
constexpr Window initial_cache_fill = {"\xC4 Overflowing the cache ", 15, 2, 8, 45, 10, 73, 0, 1, 1, 0, 0};
}  // namespace

Window progress = initial_progress;
Window result = initial_result;
Window summary = initial_summary;
Window help_window = initial_help;
Window hello_window = initial_hello;
Window cache_fill_window = initial_cache_fill;

void reset_window_records()
{
    progress = initial_progress;
    result = initial_result;
    summary = initial_summary;
    help_window = initial_help;
    hello_window = initial_hello;
    cache_fill_window = initial_cache_fill;
}
