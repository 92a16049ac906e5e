// Start-up, greeting and help screens, and whole starts of the run sequence.
#include "tests/sim_fixture.h"

#include "basicui/basicui.h"
#include "bench/raw_figures.h"
#include "bench/run.h"
#include "data/application_tests.h"
#include "data/window_records.h"
#include "platform/charset.h"
#include "platform/video.h"
#include "savescr/savescr.h"
#include "screen/screens.h"
#include "windows/windows.h"

#include <csignal>
#include <string>
#include <vector>

namespace {
// Drives the start-up screens and whole starts of the program, then checks what was shown, how
// long it took and the exit status. Keys, signals and screen callbacks are set up before the call,
// because control comes back only when the screen or run has ended. The callbacks copy screen text
// while the program waits, since those windows may be gone afterwards. Expected box-drawing text
// is written in UTF-8 and converted to the screen's character codes before comparing.
std::string cp437(const char* utf8)
{
    char out[128];
    utf8_to_cp437(utf8, out, sizeof out);
    return out;
}
}  // namespace

TEST_F(SimTest, BannerIsCentredOnRowZero)
{
    standard_desktop(banner_text);
    EXPECT_EQ(screen_text(0, 5, 12), "Quorvane 1.1");
    // The banner fills columns 5 to 72; the blanks at 73 and 4 pin both its ends.
    EXPECT_NE(cell_char(0, 72), ' ');
    EXPECT_EQ(cell_char(0, 73), ' ');
    EXPECT_EQ(cell_char(0, 4), ' ');
}

TEST_F(SimTest, GreetingShowsItsTextsAndEndsAtAKey)
{
    standard_desktop(banner_text);
    std::string product, strip, press;
    unsigned strip_attr = 0;
    // Each idle call overwrites the copies, so they hold the greeting as it stood at the last idle
    // call before the key.
    sim_on_idle([&] {
        product = screen_text(13, 30, 17);
        strip = screen_text(11, 24, 30);
        strip_attr = cell_attr(11, 24);
        press = screen_text(15, 52, 14);
    });
    sim_type_key_at(1.0, 'k');
    greetings();
    EXPECT_EQ(product, "Quorvane 1.1     ");
    EXPECT_EQ(strip, cp437("░░░░░░░░░░░▒▒▒▒▒▒▒▒▓▓▓▓▓▓█████"));
    EXPECT_EQ(strip_attr, 0x0Fu);
    EXPECT_EQ(press, " Press Return ");
    // The key comes at 1.0 s, so ending before 1.2 s shows that the key, not the five-second
    // limit, closed the greeting.
    EXPECT_LT(sim_time(), 1.2);
    EXPECT_EQ(cell_char(11, 24), 0xB0u);
    // The strip begins with this same character at this cell, so only the attribute, 0x1F instead
    // of 0x0F, tells the desktop from the greeting.
    EXPECT_EQ(cell_attr(11, 24), 0x1Fu);  // the desktop is back
}

TEST_F(RunTest, PlainStartEndsTheGreetingAfterFiveSecondsAndOpensTheWindows)
{
    // No log, no user tests, then Escape at the drive prompt.
    sim_type_key('n');
    sim_type_key('n');
    sim_type_key(27);
    // The last key answers the wait at the termination message; sim_keys_left below proves that no
    // key was left over.
    sim_type_key('x');
    int status = run_program({});
    EXPECT_EQ(status, 102);
    EXPECT_GT(sim_time(), 5.0);
    // The greeting grows in four steps, Progress and Result in five each.
    ASSERT_EQ(sim_delays().size(), 3u + 4u + 4u);
    // Delays fall between steps, so four steps make three. Entry 2 is the greeting's last and
    // entry 3 the first of the next window, with the five-second wait between them.
    EXPECT_LT(sim_delays()[2].at, 0.5);
    EXPECT_GT(sim_delays()[3].at, 5.0);
    EXPECT_EQ(PS2_raw_results.figure[RAW_READ].megabytes_per_second, 0.95338);
    EXPECT_DOUBLE_EQ(PS2_raw_results.figure[RAW_UPDATE].accesses_per_second, 1000 / 36.94337);
    EXPECT_EQ(PS2_application_results[5].io_per_second, 9.474754);
    EXPECT_EQ(PS2_application_results[0].test_case.entry_count, 0);
    EXPECT_EQ(get_cursor_shape(), DEFAULT_CURSOR_SHAPE);
    EXPECT_EQ(sim_keys_left(), 0);
}

TEST_F(SimTest, HelpOptionShowsTheHelpScreenAndEndsWithZero)
{
    std::vector<std::string> lines;
    sim_on_key_wait([&] {
        // Rows 5 to 19 give 15 entries, so lines[k] is row 5 + k and the button text is lines[15].
        // A second key wait would double the count.
        for (int r = 5; r <= 19; ++r) lines.push_back(screen_text(r, 3, 74));
        lines.push_back(screen_text(20, 32, 15));
    });
    sim_type_key('x');
    EXPECT_EQ(run_program({"-?", "-Q"}), 0);
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0].substr(0, 51), "                      Summary of Quorvane commands ");
    EXPECT_EQ(lines[2].substr(0, 73), cp437(" ╒═════╤════════════════════════╤════════════════╤══════════════════════╕"));
    EXPECT_EQ(lines[6].substr(0, 73), cp437(" │  S  │ Test file size in MB   │ -S64           │ ½ of free diskspace  │"));
    // 0xAB is the one-half sign in code page 437; the cast keeps a signed char from comparing as
    // negative.
    EXPECT_EQ(static_cast<unsigned char>(lines[6][51]), 0xABu);
    EXPECT_EQ(lines[14].substr(0, 73), cp437(" └─────┴────────────────────────┴────────────────┴──────────────────────┘"));
    EXPECT_EQ(lines[15], " Press Any Key ");
    EXPECT_TRUE(sim_delays().size() == 4u);  // only the help window grew
}

TEST_F(SimTest, MonochromeHelpScreen)
{
    unsigned desktop_attr = 0, window_attr = 0;
    sim_on_key_wait([&] {
        desktop_attr = cell_attr(22, 40);
        window_attr = cell_attr(6, 10);
    });
    sim_type_key('x');
    EXPECT_EQ(run_program({"-M", "-?"}), 0);
    EXPECT_EQ(Screen_Address, MONOCHROME_SEGMENT);
    EXPECT_EQ(desktop_attr, 0x7Fu);
    EXPECT_EQ(window_attr, 0x7Fu);
}

TEST_F(SimTest, RejectedCommandLineShowsErrorBoxAndHelpThenEndsWithZero)
{
    std::vector<std::string> seen;
    sim_on_key_wait([&] {
        seen.push_back(screen_text(3, 3, 31));
        seen.push_back(screen_text(13, 29, 21));
    });
    // One key for the error box and one for the help screen. Each wait adds two strings, so
    // seen[0] and seen[1] belong to the error box.
    sim_type_key('x');
    sim_type_key('x');
    EXPECT_EQ(run_program({"-Zfoo"}), 0);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], " Error : Unknown argument -Zfoo");
    EXPECT_EQ(seen[1], "Error in parameter(s)");
    EXPECT_EQ(sim_console_output(), "\a");
    EXPECT_GE(sim_clear_screen_count(), 2);  // at start and at the end
}

TEST_F(RunTest, SignalEndsTheRunWithItsStatus)
{
    sim_raise_signal(SIGTERM);
    EXPECT_EQ(run_program({}), 128 + SIGTERM);
    EXPECT_EQ(get_cursor_shape(), DEFAULT_CURSOR_SHAPE);
}

TEST_F(SimTest, NonZeroExitShowsTheTerminationLineAndMessage)
{
    // exit_program is called directly here, so the test must supply the active window that its
    // termination line is written to.
    draw_window(progress);
    set_active_window(&progress);
    std::string line, box;
    sim_on_key_wait([&] {
        line = screen_text(3, 3, 40);
        box = screen_text(13, 23, 32);
    });
    sim_type_key('x');
    // Stays -1 if exit_program returns without throwing.
    int status = -1;
    try {
        exit_program(102);
    } catch (const SimExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 102);
    EXPECT_EQ(line, "Quorvane terminated with error code 102 ");
    EXPECT_EQ(box, "User break - all tests cancelled");
}
