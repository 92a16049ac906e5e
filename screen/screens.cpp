// Start-up, greeting and help screens.
#include "screen/screens.h"
#include "data/reference_figures.h"
#include "basicui/basicui.h"
#include "data/raw_results.h"
#include "state/run_state.h"
#include "data/application_tests.h"
#include "data/window_records.h"
#include "input/keyboard.h"
#include "platform/charset.h"
#include "platform/video.h"
#include "savescr/savescr.h"
#include "windows/windows.h"

#include <cstring>

// The version comes from the build (CMake's project version).
const char banner_text[] = "Quorvane " QUORVANE_VERSION "                Copyright (c) 2026 The Quorvane Authors.";
// The terminator is not counted. A version one character longer, such as 1.10 for 1.1, stops the
// build until the blanks are adjusted.
static_assert(sizeof banner_text - 1 == 68, "the banner is 68 characters");

namespace {
constexpr int PRODUCT_TEXT_CHARS = 17;
constexpr const char* maker_line = "Made by the Quorvane Authors";
constexpr const char* shading_strip = "░░░░░░░░░░░▒▒▒▒▒▒▒▒▓▓▓▓▓▓█████";
constexpr int GREETING_SECONDS = 5;

constexpr const char* help_lines[15] = {
    "                      Summary of Quorvane commands\n",
    "            Command line arguments are separated by / or -\n",
    " ╒═════╤════════════════════════╤════════════════╤══════════════════════╕\n",
    " │ Arg │ Meaning                │ Example        │ Default              │\n",
    " ╞═════╪════════════════════════╪════════════════╪══════════════════════╡\n",
    " │  D  │ Test drive id          │ -DC            │ Current drive        │\n",
    " │  S  │ Test file size in MB   │ -S64           │ ½ of free diskspace  │\n",
    " │  T  │ Duration of whole test │ -T30           │ 15 minutes           │\n",
    " │  L  │ Log file name          │ -LC:\\Log.txt   │ .\\Quorvane.log       │\n",
    " │  U  │ User defined file name │ -UC:\\User.txt  │ .\\testcase.qvx       │\n",
    " │  F  │ Force cache size       │ -F8            │ 0                    │\n",
    " │  V  │ Verify record checksum │ -V             │ Don't verify checksum│\n",
    " │  M  │ Monochrome screen      │ -M             │ Color screen         │\n",
    " │  ?  │ This help screen       │ -?             │                      │\n",
    " └─────┴────────────────────────┴────────────────┴──────────────────────┘",
};

void draw_desktop()
{
    if (monochrome_display) monochrome_desktop(banner_text);
    else standard_desktop(banner_text);
}

}  // namespace

// Hides the cursor before drawing, then either shows the help and ends the run, or greets, draws
// the two working windows and loads the reference figures.
void do_screen_setup(int16_t help_requested)
{
    console_clear_screen();
    HideInputCursor();
    draw_desktop();
    if (help_requested) {
        display_help_screen();
        // The run ends on the next line, so the cursor has to be given back here.
        DisplayInputCursor();
        end_run(0);
    }
    // Comes before the windows are drawn, because it ends by putting back the screen it found.
    greetings();
    draw_window(progress);
    draw_window(result);
    // Locations are set in the active window, so each window is made active in turn to start at
    // its top left. progress comes last and stays active for the output that follows.
    set_active_window(&result);
    set_window_location(0, 0);
    set_active_window(&progress);
    set_window_location(0, 0);
    load_reference_figures();
}

void greetings()
{
    save_screen();
    draw_window(hello_window);
    set_active_window(&hello_window);
    set_window_location(1, 11);
    print_in_window("%s\n", maker_line);
    // Integer division: 17 / 2 + 9 gives column 17.
    set_window_location(4, PRODUCT_TEXT_CHARS / 2 + 9);
    print_in_window("%.*s", PRODUCT_TEXT_CHARS, banner_text);
    rowcol(hello_window.bottom, hello_window.right - 14, " Press Return ", hello_window.fg, hello_window.bg);
    char strip[40];
    utf8_to_cp437(shading_strip, strip, sizeof strip);
    rowcol(hello_window.top + 3, hello_window.left + 12, strip, 15, 0);
    wait_delay(GREETING_SECONDS);
    // Only the picture is put back. hello_window is still the active window, so the caller must
    // choose another before it prints.
    restore_screen();
}

// Saves nothing first: the help stays on the screen after the key, which suits a caller that then
// ends the run.
void display_help_screen()
{
    draw_desktop();
    draw_window(help_window);
    set_active_window(&help_window);
    set_window_location(0, 0);
    for (const char* line : help_lines) {
        char text[TEXT_BUFFER_CHARS];
        // The buffer counts converted characters. A border line has 72 box characters of three
        // UTF-8 bytes each, but one byte each in code page 437, so with its blank, line end and
        // terminator it takes 75.
        utf8_to_cp437(line, text, sizeof text);
        put_in_window(text);
    }
    rowcol(help_window.bottom, help_window.left + 30, " Press Any Key ", help_window.fg, help_window.bg);
    int key;
    input_character(&key);
}
