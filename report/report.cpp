// The run's figures at full precision.
#include "report/report.h"
#include "data/messages.h"
#include "platform/clock.h"

RunReport Run_Report;

void start_run_report(int argc, char** argv)
{
    Run_Report = RunReport{};
    Run_Report.started = iso_8601_time_text();
    for (int i = 1; i < argc; ++i) Run_Report.options.emplace_back(argv[i]);
}

void report_warning(const char* text) { Run_Report.warnings.push_back(message_line(text)); }
