// Cells, colours, frames, shadows, desktop, screen save and cursor.
#include "tests/sim_fixture.h"

#include "basicui/basicui.h"
#include "platform/video.h"
#include "savescr/savescr.h"

// The tests draw through the screen routines and read the cells back, comparing character code and
// attribute byte separately. An attribute holds the background in its high four bits and the
// foreground in its low four, so 15 on 1 is 0x1F, and the later tests rely on that packing. Cells
// are addressed row first, then column. Row, Col and Attribute carry state between calls and
// Screen_Address picks the memory, so the tests check or set them too.
TEST(Colours, AttributeHelpers)
{
    EXPECT_EQ(attribute_of(15, 1), 0x1F);
    EXPECT_EQ(attribute_of(0, 3), 0x30);
    EXPECT_EQ(attribute_of(15, 15), 0xFF);
    EXPECT_EQ(foreground_of(0x8E), 0x0E);
    EXPECT_EQ(background_of(0x8E), 0x08);
    EXPECT_EQ(foreground_color(0x1F), 15);
}

TEST_F(SimTest, DarkenCharDimsOnBlack)
{
    struct Case { uint8_t before, after; };
    // A foreground above 7 loses its bright bit and one of 0 becomes 7, while the background goes
    // to 0 except for its top bit: 0x8E gives 0x86 and 0x4A gives 0x02.
    const Case cases[] = {{0x1F, 0x07}, {0x70, 0x07}, {0x08, 0x00}, {0x8E, 0x86}, {0x4A, 0x02}};
    for (const Case& c : cases) {
        set_absolute_cell(5, 6, 'Q', c.before);
        // darken_char takes the column first, the reverse of set_absolute_cell, so 6, 5 names the
        // cell at row 5, column 6.
        darken_char(6, 5);
        EXPECT_EQ(cell_attr(5, 6), c.after) << std::hex << int(c.before);
        EXPECT_EQ(cell_char(5, 6), 'Q');
    }
}

TEST_F(SimTest, WriteCWrapsFromTheLastCellToTheFirst)
{
    set_color(14, 1);
    set_location(24, 79);
    WriteC('z');
    EXPECT_EQ(cell_char(24, 79), 'z');
    EXPECT_EQ(cell_attr(24, 79), 0x1E);
    EXPECT_EQ(Row, 0);
    EXPECT_EQ(Col, 0);
    set_location(3, 79);
    WriteC('y');
    EXPECT_EQ(Row, 4);
    EXPECT_EQ(Col, 0);
}

TEST_F(SimTest, PrintcharWithNoCountWritesNothing)
{
    set_location(2, 2);
    printchar('x', 0);
    printchar('x', -3);
    EXPECT_EQ(cell_char(2, 2), 0u);
    EXPECT_EQ(Col, 2);
    printchar('x', 3);
    EXPECT_EQ(screen_text(2, 2, 3), "xxx");
    EXPECT_EQ(Col, 5);
}

TEST_F(SimTest, BoxStylesUseTheirFrameCharacters)
{
    for (int style = 0; style < 4; ++style) {
        box(2, 10, 6, 20, 15, 1, style);
        const uint8_t* f = line_drawing_character[style];
        EXPECT_EQ(cell_char(2, 10), f[6]) << style;   // top-left
        EXPECT_EQ(cell_char(2, 15), f[0]) << style;   // top edge
        EXPECT_EQ(cell_char(2, 20), f[4]) << style;   // top-right
        EXPECT_EQ(cell_char(6, 10), f[7]) << style;   // bottom-left
        EXPECT_EQ(cell_char(6, 15), f[1]) << style;   // bottom edge
        EXPECT_EQ(cell_char(6, 20), f[5]) << style;   // bottom-right
        EXPECT_EQ(cell_char(4, 10), f[2]) << style;   // left edge
        EXPECT_EQ(cell_char(4, 20), f[3]) << style;   // right edge
        EXPECT_EQ(cell_attr(4, 20), 0x1F);
    }
    // The loop compares with the table itself and would pass with a wrong entry in it, so two
    // corners of style 3 are pinned by value.
    EXPECT_EQ(line_drawing_character[3][4], 0xB7);
    EXPECT_EQ(line_drawing_character[3][7], 0xD4);
    EXPECT_EQ(Attribute, 0x1F);
}

TEST_F(SimTest, BoxWithAdjacentSidesHasOnlyCorners)
{
    set_absolute_cell(3, 32, 'k', 0x07);
    // Columns 30 and 31 leave no column between the corners, so a horizontal edge drawn with a
    // wrong count would spill onto the 'k' at column 32.
    box(3, 30, 5, 31, 15, 0, 0);
    EXPECT_EQ(cell_char(3, 30), 0xDA);
    EXPECT_EQ(cell_char(3, 31), 0xBF);
    EXPECT_EQ(cell_char(5, 30), 0xC0);
    EXPECT_EQ(cell_char(5, 31), 0xD9);
    EXPECT_EQ(cell_char(4, 30), 0xB3);
    EXPECT_EQ(cell_char(3, 32), 'k');
}

TEST_F(SimTest, DesktopWithBannerAndWithout)
{
    standard_desktop("Banner");
    EXPECT_EQ(cell_char(0, 0), ' ');
    EXPECT_EQ(cell_attr(0, 0), 0x30);
    EXPECT_EQ(screen_text(0, 36, 6), "Banner");
    EXPECT_EQ(cell_char(1, 0), 0xB0);
    EXPECT_EQ(cell_attr(24, 79), 0x1F);

    monochrome_desktop("");
    EXPECT_EQ(cell_char(0, 0), 0xB0);
    EXPECT_EQ(cell_attr(0, 40), 0x7F);
}

TEST_F(SimTest, CenteredRowcolAndClearToEnd)
{
    centered_rowcol(7, 39, "abcd", 1, 2);
    // The text starts at the centre column less half its length: 39 - 4 / 2 = 37.
    EXPECT_EQ(screen_text(7, 37, 4), "abcd");
    EXPECT_EQ(cell_attr(7, 37), 0x21);
    clear_to_end(7, 38, 0, 7);
    EXPECT_EQ(screen_text(7, 37, 3), "a  ");
    EXPECT_EQ(cell_attr(7, 79), 0x70);
}

TEST_F(SimTest, MonochromeWritesGoToTheMonochromeSegment)
{
    Screen_Address = MONOCHROME_SEGMENT;
    set_absolute_cell(1, 1, 'm', 0x70);
    save_screen();
    EXPECT_EQ(cell_memory(MONOCHROME_SEGMENT)[81] & 0xFF, 'm');
    EXPECT_EQ(cell_memory(COLOUR_SEGMENT)[81], 0);
    set_absolute_cell(1, 1, 'x', 0x70);
    restore_screen();
    EXPECT_EQ(cell_char(1, 1), 'm');
}

TEST_F(SimTest, SaveAndRestoreTheWholeScreen)
{
    fill_screen('a', 1, 2);
    save_screen();
    fill_screen('b', 3, 4);
    restore_screen();
    EXPECT_EQ(cell_char(0, 0), 'a');
    EXPECT_EQ(cell_char(24, 79), 'a');
    EXPECT_EQ(cell_attr(12, 40), 0x21);
}

TEST_F(SimTest, CursorHideAndShowAreIdempotent)
{
    DisplayInputCursor();
    EXPECT_EQ(get_cursor_shape(), DEFAULT_CURSOR_SHAPE);
    HideInputCursor();
    EXPECT_EQ(get_cursor_shape(), HIDDEN_CURSOR_SHAPE);
    HideInputCursor();
    // Had the second hide saved the shape again, it would have stored the hidden one, and the next
    // show would leave the cursor invisible.
    EXPECT_EQ(original_cursor_shape, DEFAULT_CURSOR_SHAPE);
    DisplayInputCursor();
    EXPECT_EQ(get_cursor_shape(), DEFAULT_CURSOR_SHAPE);
    EXPECT_EQ(hidden, 0);
}

TEST_F(SimTest, CoordinatesOffTheScreenAreDropped)
{
    fill_screen('.', 7, 0);
    set_absolute_cell(25, 0, 'X', 0x07);
    set_absolute_cell(0, -1, 'X', 0x07);
    // Row -1, column 80 works out to index -80 + 80 = 0, a valid cell, so row and column must be
    // checked separately; checking the index alone would overwrite the top left character.
    set_absolute_cell(-1, 80, 'X', 0x07);
    for (int i = 0; i < SCREEN_CELLS; ++i) ASSERT_EQ(cell_memory(COLOUR_SEGMENT)[i] & 0xFF, '.');
}
