// Line editor, yes/no questions, timed waits, the Escape test and comment lines.
#include "tests/sim_fixture.h"

#include "data/window_records.h"
#include "input/keyboard.h"
#include "message/output.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "savescr/savescr.h"
#include "windows/windows.h"

#include <cstdio>
#include <string>

namespace {
// The sign of scan selects the simulator call in edit(): an extended key leaves code at 0, and a
// plain key carries -1 as its scan.
struct Key { int code; int scan; };  // scan >= 0: an extended key
constexpr Key LEFT{0, SCAN_LEFT}, RIGHT{0, SCAN_RIGHT}, DEL{0, SCAN_DELETE}, UP{0, SCAN_UP};
constexpr Key BS{KEY_CODE_BACKSPACE, -1}, ENTER{KEY_CODE_ENTER, -1}, ESC{KEY_CODE_ESCAPE, -1};
// The cast keeps characters above 0x7F positive where char is signed; otherwise they would widen
// to negative key codes.
Key ch(char c) { return {static_cast<unsigned char>(c), -1}; }

// Runs the editor on keys that are all queued beforehand, so a list must finish with a key that
// ends the input, ENTER or ESC. The buffer starts uninitialised and relies on input_string to
// terminate it.
std::string edit(std::initializer_list<Key> keys)
{
    for (const Key& k : keys) {
        if (k.scan >= 0) sim_type_extended(k.scan);
        else sim_type_key(k.code);
    }
    char text[80];
    input_string(" Prompt ", text);
    return text;
}
}  // namespace

TEST_F(SimTest, LineEditorKeyTable)
{
    // Each key list refers to an array that lives as long as the cases table built in place. A
    // Case copied somewhere longer-lived would refer to a dead array.
    struct Case { std::initializer_list<Key> keys; const char* text; };
    // Typed characters are inserted at the cursor: after abc and two LEFTs the cursor stands
    // behind a, so X gives aXbc. Keys with nothing to act on, such as BS on an empty line or DEL
    // and RIGHT at the end, change nothing. A tab is kept as text, a line feed is dropped.
    const Case cases[] = {
        {{ch('a'), ch('b'), ch('c'), LEFT, LEFT, ch('X'), ENTER}, "aXbc"},
        {{BS, ch('a'), ENTER}, "a"},
        {{ch('a'), ch('b'), DEL, ENTER}, "ab"},
        {{ch('a'), ch('b'), LEFT, LEFT, DEL, ENTER}, "b"},
        {{ch(' '), ch(' '), BS, ENTER}, " "},
        {{ch('a'), RIGHT, ch('b'), ENTER}, "ab"},
        {{ch('a'), ch('\t'), ch('b'), ENTER}, "a\tb"},
        {{ch('a'), ch('\n'), ch('b'), ENTER}, "ab"},
        {{ch('a'), UP, ch('b'), ENTER}, "ab"},
        {{LEFT, ch('z'), ENTER}, "z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edit(c.keys), c.text);
        EXPECT_EQ(Escape_Test, 0);
    }
}

TEST_F(SimTest, LineEditorCursorFollowsTheText)
{
    sim_type_text("abc");
    sim_type_extended(SCAN_LEFT);
    sim_type_extended(SCAN_LEFT);
    sim_type_key('X');
    sim_type_key(KEY_CODE_ENTER);
    int column = -1;
    // The callback overwrites column at each wait, so the value of the last wait remains. The text
    // starts at column 11; the cursor goes from 3 back to 1, and inserting X moves it to 2.
    sim_on_key_wait([&] { column = console_cursor_column(); });
    char text[80];
    input_string(" Prompt ", text);
    // The last wait, for Enter, had the cursor right after X.
    EXPECT_EQ(column, 11 + 2);
    EXPECT_EQ(hidden, 1);
}

TEST_F(SimTest, LineEditorBoxAndRestore)
{
    // Fills the screen with a known pattern, character 0xB0 with attribute 0x1F, so that the last
    // check can tell a restored cell from one the box has overwritten.
    for (int i = 0; i < SCREEN_CELLS; ++i) cell_memory(COLOUR_SEGMENT)[i] = 0x1FB0;
    sim_type_key('q');
    sim_type_key(KEY_CODE_ESCAPE);
    std::string field;
    unsigned corner = 0, right_corner = 0, prompt_attr = 0, shadow = 0;
    // The box exists only while the editor runs, so its cells must be sampled during a wait. The
    // last sample is taken before Escape is read, when q already stands in the field.
    sim_on_key_wait([&] {
        field = screen_text(13, 11, 2);
        corner = cell_char(12, 9);
        right_corner = cell_char(12, 68);
        prompt_attr = cell_attr(12, 11);
        shadow = cell_attr(15, 40);
    });
    char text[80];
    input_string(" Name ", text);
    EXPECT_EQ(field, "q ");
    // 0xDA and 0xBF are the upper corners of a single-line frame in code page 437.
    EXPECT_EQ(corner, 0xDAu);
    EXPECT_EQ(right_corner, 0xBFu);
    EXPECT_EQ(prompt_attr, 0x3Fu);
    EXPECT_EQ(shadow, 0x07u);
    EXPECT_EQ(std::string(text), "q");
    // Escape also ends the line with its text kept; this flag is what sets it apart from Enter,
    // which leaves 0.
    EXPECT_EQ(Escape_Test, 1);
    EXPECT_EQ(cell_memory(COLOUR_SEGMENT)[12 * 80 + 9], 0x1FB0);  // screen restored
}

TEST_F(SimTest, LongLinesStopAt79Characters)
{
    // The 80-byte buffer holds 79 characters and the terminator. Of 90 typed characters 11 find no
    // room, and each of them sounds the bell once.
    std::string typed(90, 'k');
    sim_type_text(typed.c_str());
    sim_type_key(KEY_CODE_ENTER);
    char text[80];
    input_string(" Prompt ", text);
    EXPECT_EQ(std::string(text), std::string(79, 'k'));
    EXPECT_EQ(sim_console_output(), std::string(11, '\a'));
}

TEST_F(SimTest, YesNoWithAnswerTypedAhead)
{
    // Neither x nor a is an answer: get_yn passes over them and takes the next key. No key may
    // remain, or it would answer a later question.
    sim_press('x');
    sim_press('y');
    EXPECT_EQ(get_yn("Continue with the next test suite? "), 1);
    sim_type_key('a');
    sim_type_key('n');
    EXPECT_EQ(get_yn("Again? "), 0);
    EXPECT_EQ(sim_keys_left(), 0);
}

TEST_F(SimTest, WaitDelayWithoutAKeyTakesItsTimeIdly)
{
    double before = sim_time();
    EXPECT_EQ(wait_delay(5), 0);
    EXPECT_NEAR(sim_time() - before, 5.0, 0.1);
    // Nearly all of it slept, not spun.
    EXPECT_GT(sim_idle_seconds(), 4.8);
}

TEST_F(SimTest, WaitDelayEndsAtAKey)
{
    sim_type_key_at(1.0, 'k');
    EXPECT_EQ(wait_delay(5), 'k');
    EXPECT_LT(sim_time(), 1.1);
    // The time given is absolute on the simulated clock, hence the added sim_time(). An extended
    // key returns 0, the same value as a timeout; its scan code must be consumed too, or the next
    // reader would take it for a key.
    sim_type_extended_at(sim_time() + 0.5, SCAN_LEFT);
    EXPECT_EQ(wait_delay(5), 0);
    EXPECT_FALSE(console_key_pending());
}

TEST_F(SimTest, EscapeTest)
{
    EXPECT_EQ(escape_key_is_pressed(), 0);
    // Keys ahead of Escape are discarded and those behind it stay queued, so c can still be read.
    // The int{} forms give the braced list a single element type, which the loop needs.
    for (int c : {int{'a'}, int{'b'}, KEY_CODE_ESCAPE, int{'c'}}) sim_press(c);
    EXPECT_EQ(escape_key_is_pressed(), 1);
    ASSERT_TRUE(console_key_pending());
    EXPECT_EQ(console_read_key(), 'c');

    // Without an Escape in the queue the test drains it completely: pending type-ahead is lost.
    sim_press('a');
    sim_press('b');
    EXPECT_EQ(escape_key_is_pressed(), 0);
    EXPECT_FALSE(console_key_pending());

    // An arrow's scan code is read with its key, not taken as a key of its own.
    sim_press_extended(SCAN_LEFT);
    sim_press(KEY_CODE_ESCAPE);
    EXPECT_EQ(escape_key_is_pressed(), 1);
}

TEST_F(SimTest, CommentLinesGoToTheLogAndTheResultWindow)
{
    draw_window(result);
    std::FILE* log = std::tmpfile();
    logfp = log;
    do_log = 1;
    sim_type_text("first line\r");
    sim_type_text("second\r");
    // A line of nothing but blanks ends the input, so no further key is needed. Its spaces do not
    // reach the log.
    sim_type_text("   \r");
    input_comment_lines();
    std::fflush(log);
    // Switching a stream from writing to reading requires a reposition in between; rewind does
    // that and goes back to the start.
    std::rewind(log);
    char content[200] = {};
    std::size_t n = std::fread(content, 1, sizeof content - 1, log);
    // The block opens with a newline, has one line for each comment and closes with an empty line.
    EXPECT_EQ(std::string(content, n), "\nfirst line\nsecond\n\n");
    EXPECT_EQ(active_window, &result);
    EXPECT_EQ(screen_text(16, 3, 10), "first line");
    EXPECT_EQ(screen_text(17, 3, 6), "second");
    std::fclose(log);
    // logfp is global and would otherwise go on pointing at the closed file.
    logfp = nullptr;
}

TEST_F(SimTest, NoCommentLinesWithoutALog)
{
    input_comment_lines();  // would throw if it waited for a key
    EXPECT_EQ(active_window, nullptr);
}

TEST_F(SimTest, EscapeOnANonBlankCommentKeepsTheLine)
{
    std::FILE* log = std::tmpfile();
    logfp = log;
    do_log = 1;
    draw_window(result);
    sim_type_text("kept");
    // The first Escape closes a line that has text, which is still logged. The second is for the
    // empty line that follows.
    sim_type_key(KEY_CODE_ESCAPE);
    sim_type_key(KEY_CODE_ESCAPE);
    input_comment_lines();
    EXPECT_EQ(Escape_Test, 1);
    std::rewind(log);
    char content[64] = {};
    std::size_t n = std::fread(content, 1, sizeof content - 1, log);
    EXPECT_EQ(std::string(content, n), "\nkept\n\n");
    std::fclose(log);
    logfp = nullptr;
}
