// Batch runs and the JSON report on the simulated machine: the report's
// figures are the log's, cancelled suites give nulls, and a batch run that
// lacks what it needs ends before it writes anything.
#include "tests/json_schema.h"
#include "tests/sim_fixture.h"

#include "message/output.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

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

TEST_F(BatchReportTest, ReportFiguresAreTheLogsFigures)
{
    use_drive(quick_disk());
    EXPECT_EQ(run_program({"--batch", "-DD", "-S2", "-T1", "--json=" + path("r.json"), "-L" + path("run.log")}), 0);
    std::string log = read_text_file(path("run.log"));
    json r = report();
    // Everything the log holds from "[Start of report]" on is the standard output.
    EXPECT_EQ(sim_standard_output(), log.substr(log.find("[Start of report]")));
    EXPECT_EQ(r["exit_status"], 0);
    EXPECT_EQ(r["suites"]["raw"], "complete");
    EXPECT_EQ(r["suites"]["applications"], "complete");
    EXPECT_EQ(r["suites"]["user"], "not run");
    EXPECT_EQ(r["drive"]["letter"], "D");
    EXPECT_EQ(r["drive"]["direct_io_unit_bytes"], 512);
    EXPECT_EQ(r["test_file_bytes"], 2 * 1048576);
    EXPECT_NE(log.find("Deferred-write cache size: " + r["deferred_write_cache"]["text"].get<std::string>() + "\n"),
              std::string::npos);
    EXPECT_NE(log.find("Read cache size          : " + r["read_cache"]["text"].get<std::string>() + "\n"),
              std::string::npos);
    EXPECT_NE(log.find(printed("FAT read latency  = %3.0f ms.\n", r["fat_read_latency_seconds"].get<double>() * 1000.0)),
              std::string::npos);
    EXPECT_NE(log.find(printed("FAT write latency = %3.0f ms.\n", r["fat_write_latency_seconds"].get<double>() * 1000.0)),
              std::string::npos);
    std::string read_row = "Read    ", write_row = "Write   ";
    for (const json& row : r["raw"]) {
        read_row += printed("%6.1f  ", row["read_seconds"].get<double>() * 1000.0);
        write_row += printed("%6.1f  ", row["write_seconds"].get<double>() * 1000.0);
    }
    EXPECT_NE(log.find(read_row), std::string::npos) << read_row;
    EXPECT_NE(log.find(write_row), std::string::npos) << write_row;
    EXPECT_NE(log.find(printed("%6.2f MB/sec", r["read_rate_bytes_per_second"].get<double>() / MB)), std::string::npos);
    EXPECT_NE(log.find(printed("%6.2f MB/sec", r["write_rate_bytes_per_second"].get<double>() / MB)), std::string::npos);
    ASSERT_EQ(r["applications"].size(), 6u);
    for (const json& a : r["applications"]) {
        char line[128];
        std::snprintf(line, sizeof line, "%s\n", a["name"].get<std::string>().c_str());
        EXPECT_NE(log.find(line), std::string::npos) << line;
        std::snprintf(line, sizeof line, "%4.1f I/O operations per sec. (relative %4.2f)\n",
                      a["io_per_second"].get<double>(), a["relative"].get<double>());
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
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
    std::string long_name(76, 'r');
    sim_type_key('\r');  // the window line of the refused name waits for a key
    EXPECT_EQ(run_program({"--batch", "-DD", "-S2", "-T1", "-U" + path("cases.qvx"), "-L" + path("run.log"),
                           "-R" + long_name, "--json=" + path("r.json")}),
              1);
    json r = report();
    EXPECT_EQ(r["exit_status"], 1);
    ASSERT_EQ(r["user_cases"].size(), 1u);
    EXPECT_EQ(r["user_cases"][0]["name"], "Caf\xEF\xBF\xBD");
    EXPECT_NE(sim_console_output().find("Quorvane: the results file " + long_name + " was not written: "),
              std::string::npos)
        << sim_console_output();
    // The log names the results file whole, with its line end.
    EXPECT_NE(read_text_file(path("run.log")).find("Report file is " + long_name + "\n"), std::string::npos);
}
