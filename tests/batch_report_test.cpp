// Batch runs and the JSON report on the simulated machine: the report's
// figures are the log's, line by line and in order; cancelled suites give
// nulls, and a batch run that lacks what it needs ends before it writes anything.
#include "tests/json_schema.h"
#include "tests/sim_fixture.h"

#include "data/application_tests.h"
#include "message/output.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
using nlohmann::json;
constexpr double MB = 1048576.0;

SimDriveModel quick_disk()
{
    SimDriveModel m;
    m.access_seconds = 0.001;
    m.bytes_per_second = 4.0 * MB;
    m.direct_io_unit = 512;
    return m;
}

std::string printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

double ms(const json& seconds) { return seconds.get<double>() * 1000.0; }
double mb(const json& bytes_per_second) { return bytes_per_second.get<double>() / MB; }

bool is_application_name(const std::string& line)
{
    for (const ApplicationTest& a : application_tests)
        if (line == a.test_case.name) return true;
    return false;
}

// The log's lines that carry a figure (or name the mix it belongs to), in order.
std::vector<std::string> figure_lines(const std::string& log)
{
    const char* const heads[] = {"Deferred-write cache size: ", "Read cache size", "FAT read latency", "FAT write latency",
                                 "Read    ", "Write   "};
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        bool figure = is_application_name(line) || line.find("I/O operations per sec") != std::string::npos;
        for (const char* head : heads) figure = figure || line.rfind(head, 0) == 0;
        if (figure) lines.push_back(line);
    }
    return lines;
}

// The same lines as the log's formats print them from the JSON report's figures.
std::vector<std::string> lines_from_report(const json& r)
{
    std::vector<std::string> lines;
    lines.push_back("Deferred-write cache size: " + r["deferred_write_cache"]["text"].get<std::string>());
    lines.push_back("Read cache size          : " + r["read_cache"]["text"].get<std::string>());
    lines.push_back(printed("FAT read latency  = %3.0f ms.", ms(r["fat_read_latency_seconds"])));
    lines.push_back(printed("FAT write latency = %3.0f ms.", ms(r["fat_write_latency_seconds"])));
    const struct {
        const char* head;
        const char* seconds;
        const char* overhead;
        const char* fat;
        const char* rate;
    } kinds[] = {{"Read    ", "read_seconds", "read_seconds", "fat_read_latency_seconds", "read_rate_bytes_per_second"},
                 {"Write   ", "write_seconds", "write_seconds", "fat_write_latency_seconds", "write_rate_bytes_per_second"}};
    for (const auto& kind : kinds) {
        std::string row = kind.head;
        for (const json& raw : r["raw"]) row += printed("%6.1f  ", ms(raw[kind.seconds]));
        row += "  " + printed("%6.2f", ms(r["raw_overhead"][kind.overhead])) + printed(" %6.2f", ms(r[kind.fat]));
        row += "    " + printed("%6.2f MB/sec", mb(r[kind.rate]));
        lines.push_back(row);
    }
    for (const json& a : r["applications"]) {
        lines.push_back(a["name"].get<std::string>());
        char line[128];
        std::snprintf(line, sizeof line, "%4.1f I/O operations per sec. (relative %4.2f)", a["io_per_second"].get<double>(),
                      a["relative"].get<double>());
        lines.push_back(line);
    }
    for (const json& u : r["user_cases"])
        lines.push_back(printed("     %4.2f I/O operations per second", u["io_per_second"].get<double>()));
    return lines;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class BatchReportTest : public RunTest {
protected:
    json report()
    {
        json j = json::parse(read_text_file(path("r.json")), nullptr, false);
        EXPECT_FALSE(j.is_discarded());
        std::vector<std::string> problems = schema_problems(report_schema(), j);
        for (const std::string& p : problems) ADD_FAILURE() << "schema: " << p;
        return j;
    }
};
}  // namespace

TEST_F(BatchReportTest, ReportFiguresAreTheLogsFiguresInOrder)
{
    use_drive(distinct_disk());
    std::ofstream(path("cases.qvx")) << "%Mail server\n70 R 0 512\n30 W 0 512\n%Archive\n50 U 80 8192\n50 R 100 32768\n";
    EXPECT_EQ(run_program({"--batch", "-DD", "-S2", "-T1", "-Ucases.qvx", "--json=" + path("r.json"),
                           "-L" + path("run.log")}),
              0);
    std::string log = read_text_file(path("run.log"));
    json r = report();
    // The standard output is the whole log, its heading included.
    EXPECT_EQ(sim_standard_output(), log);
    for (const char* heading : {"\tTesting volume : D\n", "\tHost directory : ", "\tTest file size : 2 megabytes.\n"})
        EXPECT_LT(log.find(heading), log.find("[Start of report]")) << heading;
    EXPECT_EQ(r["exit_status"], 0);
    EXPECT_EQ(r["suites"]["raw"], "complete");
    EXPECT_EQ(r["suites"]["applications"], "complete");
    EXPECT_EQ(r["suites"]["user"], "complete");
    EXPECT_EQ(r["drive"]["letter"], "D");
    EXPECT_EQ(r["drive"]["direct_io_unit_bytes"], 512);
    EXPECT_EQ(r["test_file_bytes"], 2 * 1048576);
    // A swap of two figures can only show where the drive gives them apart.
    ASSERT_NE(printed("%3.0f", ms(r["fat_read_latency_seconds"])), printed("%3.0f", ms(r["fat_write_latency_seconds"])));
    ASSERT_NE(printed("%6.2f", mb(r["read_rate_bytes_per_second"])), printed("%6.2f", mb(r["write_rate_bytes_per_second"])));
    EXPECT_EQ(figure_lines(log), lines_from_report(r));
    EXPECT_FALSE(sim_drive_file_exists("D:\\Quorvane.tst"));
}

TEST_F(BatchReportTest, CancelledSuiteGivesNulls)
{
    use_drive(quick_disk());
    sim_type_key('n');  // no user-defined tests
    auto pressed = std::make_shared<bool>(false);
    sim_on_service([pressed] {
        if (*pressed || screen_dump().find("Raw Access Tests") == std::string::npos) return;
        *pressed = true;
        sim_press(27);
    });
    sim_type_key('x');  // the note of the break
    sim_type_key('y');  // go on with the next suite
    EXPECT_EQ(run_program({"-DD", "-S2", "-T1", "-C", "-Lrun.log", "--json=" + path("r.json")}), 0);
    json r = report();
    EXPECT_EQ(r["suites"]["raw"], "cancelled");
    EXPECT_EQ(r["suites"]["applications"], "complete");
    EXPECT_TRUE(r["raw_overhead"].is_null());
    for (const json& row : r["raw"]) {
        EXPECT_TRUE(row["read_seconds"].is_null());
        EXPECT_TRUE(row["write_seconds"].is_null());
    }
    EXPECT_TRUE(r["applications"][0]["io_per_second"].is_number());
}

TEST_F(BatchReportTest, WhatABatchRunLacksEndsItBeforeAnythingIsWritten)
{
    use_drive(quick_disk());
    struct Case { std::vector<std::string> args; };
    const Case cases[] = {
        {{"--batch", "-S1", "-T1", "-L" + path("run.log")}},                                // no drive
        {{"--batch", "-D" + path("no/such/dir"), "-L" + path("run.log")}},                  // no such directory
        {{"--batch", "-DD", "--frobnicate", "-L" + path("run.log")}},                       // unknown long option
        {{"--batch", "-DD", "-L" + path("run.log"), "--json=" + path("no/such/dir/r.json")}},  // unwritable report
        {{"-DD", "-L" + path("run.log"), "--json=" + path("no/such/dir/r.json")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_program(c.args), 2) << c.args[1];
        EXPECT_FALSE(exists(path("run.log"))) << c.args[1];
        EXPECT_FALSE(sim_drive_file_exists("D:\\Quorvane.tst"));
    }
}

// A rejected command line, a drive letter that is not there and a JSON
// report naming another file of the run: status 2 with the argument and the
// reason said, and nothing written (no log, no report text, no JSON).
TEST_F(BatchReportTest, RefusedBatchRunsSayWhyAndWriteNothing)
{
    use_drive(quick_disk());
    const std::string json = "--json=" + path("r.json"), log = "-L" + path("run.log");
    struct Case { std::vector<std::string> args; const char* said; };
    const Case cases[] = {
        {{"--batch", "-DD", "-S", "16", log, json}, "quorvane: 16: not an option"},
        {{"--batch", "-DD", "-S-5", log, json}, "quorvane: -S-5: not a whole number"},
        {{"--batch", "-DD", "-S1G", log, json}, "quorvane: -S1G: not a whole number"},
        {{"--batch", "-DD", "-T0.5", log, json}, "quorvane: -T0.5: not a whole number"},
        {{"--batch", "-DD", "-S99999", log, json}, "quorvane: -S99999: larger than 32767"},
        {{"--batch", "-DD", "-Q", log, json}, "quorvane: -Q: unknown option"},
        {{"--batch", "-D" + std::string(4000, 'a'), log, json}, "value longer than 79 characters"},
        {{"--batch", "-DB", log, json}, "quorvane: -DB: no such drive"},
        {{"--batch", "-DD", log, "--json=" + path("run.log")}, "is the log file of this run"},
        {{"--batch", "-DD", log, "-R" + path("res.dat"), "--json=" + path("res.dat")}, "is the results file of this run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        EXPECT_EQ(run_program(c.args), 2);
        EXPECT_NE(sim_console_output().find(c.said), std::string::npos) << sim_console_output();
        EXPECT_EQ(sim_standard_output(), "");
        EXPECT_FALSE(exists(path("run.log")));
        EXPECT_FALSE(exists(path("r.json")));
        EXPECT_FALSE(exists(path("res.dat")));
        EXPECT_FALSE(sim_drive_file_exists("D:\\Quorvane.tst"));
    }
}

// Names and texts from outside are bytes: a test-case name in Latin-1 and a
// results description cut inside a character reach the report as valid
// UTF-8, and a results name too long for its buffer is said and fails the run.
TEST_F(BatchReportTest, BytesFromOutsideReachTheReportAsValidUtf8)
{
    use_drive(quick_disk());
    {
        std::FILE* f = std::fopen(path("cases.qvx").c_str(), "w");
        std::fputs("%Caf\xE9\n100 R 0 512\n", f);
        std::fclose(f);
    }
    // A results name longer than a window line (79 characters) that still
    // fits its buffer with ".DAT".
    std::string start = path("");
    ASSERT_LT(start.size(), 60u);
    std::string long_name = start + std::string(74 - start.size(), 'r');
    EXPECT_EQ(run_program({"--batch", "-DD", "-S2", "-T1", "-U" + path("cases.qvx"), "-L" + path("run.log"),
                           "-R" + long_name, "--json=" + path("r.json")}),
              0);
    json r = report();
    EXPECT_EQ(r["exit_status"], 0);
    ASSERT_EQ(r["user_cases"].size(), 1u);
    EXPECT_EQ(r["user_cases"][0]["name"], "Caf\xEF\xBF\xBD");
    // The log names the results file whole, with its line end.
    EXPECT_NE(read_text_file(path("run.log")).find("Report file is " + long_name + "\n"), std::string::npos);
}

TEST_F(BatchReportTest, AResultsFileThatCannotBeWrittenIsRefusedBeforeAnythingIsMeasured)
{
    use_drive(quick_disk());
    // Too long with the start directory and ".DAT": refused whole, never cut.
    std::string long_name(76, 'r');
    EXPECT_EQ(run_program({"--batch", "-DD", "-S2", "-T1", "-L" + path("run.log"), "-R" + long_name,
                           "--json=" + path("r.json")}),
              2);
    EXPECT_NE(sim_console_output().find("quorvane: cannot write the results data file to " + long_name +
                                        ": the name with its directory is longer than 79 characters\n"),
              std::string::npos)
        << sim_console_output();
    EXPECT_FALSE(exists(path("run.log")));
    EXPECT_FALSE(exists(path("r.json")));
}

TEST(ReportSchema, DescribesExactlyTheWritersKeyList)
{
    const json schema = report_schema();
    for (const std::string& p : key_list_problems(schema)) ADD_FAILURE() << p;
    // A member the schema lacks, or one the list lacks, is found.
    json without = schema;
    without["properties"]["drive"]["properties"].erase("io_mode");
    json extra = schema;
    extra["definitions"]["access_times"]["properties"]["p75_seconds"] = {{"type", "number"}};
    json loose = schema;
    loose["properties"]["suites"].erase("additionalProperties");
    const std::pair<const json*, const char*> cases[] = {
        {&without, "/properties/drive/properties: no io_mode"},
        {&extra, "/definitions/access_times/properties: p75_seconds is in no key list"},
        {&loose, "/properties/suites/properties: admits other members"},
    };
    for (const auto& [changed, problem] : cases) {
        std::vector<std::string> problems = key_list_problems(*changed);
        EXPECT_NE(std::find(problems.begin(), problems.end(), problem), problems.end()) << problem;
    }
}
