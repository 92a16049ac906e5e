// Whole runs on the simulated drive, a batch run and a terminal run, against
// the files they wrote before: the log, the JSON report, the results file and
// the terminal's screens must stay byte for byte as they were. The simulated
// calendar and relative names keep every byte of them fixed.
// QUORVANE_UPDATE_GOLDEN=1 writes the files anew instead of comparing.
#include "tests/sim_fixture.h"

#include "platform/video.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
const std::string GOLDEN_DIR = std::string(QUORVANE_SOURCE_DIR) + "/tests/golden/run/";

constexpr const char* TEST_CASES =
    "# two mixes of one's own and one that cannot be placed\n"
    "%Mail server\n"
    "70 R 0 512\n"
    "30 W 0 512\n"
    "%Archive\n"
    "50 U 80 8192\n"
    "50 R 100 32768\n"
    "%Too big\n"
    "100 R 0 99999999\n";

// The Result window's rows on the screen, its frame included.
constexpr int RESULT_FIRST_ROW = 15;
constexpr int RESULT_LAST_ROW = 22;

bool updating() { return std::getenv("QUORVANE_UPDATE_GOLDEN") != nullptr; }

// Compares line by line, so that a failure names the first line that moved.
void expect_same_as_golden(const std::string& name, const std::string& actual)
{
    if (updating()) {
        std::ofstream(GOLDEN_DIR + name, std::ios::binary) << actual;
        return;
    }
    std::string expected = read_text_file(GOLDEN_DIR + name);
    ASSERT_FALSE(expected.empty()) << "no golden file " << name;
    std::istringstream want(expected), got(actual);
    std::string want_line, got_line;
    for (int line = 1;; ++line) {
        bool more_wanted = static_cast<bool>(std::getline(want, want_line));
        bool more_got = static_cast<bool>(std::getline(got, got_line));
        if (!more_wanted && !more_got) break;
        ASSERT_EQ(got_line, want_line) << name << " line " << line;
        ASSERT_EQ(more_got, more_wanted) << name << " line " << line;
    }
    EXPECT_EQ(actual, expected) << name;  // the line ends and the last line too
}

class GoldenRunTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        use_drive(distinct_disk());
        std::ofstream(path("cases.qvx")) << TEST_CASES;
    }
    // The run with the options (which name its files), then its files compared.
    void run_and_compare(const std::vector<std::string>& options, const std::string& name, const std::string& results)
    {
        ASSERT_EQ(run_program(options), 0);
        for (const std::string& file : {name + ".log", name + ".json", results + ".DAT"})
            expect_same_as_golden(file, read_text_file(path(file)));
    }
};
}  // namespace

TEST_F(GoldenRunTest, BatchRunWritesTheSameFiles)
{
    run_and_compare({"--batch", "-DD", "-S2", "-T1", "-Ucases.qvx", "--json=batch.json", "-Lbatch.log", "-RBATCH"},
                    "batch", "BATCH");
}

TEST_F(GoldenRunTest, TerminalRunWritesTheSameFilesAndScreens)
{
    // Every screen the run waits on (a key or an idle pause), once each.
    std::string screens, last;
    auto capture = [&] {
        std::string now = screen_dump();
        if (now == last) return;
        last = now;
        screens += now + "--------\n";
    };
    sim_on_key_wait(capture);
    sim_on_idle(capture);
    // Every state of the Result window, which the figures are printed to;
    // its cells are compared straight from the cell memory, as this runs
    // after every access.
    std::string result_lines;
    std::vector<uint16_t> last_result;
    sim_on_service([&] {
        const uint16_t* first = screen_cells() + RESULT_FIRST_ROW * SCREEN_COLUMNS;
        const uint16_t* end = screen_cells() + (RESULT_LAST_ROW + 1) * SCREEN_COLUMNS;
        if (std::equal(first, end, last_result.begin(), last_result.end())) return;
        last_result.assign(first, end);
        for (int row = RESULT_FIRST_ROW; row <= RESULT_LAST_ROW; ++row) result_lines += screen_text(row, 0, 80) + "\n";
        result_lines += "--------\n";
    });
    run_and_compare({"-DD", "-S2", "-T1", "-C", "-Ucases.qvx", "--json=terminal.json", "-Lterminal.log", "-RTERM"},
                    "terminal", "TERM");
    expect_same_as_golden("terminal.screens", screens);
    expect_same_as_golden("terminal.result_window", result_lines);
}
