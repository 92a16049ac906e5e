// Summary and comparison charts.
#include "screen/summary.h"
#include "basicui/basicui.h"
#include "common/text.h"
#include "state/run_state.h"
#include "data/window_records.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "report/results_file.h"
#include "windows/percent.h"
#include "windows/windows.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// The bars fill rows 4 to 13, which puts FIGURE_ROW directly beneath them. Changing the start or
// the height means moving that row too.
constexpr int CHART_ROW = 4;
constexpr int BAR_HEIGHT = 10;
constexpr int BAR_WIDTH = 5;
// Pairs of reference and drive bars, 5 columns apart like BAR_WIDTH, so the two bars of a pair
// touch. The first four belong to reading, the last four to writing.
constexpr int RAW_BAR_COLUMNS[8] = {7, 12, 20, 25, 42, 47, 55, 60};
constexpr int16_t APPLICATION_CHART_BG = 7;
constexpr int FIGURE_ROW = 14;

// Where the figures under the bars stand: each slot starts where the
// specified format puts it and ends one column before the next figure.
struct FigureSlot {
    int column;
    int width;
};
constexpr FigureSlot RAW_FIGURE_SLOTS[8] = {{8, 4}, {13, 7}, {21, 4}, {26, 7}, {43, 4}, {48, 7}, {56, 4}, {61, 7}};
// A test takes 11 columns: its reference figure fills 3 to 6 and its drive figure 8 to 12, and the
// next test starts at 14. These widths keep one blank column between neighbours.
constexpr int APPLICATION_REFERENCE_WIDTH = 4;
constexpr int APPLICATION_DRIVE_WIDTH = 5;
constexpr int ACCESS_DECIMALS = 0, ACCESS_MIN_WIDTH = 3;
constexpr int RATE_DECIMALS = 1, RATE_MIN_WIDTH = 2;
constexpr int APPLICATION_DECIMALS = 1, APPLICATION_MIN_WIDTH = 4;

// NaN marks a failed measurement and prints as a dash, padded to the width a normal figure has at
// least. Writes to the active window, so summary must be active.
void figure_at(int column, int width, double value, int decimals, int min_width)
{
    char text[FIGURE_TEXT_CHARS];
    if (std::isnan(value)) std::snprintf(text, sizeof text, "%*s", min_width, "-");
    else format_figure(value, decimals, min_width, width, text);
    set_window_location(FIGURE_ROW, column);
    print_in_window("%s", text);
}

// Sets up the slot that show_percentage fills later, so it has to run before draw_pair. The bar
// takes summary.bg as it is at this moment.
void vertical_bar(int slot, int column, int colour)
{
    init_percentage_window(slot, 1, CHART_ROW, column, BAR_HEIGHT, BAR_WIDTH, colour, summary.bg, FRAME_BLANK, ' ');
}

// The two names are printed in the colours of their bars, which makes this the key to the chart.
// It positions by screen coordinates from the window's corner and leaves summary's own colours
// set.
void legend()
{
    const Window& w = summary;
    set_color(right_bar_color, w.bg);
    set_location(w.top + 1, w.left + 13);
    print_string("This drive");
    set_color(w.fg, w.bg);
    set_location(w.top + 1, w.left + 24);
    print_string("compared to");
    set_color(left_bar_color, w.bg);
    set_location(w.top + 1, w.left + 36);
    print_string("IBM PS/2 model 95");
    set_color(w.fg, w.bg);
    set_location(w.top + 1, w.left + 54);
    print_string("native");
}

// Both bars of a pair scaled so that the larger figure fills its bar; the
// ratio stands above the drive's bar.
void draw_pair(int reference_slot, int drive_slot, double reference, double drive)
{
    // A failed measurement has no bar and no ratio.
    if (std::isnan(drive)) {
        // The reference is then the only figure of the pair, so it fills its bar.
        show_percentage(reference_slot, 100);
        return;
    }
    // With a reference of 25 and a drive of 50, pr is 50 and pd is 100, and the ratio shown is
    // 2.0. The reference must be above zero: that keeps both divisors, larger and pr, from being
    // zero.
    float larger = static_cast<float>(reference > drive ? reference : drive);
    float pr = static_cast<float>(reference) / larger * 100.0f;
    float pd = static_cast<float>(drive) / larger * 100.0f;
    // The cast drops the fraction, so 99.9 is drawn as 99.
    show_percentage(reference_slot, static_cast<int16_t>(pr));
    show_percentage(drive_slot, static_cast<int16_t>(pd));
    show_numeric_percentage(drive_slot, pd / pr);
}

// A prompt on the bottom frame line and the wait for its key: P pauses, S
// saves (once, when allowed); returns whether saving is still allowed.
bool prompt_and_wait(const char* prompt, int column, bool may_save)
{
    rowcol(summary.bottom, summary.left + column, prompt, summary.fg, summary.bg);
    // The wait is limited, so an unattended run still goes on to the next chart or its end; a key
    // other than P or S goes on at once.
    int key = std::toupper(wait_delay(SUMMARY_WAIT_SECONDS));
    int another;
    if (key == 'P') {
        clear_keyboard();
        // Unlike the wait above, this one has no time limit, which is what makes P a pause.
        input_character(&another);
    } else if (key == 'S' && may_save) {
        save_results(Run_Report, Volume_Info.results_file_name, 1);
        clear_keyboard();
        // Holds the screen after the save until a key is pressed.
        input_character(&another);
        may_save = false;
    }
    return may_save;
}
// The charts show no negative figure, whatever the measurements gave.
void clamp_negative_figures(RawResults* raw)
{
    for (RawFigure& figure : raw->figure) {
        // NaN compares false with 0.0, so a failed measurement stays NaN and still gets its dash
        // instead of a zero.
        if (figure.accesses_per_second < 0.0) figure.accesses_per_second = 0.0;
        if (figure.megabytes_per_second < 0.0) figure.megabytes_per_second = 0.0;
    }
}
}  // namespace

// text must hold FIGURE_TEXT_CHARS, and min_width must not exceed width, or the padding alone
// would rule out the unscaled forms. 12345.6 in 4 characters without decimals: "12346" and "12.3k"
// are too long, "12k" fits.
void format_figure(double value, int decimals, int min_width, int width, char* text)
{
    if (width >= FIGURE_TEXT_CHARS) width = FIGURE_TEXT_CHARS - 1;
    for (int d = decimals; d >= 0; --d) {
        int n = std::snprintf(text, FIGURE_TEXT_CHARS, "%*.*f", min_width, d, value);
        // snprintf returns the length the whole text needs, so passing this test also proves that
        // nothing was cut.
        if (n >= 0 && n <= width) return;
    }
    struct Suffix {
        double scale;
        char letter;
    };
    // Ascending order picks the smallest suffix that fits. In 4 characters 999999 rounds to
    // "1000k", which is too long, and so becomes "1.0M".
    constexpr Suffix SUFFIXES[] = {{1e3, 'k'}, {1e6, 'M'}, {1e9, 'G'}, {1e12, 'T'}};
    for (const Suffix& suffix : SUFFIXES)
        for (int d = 1; d >= 0; --d) {
            int n = std::snprintf(text, FIGURE_TEXT_CHARS, "%.*f%c", d, value / suffix.scale, suffix.letter);
            if (n >= 0 && n <= width) return;
        }
    // Beyond every suffix: the slot says only that the figure is too large.
    std::memset(text, '>', static_cast<std::size_t>(width));
    text[width] = '\0';
}

// Draws into the active window without selecting or clearing it; display_summary does that
// beforehand.
void init_raw_bar_window()
{
    legend();
    set_window_location(1, 24);
    print_in_window("Raw performance results");
    set_window_location(2, 17);
    print_in_window("Read                             Write");
    for (int slot = 0; slot < 8; ++slot)
        vertical_bar(slot, RAW_BAR_COLUMNS[slot], slot % 2 == 0 ? left_bar_color : right_bar_color);
    set_window_location(15, 8);
    print_in_window("Access /    Transfer-              Access /    Transfer-");
    set_window_location(16, 8);
    print_in_window("second      rate  MB/S             second      rate  MB/S");
}

// Slots run in pairs: read accesses, read rate, write accesses, write rate. The figures array must
// keep this order, because its index also selects the text slot.
void draw_raw_comparison(const RawResults* reference, const RawResults* drive)
{
    init_raw_bar_window();
    const RawFigure& rr = reference->figure[RAW_READ];
    const RawFigure& dr = drive->figure[RAW_READ];
    const RawFigure& rw = reference->figure[RAW_WRITE];
    const RawFigure& dw = drive->figure[RAW_WRITE];
    draw_pair(0, 1, rr.accesses_per_second, dr.accesses_per_second);
    draw_pair(4, 5, rw.accesses_per_second, dw.accesses_per_second);
    draw_pair(2, 3, rr.megabytes_per_second, dr.megabytes_per_second);
    draw_pair(6, 7, rw.megabytes_per_second, dw.megabytes_per_second);
    const double figures[8] = {rr.accesses_per_second,  dr.accesses_per_second,  rr.megabytes_per_second,
                               dr.megabytes_per_second,  rw.accesses_per_second,  dw.accesses_per_second,
                               rw.megabytes_per_second,  dw.megabytes_per_second};
    for (int k = 0; k < 8; ++k) {
        // Within each group of four the last two are rates: k = 2, 3, 6 and 7.
        bool rate = k % 4 >= 2;
        figure_at(RAW_FIGURE_SLOTS[k].column, RAW_FIGURE_SLOTS[k].width, figures[k],
                  rate ? RATE_DECIMALS : ACCESS_DECIMALS, rate ? RATE_MIN_WIDTH : ACCESS_MIN_WIDTH);
    }
}

// Clears what the window held, since the same window and bar slots also serve the raw chart.
void init_application_bar_window()
{
    set_active_window(&summary);
    clear_window();
    legend();
    set_window_location(2, 2);
    print_in_window("Application level performance results in I/O operations per second.");
    for (int k = 0; k < APPLICATION_TEST_COUNT; ++k) {
        // Even slots are the reference and odd slots the drive; test 1 gets slots 2 and 3 at
        // columns 14 and 19.
        vertical_bar(2 * k, 11 * k + 3, left_bar_color);
        vertical_bar(2 * k + 1, 11 * k + 8, right_bar_color);
    }
}

void draw_application_comparison(const ApplicationTest* reference, const ApplicationTest* drive)
{
    init_application_bar_window();
    for (int k = 0; k < APPLICATION_TEST_COUNT; ++k) {
        draw_pair(2 * k, 2 * k + 1, reference[k].io_per_second, drive[k].io_per_second);
        figure_at(11 * k + 3, APPLICATION_REFERENCE_WIDTH, reference[k].io_per_second, APPLICATION_DECIMALS,
                  APPLICATION_MIN_WIDTH);
        figure_at(11 * k + 8, APPLICATION_DRIVE_WIDTH, drive[k].io_per_second, APPLICATION_DECIMALS,
                  APPLICATION_MIN_WIDTH);
    }
    set_window_location(15, 3);
    // Ten padded characters and a blank match the 11 columns of a test, so each name starts under
    // its reference bar as long as it has at most ten characters.
    for (int k = 0; k < APPLICATION_TEST_COUNT; ++k) print_in_window("%-10s ", drive[k].short_name);
}

void save_batch_results()
{
    if (!Display_Raw_Summary || !Display_Application_Summary) return;
    if (!empty_string(Volume_Info.results_file_name)) save_results(Run_Report, Volume_Info.results_file_name, 0);
}

// Clamps the caller's raw figures in place, then makes the automatic save before waiting for any
// key, so the file doesn't depend on someone being at the keyboard. S can still save once more
// afterwards.
void display_summary(RawResults* raw, ApplicationTest* tests)
{
    if (!Display_Raw_Summary && !Display_Application_Summary) return;
    bool may_save = Display_Raw_Summary && Display_Application_Summary;
    // Drops keys typed during the run, which would otherwise answer the first prompt.
    clear_keyboard();
    draw_window(summary);
    set_active_window(&summary);
    clamp_negative_figures(raw);
    if (may_save && !empty_string(Volume_Info.results_file_name))
        save_results(Run_Report, Volume_Info.results_file_name, 0);
    if (Display_Raw_Summary) {
        draw_raw_comparison(&PS2_raw_results, raw);
        // This prompt appears only when a second chart follows; otherwise the closing prompt does
        // the waiting. Its result carries over, so S works once across both.
        if (Display_Application_Summary)
            may_save = prompt_and_wait(" Press Return For Application Level Performance ", 13, may_save);
    }
    if (Display_Application_Summary) {
        // Must precede the drawing, because the window, the legend and the bars all read
        // summary.bg. The shared record keeps this colour afterwards.
        summary.bg = APPLICATION_CHART_BG;
        draw_window(summary);
        draw_application_comparison(PS2_application_results, tests);
    }
    prompt_and_wait(" Press Return To Exit Quorvane ", 21, may_save);
}
