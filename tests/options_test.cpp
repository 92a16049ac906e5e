// Command-line parse, probes and the monochrome scheme.
#include "tests/sim_fixture.h"

#include "basicui/basicui.h"
#include "bench/run.h"
#include "data/window_records.h"
#include "input/option_table.h"
#include "input/options.h"
#include "platform/video.h"
#include "windows/windows.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {
// A mutable argument vector, as the program entry receives it.
struct Args {
    // Owns the characters that argv points into, so it must not change or move once the pointers
    // are taken.
    std::vector<std::string> store;
    std::vector<char*> argv;
    // The program name goes in before any pointer is taken: the insertion shifts the strings, and
    // a short string may keep its characters inside the object itself, so earlier pointers would
    // go stale. The closing null follows the C convention for argv.
    explicit Args(std::vector<std::string> args) : store(std::move(args))
    {
        store.insert(store.begin(), "quorvane");
        for (std::string& s : store) argv.push_back(s.data());
        argv.push_back(nullptr);
    }
    // Counts the strings, not the pointers, so the closing null is left out: Args({"-S64"}) has
    // argc 2 and three entries in argv.
    int argc() const { return static_cast<int>(store.size()); }
};

// What one parse gave back, copied out of the caller's buffers. error_line stays empty unless the
// run waited for a key.
struct Parsed {
    int ok;
    int16_t size, minutes, forced;
    std::string drive, log, tc, results, error_line;
};

class OptionsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        draw_window(progress);
        set_active_window(&progress);
    }
    // Runs parse_arguments once on a fresh vector and a cleared Progress window, and checks that a
    // rejection shows itself while an accepted line stays silent. The one queued key tells them
    // apart: still there after success, used up after a rejection.
    Parsed parse(std::vector<std::string> args)
    {
        Args a(std::move(args));
        set_active_window(&progress);
        clear_window();
        sim_clear_keys();
        // A rejection waits for a key on the error box.
        sim_type_key('x');
        Parsed p{};
        // Only the first wait is recorded, so a later one cannot overwrite the message.
        bool seen = false;
        sim_on_key_wait([&] {
            if (seen) return;
            seen = true;
            // Reads 40 columns from inside the window's frame, which is why the expected text for
            // a 20-digit number ends in "too lar": 9 characters of " Error : ", 20 digits and 11
            // more.
            p.error_line = screen_text(progress.top + 1, progress.left + 1, 40);
            // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the whole
            // line is erased.
            p.error_line.erase(p.error_line.find_last_not_of(' ') + 1);
        });
        // Room for 79 characters and the terminator, the limit that OverlongValueIsRefusedNotCut
        // tests from both sides.
        char drive[80], log[80], tc[80], results[80];
        p.ok = parse_arguments(a.argc(), a.argv.data(), &p.size, &p.minutes, drive, log, tc, results, &p.forced);
        p.drive = drive, p.log = log, p.tc = tc, p.results = results;
        // The callback holds references to p and seen, which end with this call, so it must be
        // taken off before returning.
        sim_on_key_wait(nullptr);
        if (p.ok) {
            EXPECT_EQ(sim_keys_left(), 1);  // nothing was shown
        } else {
            EXPECT_EQ(sim_keys_left(), 0);
            EXPECT_NE(sim_console_output().find('\a'), std::string::npos);
        }
        return p;
    }
};
}  // namespace

TEST_F(OptionsTest, CommandLines)
{
    struct Case {
        std::vector<std::string> args;
        int ok;
        int16_t size, minutes, forced;
        const char* error;  // first line of the Progress window after a rejection
    };
    // A value must be joined to its letter: in "-S", "64" the bare -S gets by, as is_integer
    // accepts an empty string, and the complaint is about 64. Errors show the option with a dash
    // and a capital, even for /zfoo. A repeated option keeps its last value, and 32767 is the
    // largest an int16_t holds.
    const Case cases[] = {
        {{}, 1, 0, 0, 0, ""},
        {{"-s64"}, 1, 64, 0, 0, ""},
        {{"/S64"}, 1, 64, 0, 0, ""},
        {{"-S64", "-T30", "-F8"}, 1, 64, 30, 8, ""},
        {{"-S", "64"}, 0, 0, 0, 0, " Error : Invalid argument type 64"},
        {{"-S12a"}, 0, 0, 0, 0, " Error : 12a is not an integer"},
        {{"-S-5"}, 0, 0, 0, 0, " Error : -5 is not an integer"},
        {{"-Zfoo"}, 0, 0, 0, 0, " Error : Unknown argument -Zfoo"},
        {{"/zfoo"}, 0, 0, 0, 0, " Error : Unknown argument -Zfoo"},
        {{"-"}, 0, 0, 0, 0, " Error : Invalid argument type -"},
        {{"/"}, 0, 0, 0, 0, " Error : Invalid argument type /"},
        {{"plain"}, 0, 0, 0, 0, " Error : Invalid argument type plain"},
        {{"-S2000"}, 1, 2000, 0, 0, ""},
        {{"-S32767"}, 1, 32767, 0, 0, ""},
        {{"-S32768"}, 0, 0, 0, 0, " Error : 32768 is too large"},
        {{"-T99999999999999999999"}, 0, 0, 0, 0, " Error : 99999999999999999999 is too lar"},
        {{"-S0", "-T0"}, 1, 0, 0, 0, ""},
        {{"-S10", "-S20"}, 1, 20, 0, 0, ""},
        {{"-H", "-C", "-M", "-?"}, 1, 0, 0, 0, ""},
        {{"-S8", "-Q", "-S9"}, 0, 8, 0, 0, " Error : Unknown argument -Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
        Parsed p = parse(c.args);
        EXPECT_EQ(p.ok, c.ok);
        EXPECT_EQ(p.error_line, c.error);
        // The numbers count only for an accepted line, so the 8 in the last row is not compared.
        if (c.ok) {
            EXPECT_EQ(p.size, c.size);
            EXPECT_EQ(p.minutes, c.minutes);
            EXPECT_EQ(p.forced, c.forced);
        }
    }
}

TEST_F(OptionsTest, TextValuesKeepTheirCase)
{
    Parsed p = parse({"-dc", "-Lc:\\Log.txt", "-UUser.Txt", "/rRun1"});
    EXPECT_EQ(p.ok, 1);
    EXPECT_EQ(p.drive, "c");
    EXPECT_EQ(p.log, "c:\\Log.txt");
    EXPECT_EQ(p.tc, "User.Txt");
    EXPECT_EQ(p.results, "Run1");
}

TEST_F(OptionsTest, OverlongValueIsRefusedNotCut)
{
    Parsed p = parse({"-L" + std::string(80, 'n')});
    EXPECT_EQ(p.ok, 0);
    // Just the fixed 24 characters are compared, as the rest of the row depends on the value.
    EXPECT_EQ(p.error_line.substr(0, 24), " Error : Value too long ");
    Parsed q = parse({"-L" + std::string(79, 'n')});
    EXPECT_EQ(q.ok, 1);
    EXPECT_EQ(q.log.size(), 79u);
}

TEST_F(OptionsTest, VerifyOptionIgnoresItsValue)
{
    Parsed p = parse({"-VM"});
    EXPECT_EQ(p.ok, 1);
    EXPECT_EQ(Verify_Mode, 1);
    // The M here is the value of -V, so the monochrome probe must go by an argument's first letter
    // alone.
    Args a({"-VM"});
    EXPECT_EQ(monochrome_parameter_exist(a.argc(), a.argv.data()), 0);
}

TEST(OptionProbes, LookAtCopiesOnly)
{
    Args a({"-S64", "/m", "-?", "-c"});
    EXPECT_EQ(monochrome_parameter_exist(a.argc(), a.argv.data()), 1);
    EXPECT_EQ(help_parameter_exist(a.argc(), a.argv.data()), 1);
    EXPECT_EQ(comment_parameter_exist(a.argc(), a.argv.data()), 1);
    // valid_argument strips the prefix and letter in place, so a probe that used it on the vector
    // itself would leave "64" here.
    EXPECT_STREQ(a.argv[1], "-S64");
    EXPECT_STREQ(a.argv[2], "/m");
    Args b({"-S64", "C"});
    EXPECT_EQ(comment_parameter_exist(b.argc(), b.argv.data()), 0);
    Args c({});
    EXPECT_EQ(help_parameter_exist(c.argc(), c.argv.data()), 0);
}

TEST(ValidArgument, StripsPrefixAndLetter)
{
    // An array rather than a pointer to a literal, because valid_argument rewrites the text in
    // place.
    char arg[] = "/lLog.Txt";
    char letter = 0;
    EXPECT_EQ(valid_argument(arg, &letter), 1);
    EXPECT_EQ(letter, 'L');
    EXPECT_STREQ(arg, "Log.Txt");
    char bare[] = "-";
    EXPECT_EQ(valid_argument(bare, &letter), 0);
    EXPECT_STREQ(bare, "-");
}

TEST(IsInteger, DigitsOnly)
{
    // An empty string passes because it holds no character that is not a digit.
    EXPECT_EQ(is_integer(""), 1);
    EXPECT_EQ(is_integer("0123"), 1);
    EXPECT_EQ(is_integer("+1"), 0);
    EXPECT_EQ(is_integer(" 1"), 0);
    EXPECT_EQ(is_integer("1.0"), 0);
}

TEST_F(SimTest, MonochromeSchemeChangesEveryColour)
{
    setup_monochrome_screen();
    EXPECT_EQ(Screen_Address, MONOCHROME_SEGMENT);
    EXPECT_EQ(monochrome_display, 1);
    for (const Window* w : {&progress, &result, &summary, &help_window, &hello_window}) {
        EXPECT_EQ(w->fg, 15);
        EXPECT_EQ(w->bg, 7);
    }
    EXPECT_EQ(cache_fill_window.bg, 0);
    EXPECT_EQ(default_warning_bg, 0);
    EXPECT_EQ(left_bar_color, 0);
    EXPECT_EQ(right_bar_color, 15);
    EXPECT_EQ(second_bar_bg, 0);
}

TEST(OptionTable, HelpTextIsAsBeforeAndFitsEightyColumns)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(run_program({"--help"}), 0);
    std::string help = testing::internal::GetCapturedStdout();
    EXPECT_EQ(help, read_text_file(std::string(QUORVANE_SOURCE_DIR) + "/tests/golden/help.txt"));
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(OptionTable, LongOptionsTakeTheirValueAfterAnEqualsSignOrAsTheNextArgument)
{
    struct Case {
        std::vector<const char*> arguments;
        LongOption id;         // NONE: no long option
        const char* value;     // null: none
        bool missing;
        int next;              // where the next argument to look at is
    };
    const Case cases[] = {
        {{"--json=r.json", "x"}, LongOption::JSON, "r.json", false, 1},
        {{"--json", "r.json", "x"}, LongOption::JSON, "r.json", false, 2},
        {{"--json", "-"}, LongOption::JSON, "-", false, 2},
        {{"--json"}, LongOption::JSON, nullptr, true, 1},
        {{"--json="}, LongOption::JSON, "", true, 1},
        {{"--json", ""}, LongOption::JSON, "", true, 2},
        {{"--width", "100"}, LongOption::WIDTH, "100", false, 2},
        {{"--svg=a.svg", "b"}, LongOption::SVG, "a.svg", false, 1},
        {{"--batch", "r.json"}, LongOption::BATCH, nullptr, false, 1},
        {{"--batch=1"}, LongOption::NONE, nullptr, false, 1},
        {{"-Lr.json", "x"}, LongOption::NONE, nullptr, false, 1},
    };
    for (const Case& c : cases) {
        // Holds neither a program name nor a closing null, so take_long_option must stop by the
        // count: "--json" alone has to report its value missing without reading on.
        std::vector<char*> argv;
        for (const char* a : c.arguments) argv.push_back(const_cast<char*>(a));
        // Left on the last argument used: it stays 0 for "--json=r.json" and becomes 1 for
        // "--json", "r.json", hence the at + 1 below.
        int at = 0;
        TakenOption taken = take_long_option(static_cast<int>(argv.size()), argv.data(), &at);
        std::string name = c.arguments[0];
        EXPECT_EQ(taken.option ? taken.option->long_id : LongOption::NONE, c.id) << name;
        if (c.value) EXPECT_STREQ(taken.value, c.value) << name;
        else EXPECT_EQ(taken.value, nullptr) << name;
        EXPECT_EQ(taken.value_missing, c.missing) << name;
        EXPECT_EQ(at + 1, c.next) << name;
    }
}

TEST(OptionTable, LongOptionsTakeAValueExactlyWhenTheyHaveOne)
{
    struct Case {
        const char* argument;
        bool known;
        const char* value;
    };
    const Case cases[] = {{"--batch", true, nullptr},  {"--batch=1", false, nullptr}, {"--json=r.json", true, "r.json"},
                          {"--json", true, nullptr},   {"--json=", true, ""},         {"--jsonx=r", false, nullptr},
                          {"--help", true, nullptr},   {"--he", false, nullptr},      {"-V", false, nullptr},
                          {"--compare", true, nullptr}};
    for (const Case& c : cases) {
        // A marker that shows long_option sets the value to null itself, even when it knows no
        // such option.
        const char* value = "untouched";
        const OptionSpec* o = long_option(c.argument, &value);
        EXPECT_EQ(o != nullptr, c.known) << c.argument;
        if (c.value) EXPECT_STREQ(value, c.value) << c.argument;
        else EXPECT_EQ(value, nullptr) << c.argument;
    }
}

TEST(OptionTable, TheManPageDescribesEveryOptionTheHelpLists)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(run_program({"--help"}), 0);
    std::string help = testing::internal::GetCapturedStdout();
    std::string man = read_text_file(std::string(QUORVANE_SOURCE_DIR) + "/docs/quorvane.1");
    std::size_t from = man.find(".SH OPTIONS"), to = man.find(".SH", from + 1);
    // Must come before the substr, which throws when its start is npos. A missing later section
    // needs no check, as the cut then runs to the end of the page.
    ASSERT_NE(from, std::string::npos);
    std::string options = man.substr(from, to - from);
    // Each option's own line in the help: "  -Dx ...", "    --width=N ...".
    std::istringstream lines(help.substr(help.find("\n\n") + 2));
    int listed = 0;
    // Stops at the first blank line, so only the first block after the help's opening is read.
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] != '-') continue;
        // Cuts at the first space, equals sign or comma: "--width=N" becomes "--width", and "-Dx"
        // stays whole until the next step.
        std::string option = line.substr(start, line.find_first_of(" =,", start) - start);
        // The letter alone: "-Dx" is -D with its value.
        if (option[1] != '-') option = option.substr(0, 2);
        std::string in_man;
        // The man page's source writes each dash as a backslash and a dash, so "--width" is looked
        // up as "\-\-width".
        for (char c : option) in_man += c == '-' ? "\\-" : std::string(1, c);
        EXPECT_NE(options.find(in_man), std::string::npos) << option << " is not in the man page's OPTIONS";
        ++listed;
    }
    // Without this, a help layout the loop no longer recognises would pass with nothing compared.
    EXPECT_GT(listed, 0);
}
