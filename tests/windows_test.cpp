// Window drawing, the growing animation, formatted output and scrolling.
#include "tests/sim_fixture.h"

#include "basicui/basicui.h"
#include "data/window_records.h"
#include "windows/windows.h"

#include <string>
#include <vector>

namespace {
struct Rect { int top, left, bottom, right; };
bool operator==(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
// GoogleTest finds this operator through the namespace of Rect and prints readable corners when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << "(" << r.top << "," << r.left << ")-(" << r.bottom << "," << r.right << ")";
}

// Bounding box of the cells drawn in the attribute.
Rect cells_in(uint8_t attr)
{
    // The corners start inside out, so the first matching cell sets all four. With no match the
    // result stays (99,99)-(-1,-1), which equals no rectangle on the 25 by 80 screen.
    Rect r{99, 99, -1, -1};
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col)
            if (cell_attr(row, col) == attr) {
                r.top = std::min(r.top, row);
                r.left = std::min(r.left, col);
                r.bottom = std::max(r.bottom, row);
                r.right = std::max(r.right, col);
            }
    return r;
}
}  // namespace

TEST_F(SimTest, ProgressWindowGrowsFromItsCentreInFiveSteps)
{
    std::vector<Rect> steps;
    // The callback records the screen at each delay. No delay follows the last stage, so that one
    // is recorded by hand after the call: four delays, five rectangles.
    sim_on_delay([&] { steps.push_back(cells_in(0x1F)); });
    draw_window(progress);
    steps.push_back(cells_in(0x1F));
    // Rows by columns, the stages are 1 by 2, 1 by 4, 2 by 9, 4 by 26 and the full 11 by 76.
    const std::vector<Rect> expected = {{6, 38, 6, 39}, {6, 37, 6, 40}, {6, 35, 7, 43}, {5, 27, 8, 52}, {2, 2, 12, 77}};
    EXPECT_EQ(steps, expected);
    ASSERT_EQ(sim_delays().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sim_delays()[i].milliseconds, 30);
        if (i > 0) {
            // A gap of exactly 30 ms on the virtual clock means that drawing a stage takes no
            // virtual time.
            EXPECT_NEAR(sim_delays()[i].at - sim_delays()[i - 1].at, 0.030, 1e-9);
        }
    }
    EXPECT_EQ(screen_text(2, 4, 10), " Progress ");
    EXPECT_EQ(cell_char(2, 2), 0xC9);
    EXPECT_EQ(cell_char(12, 77), 0xBC);
}

TEST_F(SimTest, ShadowFallsRightAndBelowAndStopsAtTheEdges)
{
    // The backdrop has attribute 0x1F, so a shadowed cell shows as 0x07 while keeping its
    // character 0xB0.
    fill_screen(0xB0, 15, 1);
    empty_window(3, 5, 6, 20, 15, 4, 0, 0, 1);
    EXPECT_EQ(cell_attr(7, 5), 0x1F);   // below, left column stays
    EXPECT_EQ(cell_attr(7, 6), 0x07);   // below
    EXPECT_EQ(cell_attr(7, 21), 0x07);  // corner
    EXPECT_EQ(cell_attr(3, 21), 0x1F);  // right of the top line stays
    EXPECT_EQ(cell_attr(4, 21), 0x07);
    EXPECT_EQ(cell_char(4, 21), 0xB0);

    fill_screen(0xB0, 15, 1);
    // This window touches the right and bottom edges, leaving no room for a shadow. The loop
    // checks each cell outside it, so a shadow wrapping round to the next row would be caught.
    empty_window(20, 60, 24, 79, 15, 4, 0, 0, 1);
    EXPECT_EQ(cell_attr(19, 70), 0x1F);
    EXPECT_EQ(cell_attr(24, 79) >> 4, 4u);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            if (r < 20 || c < 60) {
                ASSERT_EQ(cell_attr(r, c), 0x1F) << r << "," << c;
            }
}

TEST_F(SimTest, SmallWindowIsDrawnAtOnce)
{
    empty_window(10, 10, 12, 12, 15, 1, 0, 1, 0);
    EXPECT_TRUE(sim_delays().empty());
    EXPECT_EQ(cell_char(11, 11), ' ');
}

TEST_F(SimTest, BlankStyleFillsTheWholeRectangle)
{
    empty_window(1, 1, 3, 4, 15, 2, 2, 0, 0);
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(cells_in(0x2F), (Rect{1, 1, 3, 4}));
}

TEST_F(SimTest, GreetingWindowHasNoTitle)
{
    draw_window(hello_window);
    // A title would start two columns right of the corner, as it does in the progress window, so
    // the plain frame line is checked there.
    EXPECT_EQ(cell_char(8, 14), 0xC4);
    EXPECT_EQ(cell_char(8, 12), 0xDA);
}

TEST_F(SimTest, TwoCallsContinueOnOneLine)
{
    draw_window(result);
    set_active_window(&result);
    print_in_window("abc");
    // The cursor is kept in the window between calls, so this text starts at column 3. The line
    // feed then also returns the column to 0.
    print_in_window("def\n");
    EXPECT_EQ(screen_text(16, 3, 6), "abcdef");
    EXPECT_EQ(result.cursor_row, 1);
    EXPECT_EQ(result.cursor_col, 0);
    EXPECT_EQ(cell_attr(16, 3), 0x3F);
}

TEST_F(SimTest, OutputIsClippedAtTheRightFrame)
{
    draw_window(result);
    set_active_window(&result);
    std::string text(78, 'x');
    // The interior is 74 columns wide, screen columns 3 to 76. Index 73 is the last character that
    // fits, at 3 + 73 = 76; the four after it are dropped and the cursor rests at 74, just past
    // the interior.
    text[73] = 'L';
    print_in_window("%s", text.c_str());
    EXPECT_EQ(cell_char(16, 76), 'L');
    EXPECT_EQ(cell_char(16, 77), 0xB3);
    EXPECT_EQ(result.cursor_col, 74);
}

TEST_F(SimTest, CarriageReturnOverwritesTheLine)
{
    draw_window(result);
    set_active_window(&result);
    // The carriage return moves the cursor without erasing, so one new letter replaces the h and
    // the rest of the word stays.
    print_in_window("hello\rJ");
    EXPECT_EQ(screen_text(16, 3, 5), "Jello");
    EXPECT_EQ(result.cursor_col, 1);
}

TEST_F(SimTest, LineFeedOnTheLastRowScrolls)
{
    draw_window(result);
    set_active_window(&result);
    // The interior has six rows, screen rows 16 to 21. Five line feeds bring the cursor to the
    // last one without scrolling.
    for (int i = 0; i < 5; ++i) print_in_window("line %d\n", i);
    EXPECT_EQ(result.cursor_row, 5);  // last interior row
    EXPECT_EQ(screen_text(16, 3, 6), "line 0");
    // This text is written on screen row 21 and its line feed moves it up to row 20, leaving row
    // 21 blank. The frame and title must not move along.
    print_in_window("line 5\n");
    EXPECT_EQ(result.cursor_row, 5);
    EXPECT_EQ(result.cursor_col, 0);
    EXPECT_EQ(screen_text(16, 3, 6), "line 1");
    EXPECT_EQ(screen_text(20, 3, 6), "line 5");
    EXPECT_EQ(screen_text(21, 3, 6), "      ");
    EXPECT_EQ(screen_text(15, 4, 8), " Result ");
    EXPECT_EQ(cell_char(21, 2), 0xB3);
    EXPECT_EQ(cell_char(22, 2), 0xC0);
}

TEST_F(SimTest, OneRowWindowScrollsByBlankingItsRow)
{
    draw_window(cache_fill_window);
    set_active_window(&cache_fill_window);
    print_in_window("busy\n");
    // Row 0 is both the first and the last interior row, so the line feed scrolls at once and the
    // text is gone.
    EXPECT_EQ(cache_fill_window.cursor_row, 0);
    EXPECT_EQ(screen_text(9, 46, 4), "    ");
    EXPECT_EQ(cell_attr(9, 46), 0x2F);
    EXPECT_EQ(cell_char(8, 47), 0xC4);  // the title continues the frame line
    EXPECT_EQ(screen_text(8, 48, 23), " Overflowing the cache ");
}

TEST_F(SimTest, PrintStringWritesAtTheLocationWithoutMovingIt)
{
    set_color(14, 1);
    set_location(4, 70);
    // Ten columns remain from column 70, so the last two digits are cut. The percent sign inside
    // the argument must be printed as it is, not read as a format.
    print_string("%s|%d", "a%b", 12345678);
    EXPECT_EQ(screen_text(4, 70, 10), "a%b|123456");
    EXPECT_EQ(Col, 70);
    EXPECT_EQ(cell_char(5, 0), 0u);  // no wrap onto the next row
}

TEST_F(SimTest, ClearWindowBlanksTheInteriorAndHomesTheCursor)
{
    draw_window(progress);
    set_active_window(&progress);
    // The line feed takes the cursor off row 0, so the checks on the home position below mean
    // something.
    print_in_window("text\nmore");
    clear_window();
    EXPECT_EQ(screen_text(3, 3, 4), "    ");
    EXPECT_EQ(progress.cursor_row, 0);
    EXPECT_EQ(progress.cursor_col, 0);
}
