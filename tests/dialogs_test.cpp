// Numbered messages, their dialogs, and the question box.
#include "tests/sim_fixture.h"

#include "basicui/basicui.h"
#include "data/window_records.h"
#include "input/keyboard.h"
#include "input/options.h"
#include "message/dialogs.h"
#include "message/output.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "windows/windows.h"

#include <string>

namespace {
// Frame columns of the dialog on row 12, seen while it waits for a key.
struct Seen { int left = -1, right = -1; std::string title, text, prompt; unsigned text_attr = 0, frame_attr = 0; };

// Scans row 12 for code page 437 corner characters, single or double line. The left edge keeps the
// first match and the right edge the last; with no box on that row both stay -1.
Seen look_at_dialog()
{
    Seen s;
    for (int c = 0; c < 80; ++c) {
        unsigned ch = cell_char(12, c);
        if (s.left < 0 && (ch == 0xDA || ch == 0xC9)) s.left = c;
        if (ch == 0xBF || ch == 0xBB) s.right = c;
    }
    return s;
}
}  // namespace

TEST_F(SimTest, ErrorDialogGeometryAndBell)
{
    fill_screen(0xB0, 15, 1);
    Seen seen;
    // The box is gone by the time display_message returns, so its cells have to be copied from
    // inside the key wait.
    sim_on_key_wait([&] {
        // This assigns the whole struct, so it must come before the single fields are filled in.
        seen = look_at_dialog();
        seen.title = screen_text(12, 29, 7);
        seen.text = screen_text(13, 29, 21);
        seen.prompt = screen_text(14, 29, 15);
        seen.text_attr = cell_attr(13, 29);
        seen.frame_attr = cell_attr(12, 27);
    });
    sim_type_key('x');
    EXPECT_EQ(display_message(307), 0);
    // The text is centred with (79 - length) / 2 and the frame stands two columns outside it. 21
    // characters start at column 29, giving edges 27 and 51.
    EXPECT_EQ(seen.left, 27);
    EXPECT_EQ(seen.right, 51);
    EXPECT_EQ(seen.title, " Error ");
    EXPECT_EQ(seen.text, "Error in parameter(s)");
    EXPECT_EQ(seen.prompt, " Press Any Key ");
    EXPECT_EQ(seen.text_attr, 0x0Fu);
    EXPECT_EQ(seen.frame_attr, 0x0Fu);
    EXPECT_EQ(sim_console_output(), "\a");
    EXPECT_EQ(cell_char(12, 27), 0xB0u);  // restored
    // Row 15 lies just below the frame; 0x1F is the 15-on-1 fill from the start of the test.
    EXPECT_EQ(cell_attr(15, 30), 0x1Fu);  // no shadow was drawn
}

TEST_F(SimTest, NoteDialogGeometryAndKey)
{
    Seen seen;
    sim_on_key_wait([&] {
        seen = look_at_dialog();
        seen.text = screen_text(13, 23, 32);
        seen.text_attr = cell_attr(13, 23);
    });
    sim_type_key('k');
    EXPECT_EQ(display_message(102), 'k');
    EXPECT_EQ(seen.left, 21);
    EXPECT_EQ(seen.right, 56);
    EXPECT_EQ(seen.text, "User break - all tests cancelled");
    EXPECT_EQ(seen.text_attr, 0x2Fu);
    EXPECT_EQ(sim_console_output(), "");
}

TEST_F(SimTest, ShortNoteStillFitsTitleAndPrompt)
{
    Seen seen;
    sim_on_key_wait([&] {
        seen = look_at_dialog();
        seen.prompt = screen_text(14, 26, 26);
    });
    sim_type_key('k');
    display_message(105);  // 29 characters
    EXPECT_EQ(seen.right - seen.left + 1, 33);
    sim_on_key_wait(nullptr);
    sim_type_key('k');
    sim_on_key_wait([&] { seen = look_at_dialog(); seen.prompt = screen_text(14, 26, 26); });
    display_message(100);  // "Exit Quorvane", shorter than the prompt
    // The prompt sets the width here: 27 columns with its surrounding blanks, plus 4 for frame and
    // padding.
    EXPECT_EQ(seen.right - seen.left + 1, 31);
    EXPECT_EQ(seen.prompt, " Press Any Key To Continue");
}

TEST_F(SimTest, KeysTypedAheadDoNotCloseADialog)
{
    // Keys queued with sim_press count as typed ahead and are dropped; the one from sim_type_key
    // is the answer.
    sim_press('a');
    sim_press(KEY_CODE_ENTER);
    sim_type_key('z');
    EXPECT_EQ(display_message(101), 'z');
    sim_press('q');
    sim_type_key('r');
    EXPECT_EQ(display_message(304), 0);
    EXPECT_EQ(sim_keys_left(), 0);
}

TEST_F(SimTest, ExtendedKeyClosesANoteAndLeavesItsScanCode)
{
    sim_type_extended(SCAN_LEFT);
    // An extended key arrives as a zero followed by its scan code. The note consumes only the
    // zero, so the caller must still read the second half.
    EXPECT_EQ(display_message(101), 0);
    ASSERT_TRUE(console_key_pending());
    EXPECT_EQ(console_read_key(), SCAN_LEFT);
}

TEST_F(SimTest, WarningTakesOnlyYesOrNo)
{
    sim_press('y');  // discarded: typed before the warning
    // Everything before the N is ignored, Enter included, and the capital is accepted. Had the
    // early y survived, the result would be 1.
    sim_type_text("abq\rN");
    EXPECT_EQ(display_message(200), 0);
    sim_type_text("xy");
    EXPECT_EQ(display_message(201), 1);
    EXPECT_EQ(sim_keys_left(), 0);
}

TEST_F(SimTest, FatalStaysOnScreenAndWaitsForNothing)
{
    display_message(401);
    // No key is queued and no hook is needed: the call returns by itself and the box can be read
    // afterwards.
    EXPECT_EQ(screen_text(13, (79 - 13) / 2, 13), "Fatal error 2");
    EXPECT_EQ(cell_attr(13, 33), 0x8Fu);
    EXPECT_EQ(sim_console_output(), "\a");
}

TEST_F(SimTest, CommentGoesToTheActiveWindowAndTheLog)
{
    draw_window(result);
    set_active_window(&result);
    EXPECT_EQ(display_message(3), 0);
    EXPECT_EQ(screen_text(16, 3, 20), "Some of the results ");
    // cursor_row is not a screen row: it is 1 although the text stands on row 16.
    EXPECT_EQ(result.cursor_row, 1);
}

TEST(MessageTypes, HundredsDigitIsTheClass)
{
    struct Case { int number, type; };
    const Case cases[] = {{0, 1}, {5, 1}, {99, 1}, {100, 2}, {199, 2}, {200, 3}, {300, 4}, {399, 4}, {400, 5}, {401, 5}};
    // The class is number / 100 + 1, so 99 gives 1 and 100 gives 2.
    for (const Case& c : cases) EXPECT_EQ(msg_type(c.number), c.type) << c.number;
}

TEST_F(SimTest, QuestionBoxGeometry)
{
    // text_end is the column of the closing parenthesis. get_yn appends the five characters
    // "(Y/N)", so 35 + 5 = 40 start at column 19 and end at 58. With 41 the halving rounds down,
    // so only the right edge moves.
    struct Case { const char* question; int left, right, text_end; };
    // "Continue with the next test suite? (Y/N)" is 40 characters.
    const Case cases[] = {{"Continue with the next test suite? ", 17, 60, 58},
                          {"Continue with the next test suite?  ", 17, 61, 59}};
    for (const Case& c : cases) {
        Seen seen;
        sim_on_key_wait([&] {
            seen = look_at_dialog();
            seen.text_attr = cell_attr(13, 19);
            seen.frame_attr = cell_attr(12, seen.left);
            seen.text = screen_text(13, c.text_end - 4, 5);
        });
        sim_type_key('n');
        EXPECT_EQ(get_yn(c.question), 0);
        EXPECT_EQ(seen.left, c.left);
        EXPECT_EQ(seen.right, c.right);
        EXPECT_EQ(seen.text, "(Y/N)");
        EXPECT_EQ(seen.text_attr, 0x0Fu);
        EXPECT_EQ(seen.frame_attr, 0x4Fu);
    }
}

TEST_F(SimTest, QuestionBoxShowsPercentSignsAndFitsLongTexts)
{
    // The text must not be used as a printf format, or %s would be replaced. Its 42 characters
    // include the trailing blank.
    dialog_string("File 100%s.log already exists. Overwrite? ");
    EXPECT_EQ(screen_text(13, (79 - 42) / 2, 14), "File 100%s.log");
    std::string long_text(90, 'w');
    dialog_string(long_text.c_str());
    // Long text is limited to a frame over columns 0 to 78, which leaves 75 for the text.
    EXPECT_EQ(cell_char(12, 0), 0xDAu);
    EXPECT_EQ(cell_char(12, 78), 0xBFu);
}

TEST_F(SimTest, MonochromeQuestionBox)
{
    setup_monochrome_screen();
    dialog_string("Sure? (Y/N)");
    EXPECT_EQ(cell_attr(12, 39), 0x0Fu);
    // Each cell is a 16-bit word with the attribute in the high byte, at index row * 80 + column.
    // Column 39 is on the top frame, drawn in 0x0F here instead of the colour screen's 0x4F.
    EXPECT_EQ(cell_memory(MONOCHROME_SEGMENT)[12 * 80 + 39] >> 8, 0x0F);
    // The colour buffer has to stay untouched while the monochrome screen is in use.
    EXPECT_EQ(cell_memory(COLOUR_SEGMENT)[12 * 80 + 39], 0);
}
