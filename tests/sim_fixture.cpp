// Shared helpers of the tests.
#include "tests/sim_fixture.h"

#include "basicui/basicui.h"
#include "bench/raw_figures.h"
#include "bench/run.h"
#include "data/application_tests.h"
#include "input/keyboard.h"
#include "message/dialogs.h"
#include "data/window_records.h"
#include "message/output.h"
#include "n_timer/n_timer.h"
#include "platform/video.h"
#include "random/random.h"
#include "savescr/savescr.h"
#include "windows/windows.h"

void reset_program_state()
{
    reset_window_records();
    active_window = nullptr;
    seed = INITIAL_SEED;
    time_per_loop = 0.0;
    Attribute = 0x70;
    Row = 0;
    Col = 0;
    monochrome_display = 0;
    hidden = 0;
    default_bar_fg = 3, default_bar_bg = 0;
    second_bar_fg = 15, second_bar_bg = 1;
    left_bar_color = 1, right_bar_color = 4;
    default_input_fg = 15, default_input_bg = 3;
    default_note_fg = 15, default_note_bg = 2;
    default_warning_fg = 15, default_warning_bg = 4;
    default_error_fg = 15, default_error_bg = 0;
    default_fatal_fg = 15, default_fatal_bg = 0;
    logfp = nullptr;
    do_log = 0;
    Escape_Test = 0;
    Verify_Mode = 0;
    severity_level = 1;
    Display_Raw_Summary = 1;
    Display_Application_Summary = 1;
    our_computer_raw = RawResults{};
    PS2_raw_results = RawResults{};
    reset_application_tables();
}

unsigned cell_char(int row, int col)
{
    uint8_t ch, attr;
    get_absolute_cell(row, col, &ch, &attr);
    return ch;
}

unsigned cell_attr(int row, int col)
{
    uint8_t ch, attr;
    get_absolute_cell(row, col, &ch, &attr);
    return attr;
}

std::string screen_text(int row, int col, int count)
{
    std::string s;
    for (int c = col; c < col + count; ++c) s += static_cast<char>(cell_char(row, c));
    return s;
}
