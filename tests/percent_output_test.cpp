// Percentage bars and the output channels.
#include "tests/sim_fixture.h"

#include "basicui/basicui.h"
#include "data/window_records.h"
#include "message/output.h"
#include "windows/percent.h"
#include "windows/windows.h"

#include <cstdio>
#include <string>

namespace {
// Draws the progress window for bars placed relative to its text area, which starts at screen cell
// (3, 3). A bar at (3, 9) therefore has its first cell at row 6, column 12, the position the
// checks below use.
class BarTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        draw_window(progress);
        set_active_window(&progress);
    }
    // Filled cells of the horizontal bar at progress (3, 9).
    int filled_horizontal(int width)
    {
        int n = 0;
        for (int c = 0; c < width; ++c) n += cell_char(6, 12 + c) == FULL_BLOCK;
        return n;
    }
};
}  // namespace

TEST_F(BarTest, HorizontalLevelsRoundToTheNearestCell)
{
    // The level is the percentage of 51 cells, rounded: 1% is 0.51 and fills one cell, 50% is 25.5
    // and fills 26, 99% is 50.49 and fills 50.
    struct Case { int16_t percent; int level; };
    const Case cases[] = {{0, 0}, {1, 1}, {50, 26}, {99, 50}, {100, 51}};
    for (const Case& c : cases) {
        // Starting afresh for each case keeps the cells filled by the previous one out of the
        // count.
        init_percentage_window(0, 0, 3, 9, 1, 51, 3, 0, FRAME_BLANK, LIGHT_SHADE);
        show_percentage(0, c.percent);
        EXPECT_EQ(percentage_window[0].level, c.level) << c.percent;
        EXPECT_EQ(filled_horizontal(51), c.level) << c.percent;
    }
    EXPECT_EQ(cell_attr(6, 12), 0x03);
    // The record holds screen coordinates, not the window-relative ones passed in.
    EXPECT_EQ(percentage_window[0].top, 6);
    EXPECT_EQ(percentage_window[0].left, 12);
}

TEST_F(BarTest, BarNeverShrinksOnScreen)
{
    // Of 51 cells, 60% fills 31 and 40% gives level 20. Going down lowers the stored level but
    // erases nothing, so 31 cells stay filled. Code that needs the bar emptied has to call
    // reset_percentage() or initialise it again.
    init_percentage_window(1, 0, 3, 9, 1, 51, 3, 0, FRAME_BLANK, LIGHT_SHADE);
    show_percentage(1, 60);
    show_percentage(1, 40);
    EXPECT_EQ(percentage_window[1].level, 20);
    EXPECT_EQ(filled_horizontal(51), 31);
    // Redraws cells 20..25 again, which are already full.
    show_percentage(1, 50);
    EXPECT_EQ(percentage_window[1].level, 26);
    EXPECT_EQ(filled_horizontal(51), 31);
}

TEST_F(BarTest, AboveHundredIsAFullBarAndNothingOutside)
{
    init_percentage_window(15, 0, 3, 9, 1, 20, 3, 0, FRAME_BLANK, MIDDLE_DOT);
    // The bar covers columns 12 to 31. A marker in column 32 shows whether 200% writes past its
    // end.
    set_absolute_cell(6, 32, 'k', 0x1F);
    show_percentage(15, 200);
    EXPECT_EQ(percentage_window[15].level, 20);
    EXPECT_EQ(filled_horizontal(20), 20);
    EXPECT_EQ(cell_char(6, 32), 'k');
    // Below zero the level is held at 0.
    show_percentage(15, -5);
    EXPECT_EQ(percentage_window[15].level, 0);
}

TEST_F(BarTest, VerticalBarsAndTheirZeroMarkers)
{
    // bottom_char is what the lowest row shows. At level 0 it is a marker that still separates a
    // small share from almost nothing: 4% gives a half block, 2% and 0% an underscore.
    struct Case { int16_t percent; int level; unsigned bottom_char; };
    // With 10 rows, 94% is 9.4 and rounds to 9, while 95% is 9.5 and rounds to 10.
    const Case cases[] = {{94, 9, FULL_BLOCK}, {95, 10, FULL_BLOCK}, {4, 0, LOWER_HALF_BLOCK}, {2, 0, '_'},
                          {0, 0, '_'}};
    for (const Case& c : cases) {
        // The levels fall from case to case, and a falling bar leaves its cells on screen, so each
        // case needs a new bar.
        init_percentage_window(3, 1, 4, 20, 10, 5, 4, 1, FRAME_BLANK, ' ');
        show_percentage(3, c.percent);
        EXPECT_EQ(percentage_window[3].level, c.level) << c.percent;
        // Bar rows 7..16 on screen, columns 23..27.
        EXPECT_EQ(cell_char(16, 23), c.bottom_char) << c.percent;
        EXPECT_EQ(cell_char(16, 27), c.bottom_char) << c.percent;
        // The bar fills from the bottom, so its top row is full at level 10 and at no lower one.
        EXPECT_EQ(cell_char(7, 23), c.level == 10 ? FULL_BLOCK : ' ') << c.percent;
    }
    EXPECT_EQ(cell_attr(16, 23), 0x14);
}

TEST_F(BarTest, NumericLabels)
{
    struct Case { float value; const char* text; };
    // The number of decimals follows the value before rounding: 9.996 is below 10, gets two and so
    // prints as 10.00, while 12.34 gets one. The trailing space is part of the label.
    const Case cases[] = {{9.996f, "10.00 "}, {12.34f, "12.3 "}, {0.5f, "0.50 "}, {123.44f, "123.4 "}};
    for (const Case& c : cases) {
        init_percentage_window(2, 0, 3, 9, 1, 51, 3, 0, FRAME_BLANK, LIGHT_SHADE);
        show_numeric_percentage(2, c.value);
        std::string expected = c.text;
        // The bar ends in column 62; one column stays free and the label starts in column 64.
        EXPECT_EQ(screen_text(6, 64, static_cast<int>(expected.size())), expected);
    }
    // A vertical bar has its label in the row above it, starting at its left edge.
    init_percentage_window(4, 1, 4, 20, 10, 5, 4, 1, FRAME_BLANK, ' ');
    show_numeric_percentage(4, 3.0f);
    EXPECT_EQ(screen_text(6, 23, 5), "3.00 ");
}

TEST_F(BarTest, FramedBarKeepsItsFrameOnReset)
{
    // The frame lies outside the 10 cells: these take columns 12 to 21 of row 6, the frame columns
    // 11 and 22 and rows 5 and 7.
    init_percentage_window(5, 0, 3, 9, 1, 10, 3, 0, FRAME_SINGLE, LIGHT_SHADE);
    EXPECT_EQ(cell_char(5, 11), 0xDA);
    EXPECT_EQ(cell_char(7, 22), 0xD9);
    EXPECT_EQ(cell_char(6, 11), 0xB3);
    show_percentage(5, 100);
    // Unlike a lower percentage, a reset repaints the cells with the background character. It must
    // stop short of the frame.
    reset_percentage(5);
    EXPECT_EQ(percentage_window[5].level, 0);
    EXPECT_EQ(cell_char(6, 12), LIGHT_SHADE);
    EXPECT_EQ(cell_attr(6, 12), 0x03);
    EXPECT_EQ(cell_char(6, 11), 0xB3);
}

TEST_F(BarTest, OutputProgressDropsTheSign)
{
    init_percentage_window(3, 0, 3, 9, 1, 51, 3, 0, FRAME_BLANK, LIGHT_SHADE);
    output_progress(-3, 50);
    EXPECT_EQ(percentage_window[3].level, 26);
    // Clears the level left by the first call, so that the second check cannot pass on the old
    // value.
    init_percentage_window(3, 0, 3, 9, 1, 51, 3, 0, FRAME_BLANK, LIGHT_SHADE);
    output_progress(3, 50);
    EXPECT_EQ(percentage_window[3].level, 26);
}

TEST_F(BarTest, BothChannelsGetTheFinishedTextUnchanged)
{
    std::FILE* log = std::tmpfile();
    logfp = log;
    do_log = 1;
    // The inserted name contains %d. If the finished text were used as a format again on its way
    // to either channel, that part would be taken for a conversion.
    print_to_both("Report file is %s\n", "100%done.dat");
    // The log file is still open here: do_log alone must be enough to suppress the line, and the
    // second fgets finds the end of the file.
    do_log = 0;
    print_to_log("dropped\n");
    std::rewind(log);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, log), nullptr);
    EXPECT_STREQ(line, "Report file is 100%done.dat\n");
    EXPECT_EQ(std::fgets(line, sizeof line, log), nullptr);
    std::fclose(log);
    logfp = nullptr;
    EXPECT_EQ(screen_text(3, 3, 27), "Report file is 100%done.dat");
}

TEST_F(BarTest, WithoutALogOnlyTheWindowIsWritten)
{
    print_to_both("%s", "window only");
    EXPECT_EQ(screen_text(3, 3, 11), "window only");
    // Character 7 goes to the console as a bell.
    print_to_screen("%c", 7);
    EXPECT_EQ(sim_console_output(), "\a");
}

TEST_F(BarTest, LongTextIsCutAt79Characters)
{
    std::FILE* log = std::tmpfile();
    logfp = log;
    do_log = 1;
    print_to_both("%s", std::string(100, 'y').c_str());
    std::fflush(log);
    // tmpfile opens in binary mode, so the position is the exact number of bytes written, a
    // newline counting as one.
    EXPECT_EQ(std::ftell(log), 79);
    // The log channel alone cuts nothing: a long host path reaches it whole.
    std::string path(3000, 'p');
    print_to_log("\tHost directory : %s\n", path.c_str());
    std::fflush(log);
    // After the first 79 bytes come 18 for the tab and label, 3000 for the path and 1 for the
    // newline.
    EXPECT_EQ(std::ftell(log), 79 + 18 + 3000 + 1);
    std::fclose(log);
    logfp = nullptr;
}

// Log and window figures keep their format while it is short; a huge one
// goes to exponent form, whole, instead of filling and cutting its line.
TEST(FigureTextTest, HugeFiguresGoToExponentForm)
{
    struct Case { double value; int width, decimals; const char* text; };
    const Case cases[] = {
        {12.345, 6, 2, " 12.35"},
        {159028.1, 4, 1, "159028.1"},
        {999999999999999.0, 4, 1, "999999999999999.0"},
        {1e15, 4, 1, "1.0e+15"},
        {1e39, 6, 2, "1.00e+39"},
        {-2.5e300, 4, 2, "-2.50e+300"},
    };
    for (const Case& c : cases) EXPECT_EQ(figure_text(c.value, c.width, c.decimals), c.text) << c.text;
}
