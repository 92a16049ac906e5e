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
