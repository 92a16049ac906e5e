// Comparing runs: golden tables for results files and JSON reports, groups
// of repeated runs with their spread, damaged inputs, and the SVG chart.
#include "tests/sim_fixture.h"

#include "screen/compare.h"
#include "screen/compare_svg.h"
#include "screen/screens.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <regex>
#include <string>
#include <vector>

namespace {
using nlohmann::json;

void put_double(std::string* bytes, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes->push_back(static_cast<char>(bits >> (8 * i)));
}

// A 119-byte results file: raw read, write and update (accesses/s, MB/s) and six mixes.
std::string results_file(const char* description, double scale)
{
    std::string b = "OIS";
    char d[20] = {};
    std::memcpy(d, description, std::min(std::strlen(description), sizeof d));
    b.append(d, sizeof d);
    const double raw[6] = {40.0, 2.0, 50.0, 1.5, 30.0, 1.0};
    for (double v : raw) put_double(&b, v * scale);
    for (int k = 0; k < 6; ++k) put_double(&b, (100.0 + 10.0 * k) * scale);
    return b;
}

json report(double scale, const char* device = "/dev/sdb")
{
    json apps = json::array();
    const char* names[6] = {"Workstation Environment", "Transaction Environment", "Multimedia Environment",
                            "Database Environment", "Data Logging Environment", "Archive Environment"};
    for (int k = 0; k < 6; ++k)
        apps.push_back({{"name", names[k]}, {"io_per_second", (100.0 + 10.0 * k) * scale}, {"relative", 1.0}});
    json raw = json::array();
    for (int size : {64, 512, 8192, 32768})
        raw.push_back({{"record_bytes", size}, {"read_seconds", 0.004 * scale}, {"write_seconds", 0.005 * scale}});
    return {{"version", "1.1"},
            {"started", "2026-12-20T08:00:00+00:00"},
            {"options", json::array()},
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

class CompareTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        load_reference_figures();
    }
    std::string file(const std::string& name, const std::string& bytes)
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    Comparison compare(const std::vector<std::string>& paths, const std::vector<std::vector<std::string>>& groups = {})
    {
        std::vector<CompareInput> runs;
        for (const std::string& p : paths) {
            CompareInput run;
            std::string reason;
            EXPECT_TRUE(read_compare_input(p, &run, &reason)) << p << ": " << reason;
            runs.push_back(run);
        }
        return build_comparison(runs, groups);
    }
};
}  // namespace

std::string golden(const std::string& name)
{
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tests/golden/" + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(CompareTest, GoldenTables)
{
    std::string a = file("a.dat", results_file("old firmware", 1.0));
    std::string b = file("b.dat", results_file("", 2.0));  // no description: the file name heads its column
    EXPECT_EQ(comparison_text(compare({a, b})), golden("two_results_files.txt"));
    std::string j = file("j.json", report(1.5).dump());
    EXPECT_EQ(comparison_text(compare({a, j})), golden("results_file_and_report.txt"));
    // Three runs of one drive: one column with median, min, max and spread.
    std::string r1 = file("r1.json", report(1.0).dump()), r2 = file("r2.json", report(1.1).dump()),
                r3 = file("r3.json", report(1.5).dump());
    EXPECT_EQ(comparison_text(compare({r1, r2, r3})), golden("three_reports_of_one_drive.txt"));
}

TEST_F(CompareTest, GroupsAndTheirSpread)
{
    // Close runs are repeatable; --group puts results files together too.
    std::string r1 = file("r1.json", report(1.0).dump()), r2 = file("r2.json", report(1.1).dump());
    std::string other = file("other.json", report(3.0, "/dev/nvme0n1").dump());
    std::string a = file("a.dat", results_file("a", 1.0)), b = file("b.dat", results_file("b", 1.3));
    Comparison c = compare({r1, r2, other, a, b}, {{a, b}});
    ASSERT_EQ(c.columns.size(), 3u);
    EXPECT_EQ(c.columns[0].label, "ext4 on /dev/sdb (2 runs)");
    EXPECT_EQ(c.columns[1].label, "other.json");
    EXPECT_EQ(c.columns[2].label, "a (2 runs)");
    const Stats& drive = c.cells[4][0];  // CAD / CAM
    EXPECT_EQ(drive.count, 2);
    EXPECT_DOUBLE_EQ(drive.median, 105.0);
    EXPECT_DOUBLE_EQ(drive.min, 100.0);
    EXPECT_DOUBLE_EQ(drive.max, 110.0);
    EXPECT_NEAR(*drive.spread, 1.1, 1e-12);
    EXPECT_TRUE(drive.repeatable());
    EXPECT_FALSE(c.cells[4][2].repeatable());  // 1.3 apart
    // Rows only JSON reports have are missing, never 0, for results files.
    EXPECT_EQ(c.cells[10][2].count, 0);
    std::string csv = comparison_csv(c);
    std::size_t line = csv.find("CAD / CAM,I/O per s,ext4 on /dev/sdb (2 runs),2,105,100,110");
    ASSERT_NE(line, std::string::npos) << csv;
    EXPECT_NE(csv.substr(line, csv.find('\n', line) - line).find(",yes,1,"), std::string::npos);
    json j = json::parse(comparison_json(c));
    EXPECT_EQ(j["rows"][4]["cells"][2]["repeatable"], false);
    EXPECT_TRUE(j["rows"][10]["cells"][2].is_null());
}

TEST_F(CompareTest, DamagedInputsAreNamedAndLeftOut)
{
    std::string good = results_file("good", 1.0);
    std::string nan_figure = good, negative = good;
    std::string bits;
    put_double(&bits, std::numeric_limits<double>::quiet_NaN());
    nan_figure.replace(23, 8, bits);
    bits.clear();
    put_double(&bits, -1.0);
    negative.replace(71, 8, bits);
    json missing = report(1.0);
    missing.erase("applications");
    struct Case { std::string bytes; const char* reason; };
    const Case cases[] = {
        {"", "too short"},
        {good.substr(0, 3), "holds 119 bytes, this one 3"},
        {good.substr(0, 50), "holds 119 bytes, this one 50"},
        {good.substr(0, 118), "holds 119 bytes, this one 118"},
        {"XYZ" + good.substr(3), "neither a results data file"},
        {nan_figure, "not a number or negative"},
        {negative, "not a number or negative"},
        {missing.dump(), "without \"applications\""},
        {"{\"version\": ", "not valid JSON"},
    };
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        std::string name = file("bad" + std::to_string(i), cases[i].bytes);
        names.push_back(name);
        CompareInput run;
        std::string reason;
        EXPECT_FALSE(read_compare_input(name, &run, &reason)) << i;
        EXPECT_NE(reason.find(cases[i].reason), std::string::npos) << i << ": " << reason;
    }
    // All bad: status 2 and no chart written.
    std::vector<std::string> args = names;
    args.push_back("--svg=" + path("chart.svg"));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    EXPECT_EQ(compare_main(static_cast<int>(argv.size()), argv.data()), 2);
    EXPECT_TRUE(read_text_file(path("chart.svg")).empty());
}

TEST_F(CompareTest, ChartHasABarPerFigureAndColumnWithTheTablesNumbers)
{
    std::string a = file("a.dat", results_file("a & <b>", 1.0));
    std::string r1 = file("r1.json", report(1.0).dump()), r2 = file("r2.json", report(1.4).dump());
    Comparison c = compare({a, r1, r2});
    std::string svg = comparison_svg(c);
    std::string table = comparison_text(c);
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\"", 0), 0u);
    EXPECT_NE(svg.find("a &amp; &lt;b&gt;"), std::string::npos);  // texts are escaped
    std::regex bar("<rect class=\"bar\" data-figure=\"([^\"]+)\" data-column=\"([0-9]+)\" data-value=\"([^\"]+)\"");
    int bars = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), bar); it != std::sregex_iterator(); ++it) {
        ++bars;
        std::size_t row = 0;
        while (c.rows[row].key != (*it)[1].str()) ++row;
        const Stats& s = c.cells[row][std::stoul((*it)[2].str())];
        EXPECT_EQ((*it)[3].str(), compare_number(s.median));
        EXPECT_NE(table.find(compare_number(s.median)), std::string::npos) << (*it)[3].str();
    }
    // 10 figures in both columns, 10 more (eight times, FAT read, mail) in the reports' column only.
    EXPECT_EQ(bars, 10 * 2 + 10);
    EXPECT_NE(svg.find("class=\"whisker\""), std::string::npos);
    EXPECT_NE(svg.find("class=\"reference\""), std::string::npos);
    EXPECT_NE(svg.find("IBM PS/2 model 95 (reference)"), std::string::npos);
}

TEST_F(CompareTest, FiguresOfADisturbedMeasurementAreMarked)
{
    // The second run's 8 KB read and its Transaction mix were disturbed; the
    // first run (schema version 1, no access times) has nothing to mark.
    json busy = report(1.1);
    busy["schema_version"] = 2;
    busy["raw"][2]["read_access_times"] = {{"count", 10}, {"disturbed", true}};
    busy["raw"][2]["write_access_times"] = {{"count", 10}, {"disturbed", false}};
    busy["applications"][1]["access_times"] = {{"count", 10}, {"disturbed", true}};
    busy["fat_access_times"] = {{"read_first_quarter", nullptr}, {"write_last_quarter", {{"disturbed", true}}}};
    std::string quiet = file("quiet.json", report(1.0, "/dev/sdc").dump()), loaded = file("busy.json", busy.dump());
    Comparison c = compare({quiet, loaded});
    auto marked = [&](const std::string& key) {
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            if (c.rows[r].key == key) return std::make_pair(c.cells[r][0].disturbed, c.cells[r][1].disturbed);
        ADD_FAILURE() << key;
        return std::make_pair(false, false);
    };
    struct Case { const char* key; bool busy; };
    const Case cases[] = {{"time_read_8192", true},      {"time_write_8192", false}, {"time_read_512", false},
                          {"raw_read_accesses", true},   {"raw_write_accesses", true}, {"fat_write", true},
                          {"fat_read", false},           {"app_1", true},            {"app_0", false},
                          {"raw_read_rate", false}};
    for (const Case& k : cases) {
        EXPECT_FALSE(marked(k.key).first) << k.key;
        EXPECT_EQ(marked(k.key).second, k.busy) << k.key;
    }
    std::string text = comparison_text(c);
    EXPECT_NE(text.find("~ marks a figure from a measurement that other work disturbed.\n"), std::string::npos);
    std::size_t row = text.find("Transact. (I/O per s)");
    ASSERT_NE(row, std::string::npos);
    std::string line = text.substr(row, text.find('\n', row) - row);
    EXPECT_NE(line.find("121.0 ~ (1.10)"), std::string::npos) << line;
    // Without a disturbed figure the table has no legend for the mark.
    EXPECT_EQ(comparison_text(compare({quiet})).find("~ marks"), std::string::npos);
}
