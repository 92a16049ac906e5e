// Comparing runs: golden tables for results files and JSON reports, columns
// of alike runs with their spread, failed runs left out, disagreeing
// verdicts, inputs that are not regular files or are damaged, texts from
// outside made safe, and the SVG charts.
#include "tests/sim_fixture.h"

#include "common/byte_text.h"
#include "compare/compare.h"
#include "compare/compare_svg.h"
#include "data/raw_results.h"
#include "report/results_file.h"
#include "data/reference_figures.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
using nlohmann::json;

// Appends the eight bytes of the double's bit pattern, lowest byte first, whatever the byte order
// of the host. 1.0 has the pattern 0x3FF0000000000000, so six zero bytes, F0 and 3F are added. It
// appends and never clears, so a caller that uses one string for two numbers has to clear it in
// between.
void put_double(std::string* bytes, double v)
{
    // The bits are copied with memcpy because reading a double through a uint64_t pointer would
    // break the aliasing rules of C++.
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // The cast keeps the low eight bits of the shifted value, so step i appends byte i counted
    // from the least significant end.
    for (int i = 0; i < 8; ++i) bytes->push_back(static_cast<char>(bits >> (8 * i)));
}

// A 119-byte results file: raw read, write and update (accesses/s, MB/s) and six mixes.
std::string results_file(const char* description, double scale, double read_accesses = 40.0)
{
    // The layout is 3 signature bytes, 20 of description and 12 doubles: 3 + 20 + 96 = 119. The
    // six raw figures therefore start at offset 23 and the six mixes at 71, offsets that tests
    // below use to overwrite single figures. A change of the order here has to be followed there.
    std::string b = "OIS";
    // The field starts as zeros, so a short description is padded with them. One of 20 characters
    // or more fills the field and leaves no terminating zero; the columns test uses this with the
    // 20 characters of "a_rather_long_result".
    char d[20] = {};
    std::memcpy(d, description, std::min(std::strlen(description), sizeof d));
    b.append(d, sizeof d);
    // The order is read, write, update, each as accesses per second and then MB/s. With
    // read_accesses 0 the stored read access rate stays 0 at any scale while its transfer rate of
    // 2.0 does not, which is the state the not-available test needs.
    const double raw[6] = {read_accesses, 2.0, 50.0, 1.5, 30.0, 1.0};
    for (double v : raw) put_double(&b, v * scale);
    // The mixes are 100, 110 and so on to 150 times the scale. Many expected medians below come
    // from these: scales 1.0 and 1.1 give 100 and 110 for the first mix, median 105.
    for (int k = 0; k < 6; ++k) put_double(&b, (100.0 + 10.0 * k) * scale);
    return b;
}

// Builds a complete report whose rates and raw times both grow with the scale, so two reports
// differ by the ratio of their scales in these figures; at 1.5 the raw read time of 4 ms becomes 6
// ms. The FAT read latency stays at 1 ms and the FAT write latency is null. There is no
// "schema_version", which the comparison takes as schema 1. Reports with the same device and
// settings fall into one column.
json report(double scale, const char* device = "/dev/sdb")
{
    json apps = json::array();
    const char* names[6] = {"Workstation Environment", "Transaction Environment", "Multimedia Environment",
                            "Database Environment", "Data Logging Environment", "Archive Environment"};
    for (int k = 0; k < 6; ++k)
        apps.push_back({{"name", names[k]}, {"io_per_second", (100.0 + 10.0 * k) * scale}, {"relative", 1.0}});
    // The rows keep the order of the sizes, and later tests reach them by position: raw[0] is 64
    // bytes, raw[1] 512, raw[2] 8192 and raw[3] 32768.
    json raw = json::array();
    for (int size : {64, 512, 8192, 32768})
        raw.push_back({{"record_bytes", size}, {"read_seconds", 0.004 * scale}, {"write_seconds", 0.005 * scale}});
    // Lists are written with json::array where the library could otherwise take a braced list for
    // an object, or for its single element. Tests that need another state copy this value and
    // change or erase members by name.
    return {{"version", "1.1"},
            {"started", "2026-12-20T08:00:00+00:00"},
            {"options", json::array({"--batch", "-S8", "-T1"})},
            {"drive", {{"letter", "D"}, {"host_directory", "/mnt/d"}, {"filesystem", "ext4"}, {"device", device},
                       {"io_mode", "direct I/O"}, {"direct_io_unit_bytes", 512}}},
            {"test_file_bytes", 8388608},
            {"duration_minutes", 1},
            {"deferred_write_cache", {{"verdict", "none"}, {"lower_bytes", nullptr}, {"upper_bytes", nullptr},
                                      {"text", "none detected."}}},
            {"read_cache", nullptr},
            {"write_rate_bytes_per_second", 1.5 * 1048576 * scale},
            {"read_rate_bytes_per_second", 2.0 * 1048576 * scale},
            {"fat_read_latency_seconds", 0.001},
            {"fat_write_latency_seconds", nullptr},
            {"raw", raw},
            {"raw_overhead", {{"read_seconds", 0.025}, {"write_seconds", 0.02}, {"read_accesses_per_second", 40.0 * scale},
                              {"write_accesses_per_second", 50.0 * scale}, {"plausible", true}}},
            {"applications", apps},
            {"user_cases", json::array({{{"name", "mail"}, {"io_per_second", 12.5 * scale}, {"cancelled", false},
                                          {"reason", ""}}})},
            {"warnings", json::array()},
            {"suites", {{"raw", "complete"}, {"applications", "complete"}, {"user", "complete"}}},
            {"exit_status", 0}};
}

// The bounds 1 and 2 are the same for any text, so two caches made here differ in their text
// alone. The disagreement test still expects them to count as different verdicts, which means that
// verdicts are told apart by their text.
json read_cache(const char* text) { return {{"verdict", "between"}, {"lower_bytes", 1}, {"upper_bytes", 2}, {"text", text}}; }

// The path starts at the source directory given at build time, so the golden files are found
// whatever the working directory is.
std::string golden(const std::string& name) { return read_text_file(std::string(QUORVANE_SOURCE_DIR) + "/tests/golden/" + name); }

// The table against its golden file; QUORVANE_NEW_GOLDEN=1 writes the file
// instead, to be read and committed by hand.
void expect_golden(const std::string& table, const std::string& name)
{
    // Setting the variable is enough, whatever its value: "0" or an empty text also rewrites the
    // file. The stream is a temporary that is closed at the end of this statement, so the
    // comparison on the next line already reads the new contents.
    if (std::getenv("QUORVANE_NEW_GOLDEN")) std::ofstream(std::string(QUORVANE_SOURCE_DIR) + "/tests/golden/" + name) << table;
    EXPECT_EQ(table, golden(name)) << name;
}

// Tests that read files or call compare_main go through this fixture: file() puts bytes into the
// run's directory, compare() reads paths into a Comparison, and compare_main_with() takes the
// whole command-line way. The plain TEST cases below build their inputs in memory and do without
// it.
class CompareTest : public RunTest {
protected:
    void SetUp() override
    {
        // An override replaces the base's SetUp, so it has to be called here. It comes first
        // because the rest of the test builds on what the base prepares.
        RunTest::SetUp();
        // The reference figures have to be loaded before a comparison is built or drawn in these
        // tests; the chart tests look for the reference lines and check where they lie.
        load_reference_figures();
    }
    // Writes in binary and as a whole, zero bytes included, and returns the full path. The stream
    // is closed before the return, so the file can be read at once. A second call with the same
    // name replaces the contents. A name with a directory in it needs that directory to exist
    // already.
    std::string file(const std::string& name, const std::string& bytes)
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    // Reads the paths in order and builds the comparison. A group holds positions in paths, so
    // {{3, 4}} joins the fourth and fifth file into one column. With no groups, the columns are
    // those that build_comparison forms by itself: like reports of one drive share a column, and a
    // results file has its own.
    Comparison compare(const std::vector<std::string>& paths, const std::vector<std::vector<std::size_t>>& groups = {})
    {
        std::vector<CompareInput> runs;
        for (const std::string& p : paths) {
            CompareInput run;
            std::string reason;
            // A read that fails is reported with its reason but does not stop the loop, and its
            // run is still added. Positions in runs therefore keep matching those in paths, on
            // which the groups depend.
            EXPECT_TRUE(read_compare_input(p, &run, &reason)) << p << ": " << reason;
            runs.push_back(run);
        }
        return build_comparison(runs, groups);
    }
    // compare_main's status, with what it printed on standard output.
    int compare_main_with(std::vector<std::string> args, std::string* out = nullptr)
    {
        // The arguments are taken by value so that compare_main gets writable characters that live
        // until it returns. There is no program name: argv[0] is already the first real argument.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        // Standard output is captured just around the call, and the capture has to be ended before
        // another one starts. Standard error is not captured, so a test that expects empty output
        // still lets messages go there.
        testing::internal::CaptureStdout();
        int status = compare_main(static_cast<int>(argv.size()), argv.data());
        std::string printed = testing::internal::GetCapturedStdout();
        // The text replaces what out held, so one string can serve several calls in a row.
        if (out) *out = printed;
        return status;
    }
};

// Finds a row by its key, which the tests use instead of fixed positions because the rows present
// depend on the inputs. An unknown key is recorded as a failure and gives row 0, so the checks
// that follow then speak of an unrelated row; the "no row" message is the one to read first.
std::size_t row_of(const Comparison& c, const std::string& key)
{
    for (std::size_t r = 0; r < c.rows.size(); ++r)
        if (c.rows[r].key == key) return r;
    ADD_FAILURE() << "no row " << key;
    return 0;
}
}  // namespace

TEST_F(CompareTest, GoldenTables)
{
    std::string a = file("a.dat", results_file("old firmware", 1.0));
    std::string b = file("b.dat", results_file("", 2.0));  // no description: the file name heads its column
    // Two results files stay two columns, the second with twice the figures of the first.
    expect_golden(comparison_text(compare({a, b})), "two_results_files.txt");
    std::string j = file("j.json", report(1.5).dump());
    expect_golden(comparison_text(compare({a, j})), "results_file_and_report.txt");
    // Three runs of one drive: one column with median, min, max and spread.
    std::string r1 = file("r1.json", report(1.0).dump()), r2 = file("r2.json", report(1.1).dump()),
                r3 = file("r3.json", report(1.5).dump());
    // The scales 1.0, 1.1 and 1.5 make the first mix 100, 110 and 150: median 110 and a spread of
    // 1.5, above the limit of 1.2 for a repeatable figure.
    expect_golden(comparison_text(compare({r1, r2, r3})), "three_reports_of_one_drive.txt");
}

TEST_F(CompareTest, FailedRunsAreListedAndInNoMedian)
{
    std::string r1 = file("r1.json", report(1.0).dump()), r2 = file("r2.json", report(1.1).dump()),
                r3 = file("r3.json", report(1.2).dump());
    // Killed during the test file's creation: no figure at all, and a run
    // whose accesses failed: figures, but status 1.
    json killed = report(50.0);
    // The run reads as one that ended before any measurement: rates and latency null, lists empty,
    // suites not run, status 143. The lists are emptied rather than erased because a report
    // without a required member is refused as damaged, not listed as left out.
    for (const char* figure : {"write_rate_bytes_per_second", "read_rate_bytes_per_second", "fat_read_latency_seconds"})
        killed[figure] = nullptr;
    killed["raw_overhead"] = nullptr;
    killed["raw"] = json::array();
    killed["applications"] = json::array();
    killed["user_cases"] = json::array();
    killed["suites"] = {{"raw", "not run"}, {"applications", "not run"}, {"user", "not run"}};
    killed["exit_status"] = 143;
    json failed = report(20.0);
    // Here the figures are complete and the status alone keeps the run out. Its scale of 20 lies
    // far from the 1.0 to 1.2 of the good runs, so a figure that slipped into the column would
    // move its spread visibly.
    failed["exit_status"] = 1;
    json cancelled = report(30.0);
    // The exit status stays 0 in this report, so it shows the other ground for leaving a run out:
    // a suite that was cancelled.
    cancelled["suites"]["applications"] = "cancelled";
    std::string k = file("killed.json", killed.dump()), f = file("failed.json", failed.dump()),
                x = file("cancelled.json", cancelled.dump());
    // Good and bad runs alternate. The three good ones must still meet in one column, and the list
    // of those left out keeps the order of the input: killed, failed, cancelled.
    Comparison c = compare({r1, k, r2, f, r3, x});
    ASSERT_EQ(c.columns.size(), 1u);
    EXPECT_EQ(c.columns[0].runs.size(), 3u);
    ASSERT_EQ(c.left_out.size(), 3u);
    EXPECT_EQ(c.left_out[0].reason, "ended with status 143");
    EXPECT_EQ(c.left_out[1].reason, "ended with status 1");
    EXPECT_EQ(c.left_out[2].reason, "applications suite cancelled");
    expect_golden(comparison_text(compare({r1, k, r2, r3})), "like_runs_and_a_killed_run.txt");
    json j = json::parse(comparison_json(c));
    EXPECT_EQ(j["left_out"][0]["file"], "killed (ext4 on /dev/sdb)");
    // A run left out has its own line in the CSV, with a count of 0, empty figures and the reason
    // in the text field, so a script that reads the file sees it too.
    EXPECT_NE(comparison_csv(c).find("\nleft out,,killed (ext4 on /dev/sdb),0,,,,,,,,,,ended with status 143,,,,\n"),
              std::string::npos);
}

TEST_F(CompareTest, UnlikeRunsOfOneDriveAreColumnsNamedByWhatDiffers)
{
    json big = report(2.0);
    // Another test file size makes a run unlike the default 8 MiB ones, although the drive is the
    // same.
    big["test_file_bytes"] = 64 * 1048576;
    json big_verified = big;
    // The "/v" among the options is what makes the run count as verified. The size in the label
    // comes from "test_file_bytes", which this copy keeps at 64 MiB.
    big_verified["options"] = json::array({"--batch", "-S64", "/v"});
    json next_schema = report(1.0);
    next_schema["schema_version"] = 2;
    std::string s1 = file("s1.json", report(1.0).dump()), s2 = file("s2.json", report(1.1).dump()),
                b1 = file("b1.json", big.dump());
    // The run with the big file stands between the two like ones, which must still be joined:
    // likeness decides, not neighbourhood.
    expect_golden(comparison_text(compare({s1, b1, s2})), "two_test_sizes.txt");
    Comparison c = compare({s1, s2, b1, file("b2.json", big_verified.dump())});
    ASSERT_EQ(c.columns.size(), 3u);
    // The labels carry what differs between the columns of this comparison, here size and
    // verification. In the schema comparison below both sizes are the same and the labels leave
    // them out. A column of several runs is named by its drive, one of a single run by its file.
    EXPECT_EQ(c.columns[0].label, "ext4 on /dev/sdb, 8 MiB, not verified (2 runs)");
    EXPECT_EQ(c.columns[1].label, "b1, 64 MiB, not verified");
    EXPECT_EQ(c.columns[2].label, "b2, 64 MiB, verified");
    Comparison schemas = compare({s1, file("n.json", next_schema.dump())});
    ASSERT_EQ(schemas.columns.size(), 2u);
    EXPECT_EQ(schemas.columns[0].label, "s1, report schema 1");
    EXPECT_EQ(schemas.columns[1].label, "n, report schema 2");
    // The first two reports were pooled, so the first mix has 100 and 110 and the median 105. The
    // check is on the comparison of four files, not on the one by schema.
    EXPECT_DOUBLE_EQ(c.cells[row_of(c, "app_0")][0].median, 105.0);
}

TEST_F(CompareTest, DisagreeingVerdictsAreCountedWhateverTheOrder)
{
    json a = report(1.0), b = report(1.0), d = report(1.0);
    // Two reports share one text and the third has another, so the counts are 2 and 1 in any order
    // of the files.
    a["read_cache"] = read_cache("between 64.0 KB and 128.0 KB");
    b["read_cache"] = read_cache("between 128.0 KB and 192.0 KB");
    d["read_cache"] = read_cache("between 64.0 KB and 128.0 KB");
    std::string fa = file("a.json", a.dump()), fb = file("b.json", b.dump()), fd = file("d.json", d.dump());
    std::string table = comparison_text(compare({fa, fb, fd}));
    expect_golden(table, "disagreeing_verdicts.txt");
    // The table has to be the same text for every order tried. A list of verdicts in the order
    // they were met would start with a different one here.
    EXPECT_EQ(comparison_text(compare({fb, fd, fa})), table);
    EXPECT_EQ(comparison_text(compare({fd, fa, fb})), table);
    Comparison c = compare({fb, fa, fd});
    const VerdictCell& v = c.verdicts[row_of(c, "read_cache")][0];
    ASSERT_TRUE(v.disagree());
    // The verdict that more runs gave comes first, with its count. In this comparison the file
    // with the rarer verdict was read first, so the order comes from the counts.
    EXPECT_EQ(v.verdicts[0], std::make_pair(std::string("between 64.0 KB and 128.0 KB"), 2));
    // The deferred-write verdict is "none detected." in all three runs, so the same column can
    // disagree on one row and agree on another.
    EXPECT_FALSE(c.verdicts[row_of(c, "deferred_write_cache")][0].disagree());
    json j = json::parse(comparison_json(c));
    EXPECT_EQ(j["rows"][row_of(c, "read_cache")]["cells"][0]["disagreement"][1]["runs"], 1);
}

TEST_F(CompareTest, SpreadIsTheMeasuredMaxOverMinWithNoFloor)
{
    // FAT latencies of 0, 0 and 0.0366 ms: not repeatable, and a spread
    // without bound, said as such.
    std::vector<std::string> runs;
    // The value is in milliseconds and the report stores seconds, hence the division. The number
    // of runs so far goes into the file name, which gives fat0, fat1 and fat2 and keeps one from
    // overwriting another.
    for (double ms : {0.0, 0.0366, 0.0}) {
        json r = report(1.0);
        r["fat_read_latency_seconds"] = ms / 1000.0;
        runs.push_back(file("fat" + std::to_string(runs.size()) + ".json", r.dump()));
    }
    std::string table = comparison_text(compare(runs));
    expect_golden(table, "fat_latencies.txt");
    // Sorted, the runs are 0, 0 and 0.0366 ms: the median is 0, the range ends at 36.6 us, and a
    // maximum above zero over a minimum of zero has no finite ratio.
    EXPECT_NE(table.find("0 [0-36.6 us] xunbounded !"), std::string::npos) << table;
    // The largest double stands for a spread without bound in Stats. It can be compared exactly
    // because it is set, not computed.
    constexpr double UNBOUNDED = std::numeric_limits<double>::max();
    struct Case {
        std::vector<double> values;
        FigureKind kind;
        double spread;
        bool repeatable;
    };
    // The limit of 1.2 belongs to the repeatable side: 2.0 and 2.4 us give 1.2 and pass, 2.0 and
    // 2.41 us give 1.205 and do not. No floor forgives small values, so microseconds apart count
    // like seconds. Three zeros have a spread of 1 although their ratio is 0 over 0.
    const Case cases[] = {
        {{0.0, 0.0, 0.0}, FigureKind::TIME_MS, 1.0, true},
        {{0.0, 0.0, 0.0366}, FigureKind::TIME_MS, UNBOUNDED, false},
        {{0.00154, 0.002, 0.00315}, FigureKind::TIME_MS, 0.00315 / 0.00154, false},  // microseconds apart, twice
        {{0.002, 0.0024}, FigureKind::TIME_MS, 1.2, true},
        {{0.002, 0.00241}, FigureKind::TIME_MS, 1.205, false},
        {{10.0, 11.0, 12.0}, FigureKind::TIME_MS, 1.2, true},
        {{10.0, 13.0}, FigureKind::PER_SECOND, 1.3, false},
        {{0.0004, 0.0005}, FigureKind::MEGABYTES_PER_SECOND, 1.25, false},
    };
    for (const Case& k : cases) {
        std::vector<CompareInput> inputs;
        for (double v : k.values) {
            CompareInput in;
            in.name = "r";
            // One value goes into a time, a transfer rate and a rate per second, so a case can
            // pick its row by the kind of figure without building other inputs.
            in.values["fat_read"] = in.values["raw_read_rate"] = in.values["app_0"] = v;
            inputs.push_back(in);
        }
        const char* key = k.kind == FigureKind::TIME_MS ? "fat_read" : k.kind == FigureKind::PER_SECOND ? "app_0" : "raw_read_rate";
        inputs[0].json_report = true;  // the time rows exist only beside a report
        Comparison c = build_comparison(inputs, {{0, 1, 2}});
        const Stats& s = c.cells[row_of(c, key)][0];
        // The spread is compared with a tolerance because it is the result of a division. For
        // these cases the two verdicts are opposites; the CompareStats tests below show figures
        // for which neither holds.
        EXPECT_NEAR(s.spread, k.spread, 1e-9) << key << " " << k.values.back();
        EXPECT_EQ(s.repeatable(), k.repeatable) << key << " " << k.values.back();
        EXPECT_EQ(s.unrepeatable(), !k.repeatable) << key << " " << k.values.back();
        // For scripts an unbounded spread is no number: null in the JSON, an
        // empty field in the CSV, as for any figure that is missing.
        const std::size_t row = row_of(c, key);
        // The parsed document needs a name of its own, because the next line keeps a reference
        // into it.
        const json parsed = json::parse(comparison_json(c));
        const json& spread = parsed["rows"][row]["cells"][0]["spread"];
        std::istringstream csv(comparison_csv(c));
        std::string line;
        for (std::size_t n = 0; n <= 1 + row * (c.columns.size() + 1); ++n) std::getline(csv, line);
        std::vector<std::string> fields;
        std::istringstream cells(line);
        // A plain split at commas, without regard to quotes. It works as long as the names and
        // labels before the spread hold no comma.
        for (std::string f; std::getline(cells, f, ',');) fields.push_back(f);
        // The spread is field 8, after name, unit, column, two counts, median, minimum and
        // maximum. The number of fields is asserted first because a shorter line would make the
        // index run past the end.
        ASSERT_GT(fields.size(), 9u) << line;
        if (k.spread == UNBOUNDED) {
            EXPECT_TRUE(spread.is_null()) << spread;
            EXPECT_EQ(fields[8], "") << line;
        } else {
            EXPECT_NEAR(spread.get<double>(), k.spread, 1e-9) << key;
            EXPECT_NEAR(std::stod(fields[8]), k.spread, 1e-9) << line;
        }
    }
}

// Two columns of three runs each: how many runs of a figure were marked,
// that a marked figure is never repeatable, and where the intervals say the
// columns differ, in every format.
TEST(CompareStats, MarkedRunsAndIntervalsApart)
{
    std::vector<CompareInput> inputs;
    for (int k = 0; k < 6; ++k) {
        CompareInput in;
        in.name = "r" + std::to_string(k);
        in.json_report = true;
        // Inputs 0 to 2 belong to the first column and 3 to 5 to the second, to match the groups
        // given to build_comparison below.
        bool second = k >= 3;
        in.values["time_read_512"] = second ? 1.10 : 1.00;  // within 1.2 in each column
        // For 512 bytes the intervals are 0.98 to 1.02 and 1.08 to 1.12, which do not touch. For
        // 8192 bytes they are 0.97 to 1.03 and 0.99 to 1.03, which overlap, so that row must not
        // count as different although its values are 1.00 and 1.01.
        in.intervals["time_read_512"] = second ? std::make_pair(1.08, 1.12) : std::make_pair(0.98, 1.02);
        in.values["time_read_8192"] = second ? 1.01 : 1.00;
        in.intervals["time_read_8192"] = second ? std::make_pair(0.99, 1.03) : std::make_pair(0.97, 1.03);
        // Runs 1 and 2 lie in the first column and run 4 in the second, which gives 2 of 3 and 1
        // of 3 marked.
        if (k == 1 || k == 2 || k == 4) in.disturbed.insert("time_read_512");
        inputs.push_back(in);
    }
    Comparison c = build_comparison(inputs, {{0, 1, 2}, {3, 4, 5}});
    const Stats& a = c.cells[row_of(c, "time_read_512")][0];
    const Stats& b = c.cells[row_of(c, "time_read_512")][1];
    EXPECT_EQ(a.marked, 2);
    EXPECT_EQ(b.marked, 1);
    // The values of the column are equal, yet a marked run takes away the claim that the figure
    // repeats. It does not prove the opposite either, so both verdicts are false, and the JSON
    // gives null for "repeatable" further down.
    EXPECT_FALSE(a.repeatable());  // 1.0 apart, but marked
    EXPECT_FALSE(a.unrepeatable());
    EXPECT_TRUE(b.differs);        // 1.08-1.12 against 0.98-1.02
    const Stats& near = c.cells[row_of(c, "time_read_8192")][1];
    EXPECT_TRUE(near.repeatable());
    EXPECT_FALSE(near.differs);  // 0.99-1.03 overlaps 0.97-1.03
    EXPECT_FALSE(c.cells[row_of(c, "time_read_8192")][0].differs);  // column 1 is what the others are set against
    EXPECT_EQ(figure_marks(b), " ~1/3 *");
    std::string text = comparison_text(c);
    EXPECT_NE(text.find("1.00 ms [1.00-1.00] x1.00 ~2/3"), std::string::npos) << text;
    EXPECT_NE(text.find("* marks a figure whose 95 % interval lies apart from column 1's"), std::string::npos) << text;
    std::string csv = comparison_csv(c);
    EXPECT_NE(csv.find(",text,marked_runs,interval_low,interval_high,differs_from_first\n"), std::string::npos);
    // Figures in the CSV have up to 17 significant digits, enough to get the same double back, so
    // 1.1 appears as 1.1000000000000001. The empty field after the spread of 1 is the undecided
    // repeatability, the counterpart of the null in the JSON.
    EXPECT_NE(csv.find("r3+r4+r5 (3 runs),3,3,1.1000000000000001,1.1000000000000001,1.1000000000000001,1,,yes,"
                       "1.1000000000000001,,,1,1.0800000000000001,1.1200000000000001,yes\n"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find(",yes,no,1.01,,,0,0.98999999999999999,1.03,no\n"), std::string::npos) << csv;
    json j = json::parse(comparison_json(c));
    const json& cell = j["rows"][row_of(c, "time_read_512")]["cells"][1];
    EXPECT_EQ(cell["marked_runs"], 1);
    EXPECT_EQ(cell["differs_from_first"], true);
    EXPECT_EQ(cell["repeatable"], nullptr);
    EXPECT_EQ(cell["interval"], json::array({1.08, 1.12}));
    // For the first column the JSON says null, since there is nothing to set it against, while the
    // field in Stats is simply false.
    EXPECT_EQ(j["rows"][row_of(c, "time_read_512")]["cells"][0]["differs_from_first"], nullptr);
}

// A figure's verdict from its runs: repeatable only when every run of the
// column has it within 1.2, unrepeatable when any two are further apart,
// and "in n of m runs" where some lack it, which is then never repeatable.
TEST(CompareStats, RepeatableOnlyWithEveryRun)
{
    struct Case {
        int count, of_runs;
        double spread;
        bool repeatable, unrepeatable;
        const char* marks;
    };
    // A single run is neither repeatable nor unrepeatable, even when it is the whole column. Two
    // runs that lie 1.5 apart settle the matter although the third lacks the figure; two that
    // agree do not, because the third is unknown.
    const Case cases[] = {
        {3, 3, 1.2, true, false, ""},
        {3, 3, 1.21, false, true, " !"},
        {2, 2, 1.0, true, false, ""},
        {2, 3, 1.0, false, false, " in 2 of 3 runs"},
        {2, 3, 1.5, false, true, " ! in 2 of 3 runs"},
        {1, 3, 1.0, false, false, " in 1 of 3 runs"},
        {1, 1, 1.0, false, false, ""},
    };
    for (const Case& k : cases) {
        // The Stats is filled by hand, so the verdicts are shown to rest on the counts, the spread
        // and the defaults of the other fields, without a comparison around them.
        Stats s;
        s.count = k.count;
        s.of_runs = k.of_runs;
        s.spread = k.spread;
        SCOPED_TRACE(std::to_string(k.count) + " of " + std::to_string(k.of_runs) + " at " + std::to_string(k.spread));
        EXPECT_EQ(s.repeatable(), k.repeatable);
        EXPECT_EQ(s.unrepeatable(), k.unrepeatable);
        // The marks have a fixed order, the "!" before the count of runs, and a figure that every
        // run has gets no count at all.
        EXPECT_EQ(figure_marks(s), k.marks);
    }
}

TEST_F(CompareTest, ResultsFileWithoutItsRawSuiteHasNoAccessRateRatherThanNA)
{
    // A raw suite that did not run leaves every raw figure 0, its transfer
    // rates too: its access rates are missing, not an overhead below what
    // the method resolves.
    std::string b = results_file("run", 1.0);
    // Overwrites the six raw doubles at offsets 23, 31 and so on to 63. The replacement is as long
    // as what it replaces, so the file keeps its 119 bytes and is not refused for its size. The
    // mixes from offset 71 on stay.
    for (int k = 0; k < 6; ++k) {
        std::string zero;
        put_double(&zero, 0.0);
        b.replace(3 + 20 + 8 * static_cast<std::size_t>(k), 8, zero);
    }
    Comparison c = compare({file("run.DAT", b)});
    for (const char* figure : {"raw_read_accesses", "raw_write_accesses"}) {
        const Stats& s = c.cells[row_of(c, figure)][0];
        // No value and no "not available" flag: the figure is plainly missing. The next test has
        // an access rate of 0 beside a transfer rate of 2.0, and that pair is what reads as not
        // available.
        EXPECT_EQ(s.count, 0) << figure;
        EXPECT_FALSE(s.not_available) << figure;
    }
    EXPECT_EQ(comparison_text(c).find("N/A"), std::string::npos);
}

TEST_F(CompareTest, ResultsFileZeroAccessRateIsNotAvailableAsInItsReport)
{
    // The run's raw overhead was N/A: its report has no access rates, its
    // results file stores 0.
    json r = report(1.0);
    r["raw_overhead"]["read_accesses_per_second"] = nullptr;
    r["raw_overhead"]["write_accesses_per_second"] = nullptr;
    std::string j = file("run.json", r.dump());
    // The access rate of the reads is stored as 0 while their transfer rate stays 2.0, so the raw
    // suite did run. The write access rate keeps its 50.
    std::string dat = file("run.DAT", results_file("run", 1.0, 0.0));
    Comparison c = compare({dat, j});
    std::string table = comparison_text(c);
    expect_golden(table, "not_available_access_rate.txt");
    EXPECT_EQ(c.cells[row_of(c, "raw_read_accesses")][0].count, 0);
    EXPECT_EQ(c.cells[row_of(c, "raw_read_accesses")][1].count, 0);
    // A zero would be printed as "0.0000", as the number test below shows, so this text must not
    // occur anywhere in the table.
    EXPECT_EQ(table.find("0.0000"), std::string::npos);
    std::string svg = comparison_svg(c, 0, 1, 1);
    // The chart must draw no bar for the figure. A text of the class "missing" takes its place, so
    // the gap is visible and is not mistaken for a bar of zero width.
    EXPECT_EQ(svg.find("data-figure=\"raw_read_accesses\" data-column=\"0\" data-value"), std::string::npos);
    EXPECT_NE(svg.find("<text class=\"missing\" data-figure=\"raw_read_accesses\" data-column=\"0\""), std::string::npos);
}

TEST_F(CompareTest, ColumnsAreNamedByFileNameAndADifferingDescription)
{
    struct Case {
        const char* file;
        const char* description;
        const char* label;
    };
    // The description is added in brackets when it tells more than the file name. It is left out
    // when it is the name without its extension, a path that ends in that name, or the first 20
    // characters of a name that did not fit the field. Without the last rule the two long names
    // would carry the same useless addition.
    const Case cases[] = {
        {"res2.DAT", "res2", "res2"},
        {"copy.DAT", "res2", "copy (res2)"},
        {"res3.DAT", "/tmp/runs/res3", "res3"},
        {"a_rather_long_results_name_one.DAT", "a_rather_long_result", "a_rather_long_results_name_one"},
        {"a_rather_long_results_name_two.DAT", "a_rather_long_result", "a_rather_long_results_name_two"},
        {"plain", "", "plain"},
    };
    std::vector<std::string> paths;
    for (const Case& k : cases) paths.push_back(file(k.file, results_file(k.description, 1.0)));
    Comparison c = compare(paths);
    ASSERT_EQ(c.columns.size(), sizeof cases / sizeof cases[0]);
    for (std::size_t k = 0; k < c.columns.size(); ++k) EXPECT_EQ(c.columns[k].label, cases[k].label);
    // One name in two directories: the labels are told apart.
    mkdir(path("other").c_str(), 0755);
    Comparison twins = compare({paths[0], file("other/res2.DAT", results_file("res2", 2.0))});
    // Both files are called res2.DAT and describe themselves as res2, so name and description
    // together cannot separate them. The test asks that the labels differ, not how.
    EXPECT_NE(twins.columns[0].label, twins.columns[1].label);
}

TEST_F(CompareTest, GroupsAreMatchedAsPathsAndMustMatch)
{
    std::string r1 = file("r1.json", report(1.0).dump()), r2 = file("r2.json", report(1.1).dump());
    std::string other = file("other.json", report(3.0, "/dev/nvme0n1").dump());
    std::string a = file("a.dat", results_file("a", 1.0)), b = file("b.dat", results_file("b", 1.3));
    // The group joins the two results files, positions 3 and 4. The other three are sorted by the
    // usual rule: two reports of one drive share a column, and the report of another device stands
    // alone.
    Comparison c = compare({r1, r2, other, a, b}, {{3, 4}});
    ASSERT_EQ(c.columns.size(), 3u);
    EXPECT_EQ(c.columns[0].label, "ext4 on /dev/sdb (2 runs)");
    EXPECT_EQ(c.columns[1].label, "other");
    EXPECT_EQ(c.columns[2].label, "a+b (2 runs)");
    const Stats& drive = c.cells[row_of(c, "app_0")][0];
    EXPECT_EQ(drive.count, 2);
    EXPECT_DOUBLE_EQ(drive.median, 105.0);
    EXPECT_NEAR(drive.spread, 1.1, 1e-12);
    EXPECT_TRUE(drive.repeatable());
    // A group given by hand is held to the same limit as one found by itself: scales 1.0 and 1.3
    // are 1.3 apart, more than 1.2.
    EXPECT_TRUE(c.cells[row_of(c, "app_0")][2].unrepeatable());  // 1.3 apart
    EXPECT_EQ(c.cells[row_of(c, "time_read_64")][2].count, 0);  // rows only reports have are missing, never 0, for results files
    std::string csv = comparison_csv(c);
    std::size_t line = csv.find("Workstation Environment (CAD / CAM),I/O per s,ext4 on /dev/sdb (2 runs),2,2,105,100,110");
    ASSERT_NE(line, std::string::npos) << csv;
    // The search is limited to the one line of the first column, since ",yes,no," may also stand
    // in other rows.
    EXPECT_NE(csv.substr(line, csv.find('\n', line) - line).find(",yes,no,1,"), std::string::npos);

    // Through the command line (in the start directory): a group name written
    // another way than the argument is the same file; one that names no input
    // is refused.
    std::string out;
    // The second file is reached through the parent directory and the last part of the start
    // directory's name. The group calls it "./b.dat" and the first file by its bare name.
    // Comparing the strings would find neither, so the names have to be resolved to files first.
    EXPECT_EQ(compare_main_with({a, "../" + start_dir.substr(start_dir.rfind('/') + 1) + "/b.dat", "--group=a.dat,./b.dat"},
                                &out),
              0);
    EXPECT_NE(out.find("a+b (2 runs)"), std::string::npos) << out;
    // The name in the group does not belong to an input. The status is 2 and standard output stays
    // empty, so no table with a wrong grouping can be taken for a result.
    EXPECT_EQ(compare_main_with({a, b, "--group=" + path("runs/a.dat") + "," + b}, &out), 2);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(compare_main_with({a, b, "--group=" + a, "--group=" + a + "," + b}), 2);  // one file in two groups
}

TEST_F(CompareTest, OnlyRegularFilesOfBoundedSizeAreRead)
{
    std::string good = results_file("good", 1.0);
    std::string nan_figure = good, negative = good;
    std::string bits;
    put_double(&bits, std::numeric_limits<double>::quiet_NaN());
    // Offset 23 is the first raw figure and, below, 71 the first mix, so a bad value is looked for
    // in both parts of the file.
    nan_figure.replace(23, 8, bits);
    // put_double appends, so without this the second replacement would be 16 bytes long. The file
    // would then have 127 bytes and be refused for its size instead of its negative figure.
    bits.clear();
    put_double(&bits, -1.0);
    negative.replace(71, 8, bits);
    json missing = report(1.0);
    missing.erase("applications");
    json wrong_types = report(1.0);
    // The member is there but holds a number where a text belongs. The expected reason is the one
    // for an absent member, now with the path "drive"."device".
    wrong_types["drive"]["device"] = 7;
    json bad_schema = report(1.0);
    bad_schema["schema_version"] = "two";
    mkdir(path("a_directory").c_str(), 0755);
    // Asserted, not merely expected: without the FIFO its case would fail for a path that does not
    // exist and say nothing about FIFOs.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
    struct Case {
        std::string name;
        std::string bytes;  // written unless empty and named by name alone
        const char* reason;
    };
    // The reasons follow the stage at which a file is refused. "three" has the signature and fails
    // on length, "foreign" has the length and fails on the signature. "deep" starts with a bracket
    // and is not taken for a report, while "deep_json" starts with a brace and fails as JSON.
    // "huge" has two braces around as many blanks as the limit allows, two bytes too many.
    const Case cases[] = {
        {"empty", "", "too short"},
        {"three", good.substr(0, 3), "holds 119 bytes, this one 3"},
        {"cut", good.substr(0, 118), "holds 119 bytes, this one 118"},
        {"foreign", "XYZ" + good.substr(3), "neither a results data file"},
        {"nan", nan_figure, "not a number or negative"},
        {"negative", negative, "not a number or negative"},
        {"missing", missing.dump(), "without \"applications\""},
        {"types", wrong_types.dump(), "without \"drive\".\"device\""},
        {"schema", bad_schema.dump(), "\"schema_version\" is not a version number"},
        {"cut_json", "{\"version\": ", "not valid JSON"},
        {"deep", std::string(100000, '[') , "neither a results data file"},
        {"deep_json", "{\"a\":" + std::string(100000, '['), "not valid JSON"},
        {"huge", "{" + std::string(MOST_INPUT_BYTES, ' ') + "}", "larger than 32 MiB"},
    };
    std::vector<std::string> args;
    for (const Case& k : cases) args.push_back(file(k.name, k.bytes));
    // These are not written by file(), because their kind or absence is the point. Reading
    // /dev/zero would never reach an end, and opening a FIFO for reading normally waits for a
    // writer, so the kind has to be settled before the contents are read.
    const std::pair<std::string, const char*> specials[] = {
        {path("a_directory"), "a directory, not a regular file"},
        {path("fifo"), "a FIFO, not a regular file"},  // no writer: named at once, not waited for
        {"/dev/zero", "a character device, not a regular file"},
        {path("nowhere"), "No such file or directory"},
    };
    // The loop runs over the table first and then over the special paths. The 4 is the number of
    // those paths and has to follow when one is added.
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0] + 4; ++i) {
        bool special = i >= sizeof cases / sizeof cases[0];
        std::string name = special ? specials[i - sizeof cases / sizeof cases[0]].first : args[i];
        const char* expected = special ? specials[i - sizeof cases / sizeof cases[0]].second : cases[i].reason;
        // The special paths join the arguments here, so after the loop the list holds all 17 bad
        // inputs for the one call of compare_main.
        if (special) args.push_back(name);
        CompareInput run;
        std::string reason;
        EXPECT_FALSE(read_compare_input(name, &run, &reason)) << name;
        EXPECT_NE(reason.find(expected), std::string::npos) << name << ": " << reason;
    }
    // All bad: status 2, nothing on standard output and no chart written.
    args.push_back("--svg=" + path("chart.svg"));
    std::string out;
    // With no usable input the run ends with status 2 before it writes. The chart is asked for in
    // the same call to show that the option does not leave an empty or half-made file.
    EXPECT_EQ(compare_main_with(args, &out), 2);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(read_text_file(path("chart.svg")).empty());
}

TEST(ByteText, InvalidBytesAreReplacedControlsShownAndTheRestKept)
{
    const std::string R = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        std::string bytes, utf8, visible, xml;
    };
    // The three functions go further step by step. valid_utf8 replaces bad bytes and keeps
    // controls, visible_text also writes controls as escapes, and xml_text also escapes markup.
    // Each bad byte gets its own replacement, so a surrogate of three bytes gives three. The
    // literal for C1 is split in two because a hexadecimal escape would otherwise swallow the
    // digits "31". The text with a zero byte needs its length given.
    const Case cases[] = {
        {"plain", "plain", "plain", "plain"},
        {"r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"Caf\xE9", "Caf" + R, "Caf" + R, "Caf" + R},                              // Latin-1
        {"r\xC3\xA9sum\xC3", "r\xC3\xA9sum" + R, "r\xC3\xA9sum" + R, "r\xC3\xA9sum" + R},  // cut inside a character
        {"\xC0\xAF", R + R, R + R, R + R},                                       // overlong "/"
        {"\xED\xA0\x80", R + R + R, R + R + R, R + R + R},                       // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R, R + R + R + R, R + R + R + R},      // past U+10FFFF
        {"\xFF", R, R, R},
        {"\x1B[2J", "\x1B[2J", "\\x1B[2J", "\\x1B[2J"},
        {"a\tb\nc\rd\x7F", "a\tb\nc\rd\x7F", "a\\x09b\\x0Ac\\x0Dd\\x7F", "a\\x09b\\x0Ac\\x0Dd\\x7F"},
        {std::string("n\0ul", 4), std::string("n\0ul", 4), "n\\x00ul", "n\\x00ul"},
        {"\xC2\x9B" "31m", "\xC2\x9B" "31m", "\\u009B31m", "\\u009B31m"},                // C1 CSI
        {"\xEF\xBF\xBE", "\xEF\xBF\xBE", "\\uFFFE", "\\uFFFE"},
        {"<a & 'b'> \"c\"", "<a & 'b'> \"c\"", "<a & 'b'> \"c\"", "&lt;a &amp; &apos;b&apos;&gt; &quot;c&quot;"},
    };
    for (const Case& k : cases) {
        // The visible form labels the failures because the raw bytes could disturb the terminal
        // they are printed on.
        EXPECT_EQ(valid_utf8(k.bytes), k.utf8) << k.visible;
        EXPECT_EQ(visible_text(k.bytes), k.visible) << k.visible;
        EXPECT_EQ(xml_text(k.bytes), k.xml) << k.visible;
    }
}

TEST_F(CompareTest, TextsFromInputsReachEveryFormatSafely)
{
    // The text holds an escape sequence, a lone Latin-1 byte, a valid two-byte character, a comma
    // and quotes. At 12 bytes it fits the 20 of the description field uncut.
    std::string hostile = "\x1B[2J\xE9t\xC3\xA9,\"x\"";
    // The file name is text from outside as well, and it becomes part of the column's label.
    std::string a = file("a\x1B]0;x\x07.dat", results_file(hostile.c_str(), 1.0));
    json r = report(1.0, "/dev/sdX");
    r["user_cases"][0]["name"] = "Caf\x1B[31m";
    std::string bytes = r.dump();
    // The bad byte goes into the finished text because dump() throws on a string that is not
    // UTF-8. Both device names are 8 bytes long, so the rest of the report keeps its place.
    bytes.replace(bytes.find("/dev/sdX"), 8, "/dev/sd\xE9");  // a report that is no UTF-8
    std::string j = file("r.json", bytes);
    Comparison c = compare({a, j});
    std::string text = comparison_text(c), csv = comparison_csv(c);
    for (const std::string& out : {text, csv}) {
        EXPECT_EQ(out.find('\x1B'), std::string::npos);
        // A text that valid_utf8 leaves as it is holds no invalid byte, so the function serves as
        // the test.
        EXPECT_EQ(valid_utf8(out), out);
    }
    EXPECT_NE(text.find("\\x1B[2J\xEF\xBF\xBDt\xC3\xA9"), std::string::npos) << text;
    // In the CSV the label is quoted because of its comma, and its inner quotes are doubled. The
    // control characters appear as visible escapes.
    EXPECT_NE(csv.find("\"a\\x1B]0;x\\x07 (\\x1B[2J\xEF\xBF\xBDt\xC3\xA9,\"\"x\"\")\""), std::string::npos) << csv;
    json parsed = json::parse(comparison_json(c));
    // In the JSON the control characters survive: the format has escapes of its own, and parsing
    // gives them back. The invalid byte is replaced here too.
    EXPECT_EQ(parsed["columns"][0], "a\x1B]0;x\x07 (\x1B[2J\xEF\xBF\xBDt\xC3\xA9,\"x\")");
    std::string svg = comparison_svg(c, 0, 1, 1);
    EXPECT_EQ(valid_utf8(svg), svg);
    // Five of these characters are controls that must not reach the SVG, and the tab is among
    // those shown as escapes in texts as well. The length is given with the literal; the newline
    // is not in the set because the chart's own lines use it.
    EXPECT_EQ(svg.find_first_of(std::string("\x01\x02\x07\x1B\t\r", 6)), std::string::npos);
    EXPECT_NE(svg.find("Caf\\x1B[31m (I/O per s)"), std::string::npos);
    EXPECT_NE(svg.find("Drives: ext4 on /dev/sd\xEF\xBF\xBD"), std::string::npos);
}

TEST(CompareNumber, FourOrFiveDigitsAndNeverCut)
{
    // Small figures get four decimals, those from 1 two, those from 100 one. From 1e15 on the
    // exponent form takes over, so the width stays bounded without cutting digits off. 9.99e14 is
    // the widest plain number tried.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.0000"}, {0.03664, "0.0366"}, {1.0, "1.00"}, {99.994, "99.99"}, {100.0, "100.0"},
        {123456.78, "123456.8"}, {9.99e14, "999000000000000.0"}, {1e15, "1.0000e+15"}, {1e39, "1.0000e+39"},
        {1.7976931348623157e308, "1.7977e+308"}, {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(compare_number(v), text);
}

TEST_F(CompareTest, ChartHasPanelsAndABarWithItsValueForEveryFigure)
{
    std::string a = file("a.dat", results_file("a & <b>", 1.0));
    json r2 = report(1.4);
    r2["started"] = "2026-12-22T09:30:00+00:00";
    json r3 = report(1.0);
    r3["fat_read_latency_seconds"] = 0.0;
    std::string f1 = file("r1.json", report(1.0).dump()), f2 = file("r2.json", r2.dump()), f3 = file("r3.json", r3.dump());
    // The results file is column 0 and the three reports of one drive are column 1. The tests
    // below rely on these positions.
    Comparison c = compare({a, f1, f2, f3});
    std::string svg = comparison_svg(c, 0, 1, 1);
    std::string table = comparison_text(c);
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\"", 0), 0u);
    EXPECT_NE(svg.find("a (a &amp; &lt;b&gt;)"), std::string::npos);  // texts are escaped
    EXPECT_NE(svg.find("Drives: ext4 on /dev/sdb; results data files"), std::string::npos);
    EXPECT_NE(svg.find("Runs from 2026-12-20 to 2026-12-22; results data files carry no date"), std::string::npos);
    for (const char* heading : {"Accesses and operations per second: higher is better",
                                "Transfer rates in MiB/s: higher is better", "Times: lower is better"})
        EXPECT_NE(svg.find(heading), std::string::npos) << heading;
    // The patterns depend on the order of the attributes: class, figure, column, value. A chart
    // that writes them in another order would give no matches, and the counts below would fail.
    std::regex bar("<rect class=\"bar\" data-figure=\"([^\"]+)\" data-column=\"([0-9]+)\" data-value=\"([^\"]+)\"");
    std::regex value("<text class=\"value\" data-figure=\"([^\"]+)\" data-column=\"([0-9]+)\"[^>]*>([^<]+)</text>");
    std::set<std::string> bars, values;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), bar); it != std::sregex_iterator(); ++it) {
        const Stats& s = c.cells[row_of(c, (*it)[1].str())][std::stoul((*it)[2].str())];
        // The bar carries the median as compare_number prints it, without a unit. The text beside
        // the bar uses figure_text, which chooses the unit for a time.
        EXPECT_EQ((*it)[3].str(), compare_number(s.median));
        bars.insert((*it)[1].str() + "/" + (*it)[2].str());
    }
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), value); it != std::sregex_iterator(); ++it) {
        const Stats& s = c.cells[row_of(c, (*it)[1].str())][std::stoul((*it)[2].str())];
        // A time is shown in the unit that fits it, as the table shows it.
        const std::string shown = figure_text(s.median, c.rows[row_of(c, (*it)[1].str())].kind);
        EXPECT_EQ((*it)[3].str(), shown + (s.unrepeatable() ? " !" : ""));
        // The same text has to occur in the table, so chart and table cannot round one figure in
        // two ways.
        EXPECT_NE(table.find(shown), std::string::npos);
        values.insert((*it)[1].str() + "/" + (*it)[2].str());
    }
    // 10 figures in both columns, 10 more (eight times, FAT read, mail) in the reports' column only;
    // FAT write is missing in both, the other ten missing in the results file's column.
    EXPECT_EQ(bars.size(), 10u * 2 + 10);
    // Equal sets mean that every bar has its value beside it and that no value stands without a
    // bar.
    EXPECT_EQ(values, bars);
    std::size_t missing = 0;
    for (std::size_t at = svg.find("class=\"missing\""); at != std::string::npos; at = svg.find("class=\"missing\"", at + 1))
        ++missing;
    // With 22 figures in two columns there are 44 places: 30 bars and 12 missing ones would leave
    // 2 over, so the count follows the list above instead: ten for the results file and one FAT
    // write in both columns.
    EXPECT_EQ(missing, 10u + 2);
    // The median of 1.0, 0 and 1.0 ms is drawn, not left out; a zero is a zero-width bar.
    EXPECT_TRUE(bars.count("fat_read/1"));
    // A single report whose latency is 0 gives a median of 0, the hardest case for a chart that
    // might treat zero as absent.
    json zero = report(1.0);
    zero["fat_read_latency_seconds"] = 0.0;
    Comparison z = compare({file("z.json", zero.dump())});
    // The bar starts at x 300, the left edge of the plot, and carries the value 0.0000, unlike the
    // "missing" text of an absent figure.
    EXPECT_NE(comparison_svg(z, 0, 1, 1).find("data-figure=\"fat_read\" data-column=\"0\" data-value=\"0.0000\" x=\"300\" "
                                             "y=\"" ),
              std::string::npos);
    EXPECT_NE(svg.find("class=\"whisker\""), std::string::npos);
    EXPECT_NE(svg.find("class=\"reference\""), std::string::npos);
}

TEST_F(CompareTest, MoreThanTwelveColumnsGoIntoFurtherCharts)
{
    std::vector<std::string> args;
    // The scales 1 to 13 and the empty descriptions give 13 results files with a column each, one
    // more than a chart takes.
    for (int k = 0; k < 13; ++k)
        args.push_back(file("r" + std::to_string(k) + ".dat", results_file("", 1.0 + k)));
    args.push_back("--svg=" + path("chart.svg"));
    ASSERT_EQ(compare_main_with(args), 0);
    // The further chart gets its number before the extension, so "chart.svg" is followed by
    // "chart-2.svg".
    std::string first = read_text_file(path("chart.svg")), second = read_text_file(path("chart-2.svg"));
    std::regex column("data-column=\"([0-9]+)\"");
    auto columns_in = [&](const std::string& svg) {
        std::set<int> seen;
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), column); it != std::sregex_iterator(); ++it)
            seen.insert(std::stoi((*it)[1].str()));
        return seen;
    };
    EXPECT_EQ(columns_in(first).size(), MOST_CHART_COLUMNS);
    EXPECT_EQ(*columns_in(first).rbegin(), 11);
    // The thirteenth column keeps its number 12 in the second chart. The numbering is that of the
    // whole comparison and does not start again with each file.
    EXPECT_EQ(columns_in(second), std::set<int>{12});
    EXPECT_NE(first.find("(chart 1 of 2)"), std::string::npos);
    EXPECT_NE(second.find("(chart 2 of 2)"), std::string::npos);
    EXPECT_TRUE(read_text_file(path("chart-3.svg")).empty());
}

TEST_F(CompareTest, FiguresOfADisturbedMeasurementAreMarked)
{
    // The second run's 8 KB read and its Transaction mix were disturbed; the
    // first run (schema version 1, no access times) has nothing to mark.
    json busy = report(1.1);
    // The access times below are given together with schema version 2. The position 2 in "raw" is
    // the 8192-byte row, and position 1 in "applications" the Transaction mix.
    busy["schema_version"] = 2;
    busy["raw"][2]["read_access_times"] = {{"count", 10}, {"disturbed", true}};
    busy["raw"][2]["write_access_times"] = {{"count", 10}, {"disturbed", false}};
    busy["applications"][1]["access_times"] = {{"count", 10}, {"disturbed", true}};
    // One quarter is null and the other holds nothing but its mark, so the reader has to accept
    // both.
    busy["fat_access_times"] = {{"read_first_quarter", nullptr}, {"write_last_quarter", {{"disturbed", true}}}};
    std::string quiet = file("quiet.json", report(1.0, "/dev/sdc").dump()), loaded = file("busy.json", busy.dump());
    Comparison c = compare({quiet, loaded});
    // Gives the marks of the two columns for a row, the quiet run first. It looks the row up by
    // key and records an unknown one as a failure.
    auto marked = [&](const std::string& key) {
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            if (c.rows[r].key == key) return std::make_pair(c.cells[r][0].disturbed, c.cells[r][1].disturbed);
        ADD_FAILURE() << key;
        return std::make_pair(false, false);
    };
    struct Case { const char* key; bool busy; };
    // A disturbed 8 KB read marks its own time, while the write of the same size and the other
    // sizes stay unmarked. Both raw access rates are marked, although no raw write was. The FAT
    // write is marked even though its latency is null in this report, so a mark does not depend on
    // a figure being there.
    const Case cases[] = {{"time_read_8192", true},      {"time_write_8192", false}, {"time_read_512", false},
                          {"raw_read_accesses", true},   {"raw_write_accesses", true}, {"fat_write", true},
                          {"fat_read", false},           {"app_1", true},            {"app_0", false},
                          {"raw_read_rate", false}};
    for (const Case& k : cases) {
        EXPECT_FALSE(marked(k.key).first) << k.key;
        EXPECT_EQ(marked(k.key).second, k.busy) << k.key;
    }
    std::string text = comparison_text(c);
    EXPECT_NE(text.find("~ marks a figure whose measurement was marked"),
              std::string::npos)
        << text;
    std::size_t row = text.find("Transaction Environment (Transact.)");
    ASSERT_NE(row, std::string::npos);
    // The row is cut out up to its line end, so that the figure is looked for in the Transaction
    // row alone.
    std::string line = text.substr(row, text.find('\n', row) - row);
    // The mix has 110 in the quiet run and 110 x 1.1 = 121 in the busy one, hence the ratio 1.10.
    // A column of one run shows a bare "~"; the counted form such as "~1/3" belongs to columns of
    // several.
    EXPECT_NE(line.find("121.0 ~ (1.10)"), std::string::npos) << line;
    // Without a disturbed figure the table has no legend for the mark.
    EXPECT_EQ(comparison_text(compare({quiet})).find("~ marks"), std::string::npos);
}

TEST_F(CompareTest, ReportsAreReadAsJsonReadsThemWithTheirBucketsPassedOver)
{
    // A report as text, with its first raw row's read times holding buckets.
    json with_times = report(1.0);
    with_times["raw"][0]["read_access_times"] = {{"count", 3}, {"disturbed", false}, {"buckets", json::array()}};
    const std::string base = with_times.dump();
    // Works on a copy of the base text and replaces the first occurrence. The patterns have no
    // blanks after the colon because dump() writes none. A pattern that is not found is reported,
    // and the replace then throws, so a case cannot pass silently on unchanged text.
    auto replaced = [&](const std::string& what, const std::string& with) {
        std::string text = base;
        std::size_t at = text.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return text.replace(at, what.size(), with);
    };
    // As many opening as closing brackets, so the depth is the one property that can make the text
    // unacceptable.
    auto nested = [](std::size_t lists) { return std::string(lists, '[') + std::string(lists, ']'); };
    const std::string deep = nested(2000);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // nullptr: read
        const char* left_out;
    };
    // The second "exit_status" in the doubled name is the 0 of the base, and it wins over the 3
    // put in front, so the run is not left out. 18446744073709551616 is 2^64, fits no integer type
    // and gives no status; one less is the largest unsigned value and turns into -1 as a status.
    // 1e400 has no double and is refused, while 1e-400 merely shrinks to a tiny or zero figure and
    // is accepted.
    const Case cases[] = {
        // Buckets are passed over unparsed: only their brackets must close.
        {"buckets of any content", replaced("\"buckets\":[]", "\"buckets\":[[1 2],{], q, " + deep + "]"), nullptr, ""},
        {"any member passed over", replaced("\"count\":3", "\"count\":[1 2]"), nullptr, ""},
        {"buckets left open", replaced("\"buckets\":[]", "\"buckets\":[[1,2]"), "not valid JSON", ""},
        {"text after the object", base + " x", "not valid JSON", ""},
        {"a second object", base + "{}", "not valid JSON", ""},
        {"a closing brace too many", base + "}", "not valid JSON", ""},
        {"a name given twice keeps its last value", "{\"exit_status\":3," + base.substr(1), nullptr, ""},
        {"a leading zero", replaced("\"exit_status\":0", "\"exit_status\":00"), "not valid JSON", ""},
        {"a negative leading zero", replaced("\"exit_status\":0", "\"exit_status\":-01"), "not valid JSON", ""},
        {"a figure beyond the doubles", replaced("\"fat_read_latency_seconds\":0.001", "\"fat_read_latency_seconds\":1e400"),
         "not valid JSON", ""},
        {"an integer beyond 64 bits is no status", replaced("\"exit_status\":0", "\"exit_status\":18446744073709551616"),
         nullptr, "no exit status"},
        {"the largest unsigned integer", replaced("\"exit_status\":0", "\"exit_status\":18446744073709551615"), nullptr,
         "ended with status -1"},
        {"a lone surrogate", replaced("\"version\":\"1.1\"", "\"version\":\"\\ud800\""), "not valid JSON", ""},
        {"an escaped name", replaced("\"exit_status\":0", "\"exit_\\u0073tatus\":0"), nullptr, ""},
        {"too deep outside the buckets", replaced("\"warnings\":[]", "\"warnings\":" + deep), "1000 levels deep", ""},
        // The report is at level 1: 999 lists in it reach level 1000, the deepest followed.
        {"nested to the bound", replaced("\"warnings\":[]", "\"warnings\":" + nested(999)), nullptr, ""},
        {"nested past the bound", replaced("\"warnings\":[]", "\"warnings\":" + nested(1000)), "1000 levels deep", ""},
        {"a tiny figure is a figure", replaced("\"fat_read_latency_seconds\":0.001", "\"fat_read_latency_seconds\":1e-400"),
         nullptr, ""},
    };
    for (const Case& k : cases) {
        CompareInput run;
        std::string reason;
        bool read = read_compare_input(file("case.json", k.bytes), &run, &reason);
        EXPECT_EQ(read, k.reason == nullptr) << k.what << ": " << reason;
        // An accepted report still has to say whether it is left out, and the empty text means
        // that it takes part. The two questions are separate: a report can be readable and yet
        // have no usable status.
        if (k.reason) EXPECT_NE(reason.find(k.reason), std::string::npos) << k.what << ": " << reason;
        else EXPECT_EQ(run.left_out, k.left_out) << k.what;
        // The same bytes in memory read alike.
        CompareInput again;
        std::string reason_again;
        // Memory and file have to agree in the result and in the exact reason, so the reason
        // cannot name the file; the callers put the path before it.
        EXPECT_EQ(read_compare_bytes(k.bytes, &again, &reason_again), read) << k.what;
        EXPECT_EQ(reason_again, reason) << k.what;
    }
    // A report read after a larger one is read at its own size.
    CompareInput small;
    std::string reason;
    // The 100000 blanks inside the buckets make this file much larger than the next one. If
    // anything of it were still held when the smaller is read, there would be text after the
    // object's end and the second read would fail.
    ASSERT_TRUE(read_compare_input(file("big.json", replaced("\"buckets\":[]", "\"buckets\":[" + std::string(100000, ' ') + "]")),
                                   &small, &reason));
    ASSERT_TRUE(read_compare_input(file("small.json", base), &small, &reason)) << reason;
    // The latency of 0.001 s becomes 1.0, since times are held in milliseconds.
    EXPECT_DOUBLE_EQ(small.values.at("fat_read"), 1.0);
}

TEST_F(CompareTest, ExtremeFiguresGiveFiniteMediansRatiosAndSpreads)
{
    constexpr double MAX = std::numeric_limits<double>::max();
    constexpr double TINY = std::numeric_limits<double>::denorm_min();
    struct Case {
        std::vector<double> first, second;  // the runs of the two columns
        double median, ratio, spread;       // the second column's
    };
    // The sum of two values near the largest double overflows, so the middle of MAX and MAX / 2
    // has to come out as 0.75 MAX without passing through 1.5 MAX. A ratio too large for a double
    // is held at MAX, such as 1 over the smallest denormal, and one too small becomes 0. The last
    // case shows that ordinary figures are untouched: 1 and 3 give median 2 and spread 3.
    const Case cases[] = {
        {{1.0}, {1.7e308, 1.7e308}, 1.7e308, 1.7e308, 1.0},
        {{1.0}, {MAX, MAX}, MAX, MAX, 1.0},
        {{2.0}, {MAX, MAX / 2}, 0.75 * MAX, 0.375 * MAX, 2.0},
        {{1.0}, {0.0, MAX}, MAX / 2, MAX / 2, MAX},  // a spread from 0: unbounded
        {{TINY}, {1.0, 1.0}, 1.0, MAX, 1.0},         // a ratio beyond the doubles
        {{1e-300}, {1e300}, 1e300, MAX, 1.0},
        {{MAX}, {TINY, TINY}, TINY, 0.0, 1.0},
        {{1.0}, {1.0, 3.0}, 2.0, 2.0, 3.0},  // ordinary figures as ever
    };
    for (const Case& k : cases) {
        std::vector<CompareInput> inputs;
        std::vector<std::vector<std::size_t>> groups(2);
        for (int column = 0; column < 2; ++column)
            for (double v : column ? k.second : k.first) {
                CompareInput in;
                in.name = "r" + std::to_string(inputs.size());
                in.values["app_0"] = v;
                // The position is taken before the input is added, so it is the index that the
                // input is about to get.
                groups[static_cast<std::size_t>(column)].push_back(inputs.size());
                inputs.push_back(in);
            }
        Comparison c = build_comparison(inputs, groups);
        const std::size_t row = row_of(c, "app_0");
        const Stats& s = c.cells[row][1];
        std::string what = compare_number(k.second.front()) + " over " + compare_number(k.first.front());
        EXPECT_DOUBLE_EQ(s.median, k.median) << what;
        EXPECT_DOUBLE_EQ(figure_ratio(s.median, c.cells[row][0].median), k.ratio) << what;
        EXPECT_DOUBLE_EQ(s.spread, k.spread) << what;
        for (const std::string& out : {comparison_text(c), comparison_csv(c), comparison_json(c)}) {
            EXPECT_EQ(out.find("inf"), std::string::npos) << what << "\n" << out;
            // The search covers the whole output, so a heading or legend with a word that contains
            // "inf" or "nan" would also fail here.
            EXPECT_EQ(out.find("nan"), std::string::npos) << what << "\n" << out;
        }
        EXPECT_FALSE(json::parse(comparison_json(c)).is_discarded());
    }
    // Two reports of 1.7e308 accesses a second: the table shows them as they are.
    json huge = report(1.0);
    huge["applications"][0]["io_per_second"] = 1.7e308;
    // The width 0 sets no limit, so the long cell stands in the table and is not moved to a note.
    std::string table = comparison_text(compare({file("h1.json", huge.dump()), file("h2.json", huge.dump())}), 0);
    EXPECT_NE(table.find("1.7000e+308 [1.7000e+308-1.7000e+308] x1.00"), std::string::npos) << table;
}

TEST_F(CompareTest, ResultsFileIsReadAsTheRunWritesIt)
{
    ResultsFigures written{};
    // The values are 10.5, 11.5, 20.5, 21.5, 30.5 and 31.5, no two alike, so a swap of rows or
    // columns in the encoder shows in the bytes.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column) written.raw[row][column] = 10.0 * (row + 1) + column + 0.5;
    for (int k = 0; k < APPLICATION_TEST_COUNT; ++k) written.applications[k] = 100.0 + k;
    // The rest of the array is filled with zeros, which gives the padding that the file needs
    // after a short description.
    char description[RESULTS_DESCRIPTION_BYTES] = {'d', 'i', 's', 'k'};
    uint8_t bytes[RESULTS_FILE_BYTES];
    encode_results_file(description, written, bytes);
    // The layout the original fixes: signature, description, then the doubles in order.
    std::string layout = "OIS" + std::string(description, sizeof description);
    // The expected bytes are built with put_double and not with the encoder, so a mistake in the
    // encoder cannot confirm itself.
    for (const auto& row : written.raw)
        for (double v : row) put_double(&layout, v);
    for (double v : written.applications) put_double(&layout, v);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes), layout);

    CompareInput run;
    std::string reason;
    ASSERT_TRUE(read_compare_bytes(layout, &run, &reason)) << reason;
    EXPECT_EQ(run.description, "disk");
    const std::pair<const char*, double> figures[] = {
        {"raw_read_accesses", written.raw[RAW_READ][0]}, {"raw_read_rate", written.raw[RAW_READ][1]},
        {"raw_write_accesses", written.raw[RAW_WRITE][0]}, {"raw_write_rate", written.raw[RAW_WRITE][1]},
        {"app_0", 100.0}, {"app_5", 105.0}};
    for (const auto& [key, value] : figures) EXPECT_EQ(run.values.at(key), value) << key;
    // One byte more than the field, to leave room for a terminator when a description fills all of
    // its bytes.
    char read_description[RESULTS_DESCRIPTION_BYTES + 1];
    ResultsFigures read_back;
    ASSERT_TRUE(decode_results_file(bytes, sizeof bytes, read_description, &read_back));
    // The comparison is by bytes, so the round trip has to keep the figures exactly and not just
    // closely.
    EXPECT_EQ(std::memcmp(read_back.raw, written.raw, sizeof written.raw), 0);
    // A length one byte short is refused, although the signature and nearly all figures are there.
    EXPECT_FALSE(decode_results_file(bytes, sizeof bytes - 1, read_description, &read_back));
}

TEST_F(CompareTest, PercentilesOfEachRawMeasurementAreReadInMilliseconds)
{
    json r = report(1.0);
    r["schema_version"] = 2;
    // The percentiles are given in seconds and expected in milliseconds, so 0.0001 becomes 0.1 and
    // 0.0005 becomes 0.5.
    r["raw"][2]["read_access_times"] = {{"p50_seconds", 0.0001}, {"p99_seconds", 0.0005}, {"disturbed", true}};
    r["raw"][2]["write_access_times"] = {{"p50_seconds", 0.002}, {"p99_seconds", 0.004}, {"disturbed", false}};
    r["raw"][1]["read_access_times"] = nullptr;  // not measured
    CompareInput run;
    std::string reason;
    ASSERT_TRUE(read_compare_input(file("p.json", r.dump()), &run, &reason)) << reason;
    const std::pair<const char*, double> figures[] = {
        {"p50_read_8192", 0.1}, {"p99_read_8192", 0.5}, {"p50_write_8192", 2.0}, {"p99_write_8192", 4.0}};
    for (const auto& [key, ms] : figures) EXPECT_DOUBLE_EQ(run.values.at(key), ms) << key;
    // A null and an absent member have the same result: no key at all, not a value of 0. The
    // 512-byte reads are null here, and the 64-byte writes have no access times.
    EXPECT_EQ(run.values.count("p50_read_512"), 0u);
    EXPECT_EQ(run.values.count("p99_write_64"), 0u);
    // One mark on the measurement covers the mean time and both percentiles, since they come from
    // the same accesses.
    for (const char* key : {"p50_read_8192", "p99_read_8192", "time_read_8192"}) EXPECT_EQ(run.disturbed.count(key), 1u) << key;
    for (const char* key : {"p50_write_8192", "p99_write_8192"}) EXPECT_EQ(run.disturbed.count(key), 0u) << key;
    // A percentile that is no figure is damage, as any figure's is.
    r["raw"][2]["write_access_times"]["p99_seconds"] = "slow";
    EXPECT_FALSE(read_compare_input(file("bad.json", r.dump()), &run, &reason));
    EXPECT_NE(reason.find("\"p99_seconds\" is not a figure"), std::string::npos) << reason;
}

// The probes' transfer rates' intervals are read in MiB/s beside their
// rates, an unbounded high end as infinite; a report without them has none.
TEST_F(CompareTest, TransferRateIntervalsAreReadInMebibytesPerSecond)
{
    json r = report(1.0);
    r["schema_version"] = 4;
    // A braced pair of numbers becomes an array because its first element is not a string. The
    // bounds are written as multiples of 1048576 so that they come back as 1.9 and 2.1.
    r["interval_read_rate_bytes_per_second"] = {1.9 * 1048576, 2.1 * 1048576};
    r["interval_write_rate_bytes_per_second"] = {1.25 * 1048576, nullptr};
    CompareInput run;
    std::string reason;
    ASSERT_TRUE(read_compare_input(file("rates.json", r.dump()), &run, &reason)) << reason;
    ASSERT_EQ(run.intervals.count("raw_read_rate"), 1u);
    EXPECT_DOUBLE_EQ(run.intervals.at("raw_read_rate").first, 1.9);
    EXPECT_DOUBLE_EQ(run.intervals.at("raw_read_rate").second, 2.1);
    ASSERT_EQ(run.intervals.count("raw_write_rate"), 1u);
    EXPECT_DOUBLE_EQ(run.intervals.at("raw_write_rate").first, 1.25);
    // The null stands for a high end without bound. It has to be read as infinity; taken as 0, it
    // would put the end below the low bound of 1.25.
    EXPECT_TRUE(std::isinf(run.intervals.at("raw_write_rate").second));
    CompareInput older;
    ASSERT_TRUE(read_compare_input(file("older.json", report(1.0).dump()), &older, &reason)) << reason;
    EXPECT_EQ(older.intervals.count("raw_read_rate"), 0u);
}

TEST(ChartAxis, RoundEndsAndTheLogarithmicSpan)
{
    struct Case {
        std::vector<double> values;
        double lowest;
        double start, end;
        bool logarithmic;
        int ticks;
    };
    // A linear axis starts at 0 and ends at the next round value: 1.2001 goes to 1.5, and 31725 to
    // 40000. The axis is logarithmic when the largest value is more than 100 times the smallest
    // one above zero, with smaller ones raised to lowest. 0.001 and 0.5 count as 0.01 and 0.5,
    // which is 50 times and linear. Its ends are powers of ten: 0.98 and 99 give 0.1 to 100, three
    // decades.
    const Case cases[] = {
        {{}, 0.01, 0.0, 1.0, false, 5},                    // nothing to show
        {{0.0, 0.0}, 0.01, 0.0, 1.0, false, 5},
        {{0.52}, 0.01, 0.0, 0.6, false, 3},
        {{1.0}, 0.01, 0.0, 1.0, false, 5},                 // a round value is its own end
        {{1.0001}, 0.01, 0.0, 1.2, false, 6},
        {{1.2}, 0.01, 0.0, 1.2, false, 6},
        {{1.2001}, 0.01, 0.0, 1.5, false, 3},
        {{2.4}, 0.01, 0.0, 2.5, false, 5},
        {{2.6}, 0.01, 0.0, 3.0, false, 3},
        {{7.9}, 0.01, 0.0, 8.0, false, 4},
        {{8.01}, 0.01, 0.0, 10.0, false, 5},
        {{31725.0}, 0.01, 0.0, 40000.0, false, 4},
        {{39999.0}, 0.01, 0.0, 40000.0, false, 4},
        {{40001.0}, 0.01, 0.0, 50000.0, false, 5},
        {{1.0, 100.0}, 0.01, 0.0, 100.0, false, 5},        // 100 times: still linear
        {{1.0, 100.01}, 0.01, 1.0, 1000.0, true, 3},       // just over: logarithmic
        {{0.98, 99.0}, 0.01, 0.1, 100.0, true, 3},     // 101 times
        {{0.0, 2.0, 150000.0}, 0.01, 1.0, 1e6, true, 6},   // a zero has no place on it
        {{0.001, 0.5}, 0.01, 0.0, 0.5, false, 5},          // under lowest counts as lowest: 50 times
        {{0.001, 1.5}, 0.01, 0.01, 10.0, true, 3},
        {{0.0008, 0.3}, 0.0001, 0.0001, 1.0, true, 4},
        {{1.7e308}, 0.01, 0.0, 1.7e308, false, 5},        // no round end above it is a number
        {{1.0, 1.7e308}, 0.01, 1.0, 1.7e308, true, 308},
    };
    for (const Case& k : cases) {
        ChartAxis a = chart_axis(k.values, k.lowest);
        std::string what = k.values.empty() ? "none" : std::to_string(k.values.back());
        EXPECT_EQ(a.logarithmic, k.logarithmic) << what;
        // The tolerance is relative, so where the expected start is 0 it is 0 too and the match
        // has to be exact.
        EXPECT_NEAR(a.start, k.start, k.start * 1e-12) << what;
        EXPECT_NEAR(a.end, k.end, k.end * 1e-12) << what;
        EXPECT_EQ(a.ticks, k.ticks) << what;
        std::vector<double> ticks = axis_ticks(a);
        // The field counts the steps between the ticks, so there is one tick more: an axis of 5
        // steps has 6.
        ASSERT_EQ(ticks.size(), static_cast<std::size_t>(k.ticks) + 1) << what;
        EXPECT_NEAR(ticks.front(), k.start, k.start * 1e-12) << what;
        if (std::isfinite(k.end * 10.0)) EXPECT_NEAR(ticks.back(), k.end, k.end * 1e-12) << what;
        else EXPECT_LE(ticks.back(), k.end) << what;  // the last decade below the largest double
        for (double v : k.values) {
            // Values that do not fit the axis are held at its ends: a zero on a logarithmic one
            // has no logarithm and has to land on 0, not on minus infinity.
            double f = axis_fraction(a, v);
            EXPECT_GE(f, 0.0) << what;
            EXPECT_LE(f, 1.0) << what;
        }
    }
    // Positions: linear in proportion, logarithmic by decades, held at the ends.
    ChartAxis linear = chart_axis({31725.0}, 0.01), log = chart_axis({1.0, 150000.0}, 0.01);
    // The linear axis ends at 40000, so 10000 lies at a quarter. The logarithmic one runs from 1
    // to 10^6, so 10 lies at one sixth and 1000 at the middle.
    const std::pair<double, double> linear_at[] = {{0.0, 0.0}, {10000.0, 0.25}, {40000.0, 1.0}, {50000.0, 1.0}, {-1.0, 0.0}};
    for (const auto& [v, f] : linear_at) EXPECT_DOUBLE_EQ(axis_fraction(linear, v), f) << v;
    const std::pair<double, double> log_at[] = {{1.0, 0.0}, {10.0, 1.0 / 6}, {1000.0, 0.5}, {1e6, 1.0}, {0.0, 0.0}, {0.5, 0.0}};
    for (const auto& [v, f] : log_at) EXPECT_NEAR(axis_fraction(log, v), f, 1e-12) << v;
}

TEST_F(CompareTest, ChartBarsLieWhereTheirValuesAre)
{
    // Per second: 40 and 50 accesses, mixes 100 to 150 (the axis ends at
    // 150), the same halved, and the reference's 5.12 to 42.95: 29 times, linear.
    Comparison c = compare({file("a.dat", results_file("", 1.0)), file("b.dat", results_file("", 0.5))});
    std::string svg = comparison_svg(c, 0, 1, 1);
    // Reads one attribute of a bar or a reference line out of the chart. It holds svg by
    // reference, so after the string is replaced further down it reads the second chart. A column
    // of -1 leaves the column out of the pattern, as the reference lines have none. The blank
    // before the name keeps "x" from matching inside a longer name. An element that is not found
    // gives a failure and -1.
    auto attr = [&](const std::string& cls, const std::string& figure, int column, const char* name) {
        std::regex element("<" + std::string(cls == "reference" ? "line" : "rect") + " class=\"" + cls +
                           "\" data-figure=\"" + figure + "\"" + (column >= 0 ? " data-column=\"" + std::to_string(column) + "\"" : std::string()) +
                           "[^>]* " + name + "=\"([^\"]+)\"");
        std::smatch m;
        EXPECT_TRUE(std::regex_search(svg, m, element)) << cls << " " << figure << " " << column << " " << name;
        return m.empty() ? -1.0 : std::stod(m[1].str());
    };
    EXPECT_NE(svg.find("Accesses and operations per second: higher is better</text>"), std::string::npos);
    // The plot is what remains of a width of 1100 after 300 on the left and 160 on the right, 640
    // in all.
    const double plot = 1100 - 300 - 160;
    struct Bar {
        const char* figure;
        int column;
        double width;
    };
    // Widths are in proportion to the axis end of 150: the mix of 150 takes the whole 640, its
    // half 320, and the 40 accesses 640 x 40 / 150 = 170.7.
    const Bar bars[] = {{"app_5", 0, plot}, {"app_5", 1, plot / 2}, {"app_0", 0, plot * 100 / 150},
                        {"raw_read_accesses", 0, plot * 40 / 150}, {"raw_read_accesses", 1, plot * 20 / 150}};
    for (const Bar& b : bars) {
        EXPECT_EQ(attr("bar", b.figure, b.column, "x"), 300) << b.figure;
        EXPECT_NEAR(attr("bar", b.figure, b.column, "width"), b.width, 0.05) << b.figure << " " << b.column;
        EXPECT_EQ(attr("bar", b.figure, b.column, "height"), 11) << b.figure;
    }
    // Bars of one figure 13 apart, figures 2 x 13 + 10 apart.
    double top = attr("bar", "raw_read_accesses", 0, "y");
    EXPECT_EQ(attr("bar", "raw_read_accesses", 1, "y"), top + 13);
    // The step from one figure to the next is 2 x 13 + 10 = 36 with two columns. The first mix is
    // the third figure in this panel, so its second bar lies 72 + 13 below the top.
    EXPECT_EQ(attr("bar", "raw_write_accesses", 0, "y"), top + 36);
    EXPECT_EQ(attr("bar", "app_0", 1, "y"), top + 2 * 36 + 13);
    // The reference where its value is, not on the axis.
    EXPECT_NEAR(attr("reference", "app_0", -1, "x1"), 300 + plot * 13.14 / 150, 0.05);

    // A thousand times faster beside it: per second runs from 1 to 10^6 by decades.
    Comparison far = compare({file("a.dat", results_file("", 1.0)), file("fast.dat", results_file("", 1000.0))});
    svg = comparison_svg(far, 0, 1, 1);
    EXPECT_NE(svg.find("Accesses and operations per second: higher is better (logarithmic axis)</text>"), std::string::npos);
    // 100 is two decades above the start of 1 on an axis of six, so the bar takes a third of the
    // plot. On the linear axis the same figure took two thirds.
    EXPECT_NEAR(attr("bar", "app_0", 0, "width"), plot * 2 / 6, 0.05);
    EXPECT_NEAR(attr("bar", "app_5", 1, "width"), plot * std::log10(150000.0) / 6, 0.05);
    EXPECT_NEAR(attr("reference", "app_0", -1, "x1"), 300 + plot * std::log10(13.14) / 6, 0.05);
    for (const char* tick : {">1</text>", ">10</text>", ">1000000</text>"}) EXPECT_NE(svg.find(tick), std::string::npos) << tick;
}

TEST(ReferenceMultiple, AsTheSummaryPrintsTheDrive)
{
    const std::pair<double, const char*> cases[] = {
        {0.0041, "0.00"}, {1.0, "1.00"}, {9.99, "9.99"}, {10.0, "10.0"}, {342.04, "342.0"}, {9.99e14, "999000000000000.0"},
        {1e15, "1.0000e+15"},
    };
    // The ratio is multiplied by 13.14 first because the function takes the figure and the
    // reference and divides them itself.
    for (const auto& [ratio, text] : cases) EXPECT_EQ(reference_multiple(ratio * 13.14, 13.14), text) << ratio;
}

TEST_F(CompareTest, TextTableKeepsToItsWidth)
{
    // Six columns, a user mix with a long name, verdicts that disagree and
    // repeated runs whose cells are wide.
    std::vector<std::string> paths;
    for (int k = 0; k < 3; ++k) {
        json r = report(1.0 + 0.5 * k);
        r["user_cases"][0]["name"] = "A mail server that takes many small writes and few long reads, all day";
        // Two reports agree and one does not, which gives the "disagree" note with "(2 runs)" for
        // the commoner text.
        r["read_cache"] = read_cache(k == 1 ? "about 2.1 MB" : "between 320.0 KB and 384.0 KB");
        paths.push_back(file("g" + std::to_string(k) + ".json", r.dump()));
    }
    // The three reports form one column, and these four files and the next one have a column each:
    // six in all.
    for (int k = 0; k < 4; ++k) paths.push_back(file("f" + std::to_string(k) + ".dat", results_file("", 10.0 * (k + 1))));
    paths.push_back(file("two  blanks.dat", results_file("", 1.0)));
    Comparison c = compare(paths);
    ASSERT_EQ(c.columns.size(), 6u);
    // The entry is added to the finished comparison, which is enough because the table is made
    // from its fields when comparison_text is called.
    c.left_out.push_back({std::string(130, 'x'), "ended with status 1"});  // a name without a blank is broken
    auto lines_of = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    auto chars = [](const std::string& s) {
        // Counts the bytes that do not have the form 10xxxxxx, which are the first bytes of UTF-8
        // characters. The limit is on characters shown, not on bytes.
        return std::count_if(s.begin(), s.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; });
    };
    // Every width: where a column just fits and where it is one too many
    // lie at widths of their own.
    for (std::size_t width = NARROWEST_TEXT_WIDTH; width <= 120; ++width) {
        SCOPED_TRACE(width);
        std::string text = comparison_text(c, width);
        std::size_t headers = 0;
        for (const std::string& line : lines_of(text)) {
            EXPECT_LE(static_cast<std::size_t>(chars(line)), width) << width << ": " << line;
            // A line of nothing but column numbers or R is the head of a table, so more than one
            // of them means that the table was split.
            if (std::regex_match(line, std::regex(" +[0-9R]( +[0-9R])*"))) ++headers;
        }
        EXPECT_GT(headers, 1u) << width;  // split, never one over-wide table
        // The long name is cut in the table, and whole in a note.
        EXPECT_NE(text.find("  A mail server ... reads, all day [1]"), std::string::npos) << text;
        EXPECT_NE(text.find("\n  [1]  A mail server that takes many small writes"), std::string::npos) << text;
        EXPECT_NE(text.find("    1   disagree: between 320.0 KB and 384.0 KB (2 runs);"), std::string::npos) << text;
        // The name has 130 characters and the widest table 120, so it breaks at every width tried:
        // the first line holds width - 2 of them after its two blanks, and the rest goes on behind
        // four.
        EXPECT_NE(text.find("\n  " + std::string(width - 2, 'x') + "\n    xxx"), std::string::npos) << text;
        EXPECT_NE(text.find("\n  6   two  blanks\n"), std::string::npos) << text;  // a name that fits is kept as it is
    }
    // At 80 the name column is 38 wide, so a cell may take 40 characters;
    // one wider goes below as a note.
    const std::string raw_read_64 = "\n  Raw read 64 B" + std::string(38 - 15 + 2, ' ');
    // The cell is changed in place, and the next text is made from the changed fields. The range
    // of 4.00 to 8.00 stays, although it no longer fits the spread, because the table prints the
    // fields and does not work them out again.
    Stats& s = c.cells[row_of(c, "time_read_64")][0];
    s.count = 2;  // of 3
    s.spread = 1.2;
    std::string text = comparison_text(c, TEXT_WIDTH);
    // "6.00 ms [4.00-8.00] x1.20 in 2 of 3 runs" has exactly 40 characters, and 38 + 2 + 40 = 80.
    // It is the widest cell that still fits the line.
    EXPECT_NE(text.find(raw_read_64 + "6.00 ms [4.00-8.00] x1.20 in 2 of 3 runs\n"), std::string::npos) << text;
    s.disturbed = true;
    s.marked = 1;
    text = comparison_text(c, TEXT_WIDTH);
    EXPECT_NE(text.find(raw_read_64 + "[2]\n"), std::string::npos) << text;
    // The mark " ~1/3" makes the cell 45 characters long, so a number stands in its place. It is
    // [2] because [1] already belongs to the long name of the user mix.
    EXPECT_NE(text.find("\n  [2]  Raw read 64 B, column 1: 6.00 ms [4.00-8.00] x1.20 in 2 of 3 runs ~1/3\n"),
              std::string::npos)
        << text;
    // No limit: one table.
    std::string wide = comparison_text(c, 0);
    // The pattern asks for all six columns and R on one line, so the count of 1 shows both that
    // the table is whole and that its head is not repeated.
    std::size_t tables = 0;
    for (const std::string& line : lines_of(wide))
        if (std::regex_match(line, std::regex(" +1 +2 +3 +4 +5 +6 +R"))) ++tables;
    EXPECT_EQ(tables, 1u) << wide;
}

TEST_F(CompareTest, WidthIsZeroOrSixtyToTenThousandColumns)
{
    std::string a = file("a.dat", results_file("", 1.0));
    // Both ends of the range are tried from inside and outside, with 0 as the exception below it.
    // The text must be digits and nothing else: a sign, a trailing letter, an empty value and a
    // number too large for an integer are refused.
    const std::pair<const char*, int> cases[] = {{"0", 0},     {"60", 0},  {"59", 2}, {"10000", 0}, {"10001", 2},
                                                 {"", 2},      {"-1", 2},  {"x", 2},  {"80x", 2},   {"+80", 2},
                                                 {"99999999999999999999999", 2}};
    for (const auto& [value, status] : cases) {
        std::string out;
        EXPECT_EQ(compare_main_with({a, std::string("--width=") + value}, &out), status) << value;
        // A table is printed exactly when the status is 0, so a refused width gives no output in
        // some default width.
        EXPECT_EQ(out.empty(), status != 0) << value;
    }
}
