// The summary charts on the cell memory and the results data file.
#include "tests/sim_fixture.h"

#include "basicui/basicui.h"
#include "common/units.h"
#include "bench/raw_figures.h"
#include "bench/run.h"
#include "data/application_tests.h"
#include "data/window_records.h"
#include "file_io/volume.h"
#include "platform/drives.h"
#include "report/report.h"
#include "report/results_file.h"
#include "screen/summary.h"
#include "windows/percent.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Screen cells of the summary's bars: window row 4 is screen row 8.
constexpr int BAR_TOP_ROW = 8;
// Both ends are included, so a bar of full height counts as 17 - 8 + 1 = 10 rows.
constexpr int BAR_BOTTOM_ROW = 17;

// The column is counted from the window's left edge, and adding 4 turns it into a screen column.
// Only full blocks count, so the underscore that marks a zero figure leaves the result at 0.
int filled_rows(int window_column)
{
    int rows = 0;
    for (int r = BAR_TOP_ROW; r <= BAR_BOTTOM_ROW; ++r) rows += cell_char(r, 4 + window_column) == FULL_BLOCK;
    return rows;
}

// Keeps the trailing blanks of the five cells it reads, which is why the expected ratios are
// written padded, as in "1.00 ".
std::string label_above(int window_column) { return screen_text(BAR_TOP_ROW - 1, 4 + window_column, 5); }

// Scales both figures of every row by one factor, so each pair of bars in the raw chart must show
// that same ratio. It changes a copy; PS2_raw_results must already be filled by load_references.
RawResults raw_like(double factor)
{
    RawResults raw = PS2_raw_results;
    for (RawFigure& f : raw.figure) {
        f.accesses_per_second *= factor;
        f.megabytes_per_second *= factor;
    }
    return raw;
}

// Fixes the reference figures so that expected cell texts can be written out: 1000 / 31.86651 is
// 31.38 accesses per second, which the raw chart shows as 31.
void load_references()
{
    PS2_raw_results = {{{1000 / 31.86651, 0.95338}, {1000 / 23.28171, 0.481059}, {1000 / 36.94337, 0.588152}}};
    const double io[6] = {13.140127, 24.937489, 5.118466, 27.677158, 17.001949, 9.474754};
    for (int k = 0; k < 6; ++k) PS2_application_results[k].io_per_second = io[k];
}

class SummaryTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        load_references();
        // A bare results name is put behind this directory, so RESULTS becomes C:\RESULTS.DAT, the
        // file the tests look up with path("RESULTS.DAT").
        std::snprintf(original_path, sizeof original_path, "C:\\");
        draw_window(summary);
        // The tests call clear_window and the chart functions without naming a window, so the
        // summary has to be the active one before they run.
        set_active_window(&summary);
    }
    std::vector<uint8_t> read_bytes(const std::string& file)
    {
        std::string s = read_text_file(file);
        return std::vector<uint8_t>(s.begin(), s.end());
    }
    // Rebuilds a little-endian double whatever the host's byte order. The eight bytes from the
    // offset on must exist: the last figure starts at 111 and ends exactly at the file's 119
    // bytes, a size the callers assert first.
    double double_at(const std::vector<uint8_t>& b, std::size_t at)
    {
        uint64_t bits = 0;
        // Starts at the highest byte, so each shift moves the earlier ones up: for 10.0, 0x40
        // comes first, then 0x24, giving 0x4024 followed by zeros.
        for (int i = 7; i >= 0; --i) bits = bits << 8 | b[at + static_cast<std::size_t>(i)];
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
};
}  // namespace

TEST_F(SummaryTest, RawChartPairs)
{
    struct Case { double factor; int reference_rows, drive_rows; const char* ratio; };
    // The larger of a pair fills all ten rows and the other its share, cut to whole rows: at
    // factor 3 the reference gets 10 / 3 = 3 rows, at 25 it gets 10 / 25 = 0. The label is drive
    // over reference, with fewer decimals once it reaches 25.0.
    const Case cases[] = {{1.0, 10, 10, "1.00 "}, {3.0, 3, 10, "3.00 "}, {0.1, 10, 1, "0.10 "}, {0.0, 10, 0, "0.00 "},
                          {25.0, 0, 10, "25.0 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        RawResults drive = raw_like(c.factor);
        // Takes away the previous case's bars, which filled_rows would otherwise count where the
        // new bars are shorter.
        clear_window();
        draw_raw_comparison(&PS2_raw_results, &drive);
        for (int pair = 0; pair < 4; ++pair) {
            // Window columns of the four reference bars; each drive bar and its ratio label stand
            // five columns further right.
            int reference_column = std::vector<int>{7, 20, 42, 55}[static_cast<std::size_t>(pair)];
            EXPECT_EQ(filled_rows(reference_column), c.reference_rows) << pair;
            EXPECT_EQ(filled_rows(reference_column + 5), c.drive_rows) << pair;
            EXPECT_EQ(label_above(reference_column + 5), c.ratio) << pair;
        }
        // A drive figure of zero has no full block, but its place is still marked at the foot of
        // the bar. Window column 12 is the first pair's drive bar, 7 + 5.
        if (c.factor == 0.0) {
            EXPECT_EQ(cell_char(BAR_BOTTOM_ROW, 4 + 12), static_cast<unsigned>('_'));
        }
    }
    // Drive bars in red, reference bars in blue, on the window's green.
    EXPECT_EQ(cell_attr(BAR_BOTTOM_ROW, 4 + 7), 0x21u);
    // The high digit of an attribute is the background and the low digit the foreground. The
    // screen is the one left by the last case, factor 25, so the reference cell is checked for its
    // colour although that bar has no filled row.
    EXPECT_EQ(cell_attr(BAR_BOTTOM_ROW, 4 + 12), 0x24u);
    std::string screen = screen_dump();
    EXPECT_NE(screen.find("This drive"), std::string::npos);
    EXPECT_NE(screen.find("IBM PS/2 model 95"), std::string::npos);
    EXPECT_NE(screen.find("Raw performance results"), std::string::npos);
    // Screen column 12 is window column 8, where the first reference figure's four-cell slot
    // begins.
    EXPECT_EQ(screen_text(18, 12, 4), " 31 ");
}

TEST_F(SummaryTest, ApplicationChartLabelsAndBars)
{
    // Makes mix k exactly k + 1 times as fast as the reference, so every group has its own known
    // ratio: 1 for the first, 3 for the third.
    for (int k = 0; k < 6; ++k) application_tests[k].io_per_second = PS2_application_results[k].io_per_second * (k + 1);
    summary.bg = 7;
    draw_application_comparison(PS2_application_results, application_tests);
    EXPECT_EQ(filled_rows(3), 10);
    EXPECT_EQ(filled_rows(8), 10);
    EXPECT_EQ(label_above(8), "1.00 ");
    // Groups are 11 columns apart, with the reference bar at offset 3 and the drive bar at offset
    // 8. For group 2 the reference gets 10 / 3 = 3 whole rows.
    EXPECT_EQ(filled_rows(11 * 2 + 3), 3);  // three times faster
    EXPECT_EQ(label_above(11 * 2 + 8), "3.00 ");
    EXPECT_EQ(screen_text(19, 7, 66), "CAD / CAM  Transact.  Multimedia  DB Query   Logging   Archiving  ");
    EXPECT_EQ(screen_text(18, 7, 4), "13.1");
    EXPECT_NE(screen_dump().find("Application level performance results in I/O operations per second."),
              std::string::npos);
}

TEST_F(SummaryTest, OnlyTheRawSuiteCompleted)
{
    our_computer_raw = raw_like(2.0);
    Display_Application_Summary = 0;
    std::snprintf(Volume_Info.results_file_name, sizeof Volume_Info.results_file_name, "RUN");
    std::string prompt;
    // The hook runs while the summary waits for a key, so the prompt is read while it is on the
    // screen and not after display_summary has returned.
    sim_on_idle([&] { prompt = screen_text(21, 3 + 21, 31); });
    sim_type_key_at(1.0, 'S');  // S cannot save: only one suite completed
    display_summary(&our_computer_raw, application_tests);
    EXPECT_EQ(prompt, " Press Return To Exit Quorvane ");
    // A results name was set, which in a complete run is enough for an automatic save. Neither
    // that nor the S key may write anything here.
    EXPECT_EQ(read_text_file(path("RUN.DAT")), "");
    // The refused S is still taken from the queue, so it cannot answer a later wait.
    EXPECT_EQ(sim_keys_left(), 0);
}

TEST_F(SummaryTest, OnlyTheApplicationSuiteCompleted)
{
    Display_Raw_Summary = 0;
    // Delays are compared with the count before the call, so any made during set-up do not matter.
    int delays_before = static_cast<int>(sim_delays().size());
    display_summary(&our_computer_raw, application_tests);
    // Drawn twice (four growing steps each), the second time on light grey.
    EXPECT_EQ(static_cast<int>(sim_delays().size()) - delays_before, 8);
    EXPECT_EQ(summary.bg, 7);
    std::string screen = screen_dump();
    EXPECT_EQ(screen.find("Raw performance results"), std::string::npos);
    EXPECT_NE(screen.find("Application level performance results"), std::string::npos);
    // A single chart waits half a minute when no key comes; with both charts shown the waits add
    // up to the 60 seconds checked in the next test.
    EXPECT_GE(sim_time(), 30.0);
}

TEST_F(SummaryTest, NoKeysEndTheSummaryAfterAMinute)
{
    double start = sim_time();
    display_summary(&our_computer_raw, application_tests);
    // The half second of tolerance leaves room for the short delays while the bars grow.
    EXPECT_NEAR(sim_time() - start, 60.0, 0.5);
}

TEST_F(SummaryTest, AutomaticSaveBeforeTheFirstChart)
{
    // The file is the record's: the charts' figures play no part in it.
    our_computer_raw = raw_like(7.0);
    // display_summary gets no report argument; the save takes its figures from this global, so the
    // changes are made through a reference to it.
    RunReport& record = Run_Report;
    // The report holds bytes per second and the file megabytes per second, so the factor drops out
    // again and 0.95338 * 1.5 is expected at offset 31.
    record.read_rate_bytes_per_second = 0.95338 * 1.5 * BYTES_PER_MEGABYTE;
    record.write_rate_bytes_per_second = -1.0;  // no rate: stored as 0
    record.raw = {{512, 0.002, 0.003}};
    record.raw_overhead = RawOverheadReport{};
    record.raw_overhead->read_accesses_per_second = PS2_raw_results.figure[0].accesses_per_second * 1.5;
    // The write overhead was not positive: no access rate, stored as 0.
    for (int k = 0; k < 6; ++k) record.applications.push_back({"mix", 10.0 + k, 1.0, false});
    // An empty rate does not stop the save: the sixth mix is stored as 0 at offset 71 + 5 * 8 =
    // 111.
    record.applications[5].io_per_second.reset();  // its FAT time exceeded its time
    std::snprintf(Volume_Info.results_file_name, sizeof Volume_Info.results_file_name, "RESULTS");
    std::size_t seen = 0;
    sim_on_idle([&] {
        if (seen == 0) seen = read_text_file(path("RESULTS.DAT")).size();
    });
    display_summary(&our_computer_raw, application_tests);
    EXPECT_EQ(seen, 119u);  // already there at the first prompt
    std::vector<uint8_t> b = read_bytes(path("RESULTS.DAT"));
    // The layout is a 3-byte mark, 20 bytes of description, six raw doubles from 23 and six mix
    // doubles from 71: 3 + 20 + 48 + 48 = 119. Stopping on another size keeps the indexes below in
    // range.
    ASSERT_EQ(b.size(), 119u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "OIS");
    // An automatic save asks nothing, so the results name itself becomes the description, filled
    // up with zeros to 20 bytes.
    EXPECT_EQ(std::string(b.begin() + 3, b.begin() + 10), "RESULTS");
    for (int i = 10; i < 23; ++i) EXPECT_EQ(b[static_cast<std::size_t>(i)], 0) << i;
    EXPECT_DOUBLE_EQ(double_at(b, 23), PS2_raw_results.figure[0].accesses_per_second * 1.5);
    EXPECT_DOUBLE_EQ(double_at(b, 31), 0.95338 * 1.5);
    EXPECT_EQ(double_at(b, 39), 0.0);
    EXPECT_EQ(double_at(b, 47), 0.0);
    for (int i = 55; i < 71; ++i) EXPECT_EQ(b[static_cast<std::size_t>(i)], 0) << i;  // the update row
    EXPECT_EQ(double_at(b, 71), 10.0);
    // The fifth mix lies at 71 + 4 * 8 = 103 and was given 10.0 + 4.
    EXPECT_EQ(double_at(b, 103), 14.0);
    EXPECT_EQ(double_at(b, 111), 0.0);
    EXPECT_EQ(b[71 + 6], 0x24);  // 10.0 = 0x4024000000000000, little-endian
    EXPECT_EQ(b[71 + 7], 0x40);
    // A successful save replaces the short name with the full composed one.
    EXPECT_STREQ(Volume_Info.results_file_name, "C:\\RESULTS.DAT");
    EXPECT_NE(sim_console_output(), "\a");  // no note box was shown
}

TEST_F(SummaryTest, RequestedSaveAsksForNameAndDescription)
{
    sim_type_key_at(1.0, 's');
    // The answers must be queued in the order the save asks for them, name first. The description
    // has 21 characters; the field keeps 20 and has no room for a terminator, so the exclamation
    // mark is dropped.
    sim_type_text("mine\rexactly twenty chars!\r");
    sim_type_key('k');  // message 105
    sim_type_key('k');  // the key after the save
    display_summary(&our_computer_raw, application_tests);
    std::vector<uint8_t> b = read_bytes(path("mine.DAT"));
    ASSERT_EQ(b.size(), 119u);
    EXPECT_EQ(std::string(b.begin() + 3, b.begin() + 23), "exactly twenty chars");
    EXPECT_EQ(sim_keys_left(), 0);
}

TEST_F(SummaryTest, ShortTypedDescriptionIsZeroFilled)
{
    sim_type_text("desc\rabcde\r");
    sim_type_key('k');
    // With 1 as the last argument the save asks for name and description; with 0, as in later
    // tests, it uses the name passed to it.
    save_results(Run_Report, Volume_Info.results_file_name, 1);
    std::vector<uint8_t> b = read_bytes(path("desc.DAT"));
    ASSERT_EQ(b.size(), 119u);
    EXPECT_EQ(std::string(b.begin() + 3, b.begin() + 8), "abcde");
    for (int i = 8; i < 23; ++i) EXPECT_EQ(b[static_cast<std::size_t>(i)], 0) << i;
}

TEST_F(SummaryTest, ResultsFileNames)
{
    struct Case { const char* start, *name, *composed; bool fits; };
    const std::string long_name(76, 'x');
    const Case cases[] = {
        {"C:\\WORK\\", "RESULTS", "C:\\WORK\\RESULTS.DAT", true},
        {"C:\\WORK\\", "A:RUN1", "A:RUN1.DAT", true},
        {"C:\\WORK\\", "RUN.1", "C:\\WORK\\RUN.1", true},
        {"C:\\V1.2\\", "RUN", "C:\\V1.2\\RUN", true},
        {"C:\\WORK\\", "\\top\\RUN", "\\top\\RUN.DAT", true},
        {"C:\\WORK\\", "/tmp/run", "/tmp/run.DAT", true},
        {"C:\\", long_name.c_str(), "", false},
    };
    for (const Case& c : cases) {
        std::snprintf(original_path, sizeof original_path, "%s", c.start);
        char composed[80];
        EXPECT_EQ(compose_results_name(c.name, composed), c.fits) << c.name;
        // When the name does not fit, the buffer must hold an empty string, not a shortened path.
        EXPECT_STREQ(composed, c.composed) << c.name;
    }
}

TEST_F(SummaryTest, UnwritablePlaceIsReportedAndTheSummaryGoesOn)
{
    std::snprintf(Volume_Info.results_file_name, sizeof Volume_Info.results_file_name, "C:\\no\\such\\dir\\r.dat");
    std::string screen;
    // Copies the screen while the message box waits for its key, because the charts are drawn
    // afterwards.
    sim_on_key_wait([&] { screen = screen_dump(); });
    sim_type_key('x');
    display_summary(&our_computer_raw, application_tests);
    EXPECT_NE(screen.find("Couldn't open file C:\\no\\such\\dir\\r.dat"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Press return"), std::string::npos);
    EXPECT_GE(sim_time(), 60.0);  // both charts were still shown
}

TEST_F(SummaryTest, TooLongANameIsRefusedWhole)
{
    // The directory takes 3 + 60 + 1 = 64 characters and the name 30 more, so the composed 94
    // exceed the 79 that compose_results_name can return.
    std::snprintf(original_path, sizeof original_path, "C:\\%s\\", std::string(60, 'd').c_str());
    std::snprintf(Volume_Info.results_file_name, sizeof Volume_Info.results_file_name, "%s", std::string(30, 'r').c_str());
    sim_type_key('x');
    std::string screen;
    sim_on_key_wait([&] { screen = screen_dump(); });
    save_results(Run_Report, Volume_Info.results_file_name, 0);
    EXPECT_EQ(sim_keys_left(), 0);
    EXPECT_NE(screen.find("Results file name too long"), std::string::npos);
    // The refused name is left as it was, neither cut nor joined to the directory.
    EXPECT_EQ(std::string(Volume_Info.results_file_name), std::string(30, 'r'));
}

TEST(FigureFormat, ShrinksToItsSlot)
{
    struct Case { double value; int decimals, min_width, width; const char* text; };
    // A figure that is too wide loses its decimals first, then changes to k and then to M; if
    // nothing fits, the slot is filled with > signs. In four cells 10879.1 needs five digits even
    // without decimals, so it becomes 11k. The minimum width only pads on the left, as in " 31".
    const Case cases[] = {
        {31.4, 0, 3, 4, " 31"},     {0.5, 1, 2, 4, "0.5"},        {163.1, 1, 2, 7, "163.1"},
        {2439.8, 1, 2, 4, "2440"},  {2439.8, 1, 4, 5, "2440"},    {999.9, 1, 4, 5, "999.9"},
        {999.96, 1, 4, 4, "1000"},  {10879.1, 1, 4, 5, "10879"},  {10879.1, 0, 3, 4, "11k"},
        {10879.1, 1, 2, 4, "11k"},  {36966517.0, 1, 2, 7, "36967k"}, {36966517.0, 1, 4, 5, "37.0M"},
        {36966517.0, 0, 3, 4, "37M"}, {9.9, 1, 4, 4, " 9.9"},    {1e30, 0, 3, 4, ">>>>"},
    };
    for (const Case& c : cases) {
        char text[FIGURE_TEXT_CHARS];
        format_figure(c.value, c.decimals, c.min_width, c.width, text);
        EXPECT_STREQ(text, c.text) << c.value << " in " << c.width;
    }
}

namespace {
// The number a chart figure shows, suffix included.
double shown_value(const std::string& text)
{
    char* end = nullptr;
    // The conversion stops at the first character that is not part of the number, so end points at
    // the suffix or at the terminator. A slot full of > signs reads as 0 and fails the comparison
    // with the value.
    double v = std::strtod(text.c_str(), &end);
    switch (*end) {
    case 'k': return v * 1e3;
    case 'M': return v * 1e6;
    default: return v;
    }
}

// Columns count from the window's left edge, and a list of slots must run from left to right
// because the gaps are measured to the next entry.
struct Slot { int column, width; };

// Every figure stands in its slot, reads as the value it shows, and a blank
// parts it from its neighbours.
void expect_figures_in_slots(const std::vector<Slot>& slots, double value)
{
    // The text starts at screen column 4, so an index into it is a window column.
    std::string row = screen_text(18, 4, 72);
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const Slot& s = slots[k];
        std::string text = row.substr(static_cast<std::size_t>(s.column), static_cast<std::size_t>(s.width));
        std::size_t first = text.find_first_not_of(' ');
        // An empty slot ends the helper here, since the substr below needs a valid start.
        ASSERT_NE(first, std::string::npos) << value << " slot " << k;
        std::string shown = text.substr(first, text.find_last_not_of(' ') - first + 1);
        // Two percent covers the rounding in the narrow slots: 11k for 10879.1 is about 1.1
        // percent off.
        EXPECT_NEAR(shown_value(shown), value, value * 0.02) << value << " slot " << k << " '" << shown << "'";
        EXPECT_EQ(shown.find(' '), std::string::npos) << value << " slot " << k;
        int after = s.column + s.width;
        // The last slot has no neighbour, so its gap is empty and the loop below does nothing.
        int next = k + 1 < slots.size() ? slots[k + 1].column : after;
        for (int c = after; c < next; ++c) EXPECT_EQ(row[static_cast<std::size_t>(c)], ' ') << value << " col " << c;
        // If two slots touched, the loop above would check no cell; this still demands a blank
        // before the next figure.
        if (k + 1 < slots.size()) {
            EXPECT_EQ(row[static_cast<std::size_t>(next - 1)], ' ') << value << " before slot " << k + 1;
        }
    }
}
}  // namespace

TEST_F(SummaryTest, LargeFiguresStayUnderTheirBars)
{
    // The values grow from two digits to eight, so the figures pass through plain, rounded, k and
    // M forms.
    const double values[] = {9.9, 99.9, 999.9, 2439.8, 10879.1, 36966517.0};
    const std::vector<Slot> raw_slots = {{8, 4}, {13, 7}, {21, 4}, {26, 7}, {43, 4}, {48, 7}, {56, 4}, {61, 7}};
    std::vector<Slot> application_slots;
    for (int k = 0; k < 6; ++k) {
        application_slots.push_back({11 * k + 3, 4});
        application_slots.push_back({11 * k + 8, 5});
    }
    for (double v : values) {
        RawResults all{{{v, v}, {v, v}, {v, v}}};
        clear_window();
        draw_raw_comparison(&all, &all);
        expect_figures_in_slots(raw_slots, v);

        ApplicationTest reference[6], drive[6];
        for (int k = 0; k < 6; ++k) {
            reference[k] = PS2_application_results[k];
            drive[k] = application_tests[k];
            reference[k].io_per_second = drive[k].io_per_second = v;
        }
        draw_application_comparison(reference, drive);
        expect_figures_in_slots(application_slots, v);
    }
}

TEST_F(SummaryTest, ALongUnwritableNameShowsWholeAndLeavesTheChart)
{
    // 79 characters in a directory that does not exist.
    std::string name = "C:\\missing\\" + std::string(79 - 15, 'n') + ".D";
    std::snprintf(Volume_Info.results_file_name, sizeof Volume_Info.results_file_name, "%s", name.c_str());
    RawResults drive = raw_like(2.0);
    draw_raw_comparison(&PS2_raw_results, &drive);
    // Taken before the save so that the final comparison shows that the message box put back every
    // cell it covered.
    std::string before = screen_dump();
    std::string during;
    sim_on_key_wait([&] { during = screen_dump(); });
    sim_type_key('x');
    save_results(Run_Report, Volume_Info.results_file_name, 0);
    EXPECT_NE(during.find("Couldn't open file C:\\missing\\nnn"), std::string::npos) << during;
    EXPECT_NE(during.find("...nnn"), std::string::npos) << during;
    EXPECT_NE(during.find("Press return"), std::string::npos) << during;
    // The labels under the bars are not touched, and the chart comes back whole.
    EXPECT_NE(during.find("second      rate  MB/S"), std::string::npos);
    EXPECT_NE(during.find("Access /    Transfer-"), std::string::npos);
    EXPECT_EQ(screen_dump(), before);
}

TEST(ResultsFigures, AFailedMeasurementKeepsTheFileFromBeingWritten)
{
    // Builds a new report with every figure present for each case, so damage done in one case
    // cannot reach the next.
    auto complete = [] {
        RunReport r;
        r.read_rate_bytes_per_second = 2.0 * BYTES_PER_MEGABYTE;
        r.write_rate_bytes_per_second = 1.0 * BYTES_PER_MEGABYTE;
        r.raw = {{64, 0.001, 0.002}, {512, 0.001, 0.002}};
        r.raw_overhead = RawOverheadReport{0.0005, 0.001, 2000.0, 1000.0, true};
        for (int k = 0; k < 6; ++k) r.applications.push_back({"mix", 5.0, 1.0, false});
        return r;
    };
    struct Case {
        const char* what;
        void (*damage)(RunReport&);
        bool failed;
    };
    // A missing time or rate, a NaN and a mix marked as failed all count as failures. A mix that
    // merely has no rate does not, which is what lets the automatic save above store a 0 for it.
    const Case cases[] = {
        {"nothing failed", [](RunReport&) {}, false},
        {"a write time failed", [](RunReport& r) { r.raw[1].write_seconds.reset(); }, true},
        {"the read rate failed", [](RunReport& r) { r.read_rate_bytes_per_second.reset(); }, true},
        {"the write rate is NaN", [](RunReport& r) { r.write_rate_bytes_per_second = std::nan(""); }, true},
        {"a mix failed", [](RunReport& r) { r.applications[2] = {"mix", {}, {}, true}; }, true},
        {"a mix without a rate", [](RunReport& r) { r.applications[2] = {"mix", {}, {}, false}; }, false},
    };
    for (const Case& c : cases) {
        RunReport r = complete();
        c.damage(r);
        EXPECT_EQ(results_figures(r).failed, c.failed) << c.what;
    }
    ResultsFigures f = results_figures(complete());
    EXPECT_EQ(f.raw[RAW_READ][0], 2000.0);
    EXPECT_EQ(f.raw[RAW_READ][1], 2.0);
    EXPECT_EQ(f.raw[RAW_WRITE][0], 1000.0);
    EXPECT_EQ(f.raw[RAW_WRITE][1], 1.0);
    EXPECT_EQ(f.applications[5], 5.0);

    // A raw suite that did not run leaves its figures 0; its rows still stand.
    RunReport no_raw = complete();
    // Without the overhead the raw suite counts as not run. The missing read time is then no
    // failure, and the read rate still in the report is ignored, so 0 is expected instead of 2.0.
    no_raw.raw_overhead.reset();
    no_raw.raw[0].read_seconds.reset();
    ResultsFigures none = results_figures(no_raw);
    EXPECT_FALSE(none.failed);
    EXPECT_EQ(none.raw[RAW_READ][0], 0.0);
    EXPECT_EQ(none.raw[RAW_READ][1], 0.0);
}
