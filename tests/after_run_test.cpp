// What a terminal run leaves on the normal screen.
#include "report/after_run.h"

#include <gtest/gtest.h>

// Checks the text built by after_run_text for both values of its third argument: false gives the
// report text itself, true gives a summary line for a completed suite instead, and both end with
// one line for each named path.
TEST(AfterRun, WithoutALogTheReportWithItsTabsAndNoControlCodesThenThePaths)
{
    RunReport report;
    std::string text = after_run_text(report, "\tTesting volume : C\nCaf\xE9 \x1B[2J\nno line end", false,
                                      {{"the JSON report", "/tmp/r\x07.json"}});
    // The lone byte E9 is not valid UTF-8 and becomes U+FFFD (EF BF BD), while ESC becomes the
    // four visible characters \x1B; tabs and newlines pass unchanged. The unended last line gains
    // a newline, so the path message starts on its own line.
    EXPECT_EQ(text, "\tTesting volume : C\nCaf\xEF\xBF\xBD \\x1B[2J\nno line end\nquorvane: the JSON report: /tmp/r\\x07.json\n");
}

TEST(AfterRun, WithALogOnlyTheSuitesThatRanToTheirEnd)
{
    // The cancelled raw suite must add no line, and the mix without a rate keeps its place as N/A.
    RunReport report;
    report.applications.resize(6);
    report.raw_suite = "cancelled";
    report.applications_suite = "complete";
    for (int k = 0; k < 6; ++k) report.applications[static_cast<std::size_t>(k)].io_per_second = 10.0 * (k + 1);
    report.applications[3].io_per_second.reset();  // a mix without a rate
    std::string text = after_run_text(report, "[Start of report]\n", true, {{"the log", "/tmp/run.log"}});
    EXPECT_EQ(text,
              "quorvane: application level, I/O operations per second: CAD / CAM 10.0, Transact. 20.0, "
              "Multimedia 30.0, DB Query N/A, Logging 50.0, Archiving 60.0\n"
              "quorvane: the log: /tmp/run.log\n");
    // With no completed suite and no paths the result is empty, without even a newline.
    EXPECT_EQ(after_run_text(RunReport{}, "", true, {}), "");
}
