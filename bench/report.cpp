// The run's figures at full precision.
#include "bench/report.h"
#include "data/messages.h"

#include <cstdio>
#include <cstring>
#include <ctime>

// Holds the single report of the run; start_run_report replaces it whole, so a warning noted
// before that call is lost.
RunReport Run_Report;

namespace {
// Local time with its offset from UTC, as ISO 8601 writes it.
std::string iso_8601_now()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    // Seconds east of UTC become minutes: -12600 gives -210, printed as -03:30, with the sign
    // chosen apart because both parts use the absolute value.
    long offset_minutes = local.tm_gmtoff / 60;
    char zone[40];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset_minutes < 0 ? '-' : '+', std::labs(offset_minutes) / 60,
                  std::labs(offset_minutes) % 60);
    return std::string(text) + zone;
}
}  // namespace

void start_run_report(int argc, char** argv)
{
    Run_Report = RunReport{};
    Run_Report.started = iso_8601_now();
    // Skips the program name and copies each argument, before begin_command hands argv to
    // take_long_options.
    for (int i = 1; i < argc; ++i) Run_Report.options.emplace_back(argv[i]);
}

void report_warning(const char* text) { Run_Report.warnings.push_back(message_line(text)); }
