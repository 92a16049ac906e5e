// The run's figures at full precision.
#include "report/report.h"
#include "common/text.h"
#include "data/messages.h"
#include "message/output.h"
#include "platform/clock.h"
#include "windows/windows.h"

#include <cstdarg>
#include <cstring>
#include <string>

// Holds the one record of the run and the calls that fill it. start_run_report empties it first;
// the figure and verdict calls then store a value and print it in one step, so that the record and
// the shown text come from the same value. The key functions build the names by which
// find_access_times finds a distribution.
RunReport Run_Report;

void start_run_report(int argc, char** argv)
{
    Run_Report = RunReport{};
    Run_Report.started = iso_8601_time_text();
    // Starts at 1 to leave out the program's name.
    for (int i = 1; i < argc; ++i) Run_Report.options.emplace_back(argv[i]);
}

void report_cache_verdict(CacheVerdict* verdict, const char* kind, std::optional<int64_t> lower_bytes,
                          std::optional<int64_t> upper_bytes, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TextLine line = format_line_v(format, args);
    va_end(args);
    // Printed through "%s", so a percent sign in the finished text is not taken for a format.
    print_to_both("%s\n", line.text);
    *verdict = {kind, lower_bytes, upper_bytes, line.text};
}

namespace {
std::string shown_figure(double stored, FigureShape shape)
{
    // With 1000 shown per unit, a stored 0.0125 seconds is shown as 12.5; the slot keeps the
    // unscaled value.
    return figure_text(stored * shape.shown_per_unit, shape.width, shape.decimals);
}
}  // namespace

void report_figure(std::optional<double>* slot, double value, FigureShape shape, const char* format)
{
    *slot = value;
    print_to_both(format, shown_figure(**slot, shape).c_str());
}

void report_figure(std::optional<double>* slot, double value, FigureShape shape, const char* window_format,
                   const char* log_format)
{
    *slot = value;
    std::string text = shown_figure(**slot, shape);
    print_in_window(window_format, text.c_str());
    print_to_log(log_format, text.c_str());
}

void report_warning(const char* text) { Run_Report.warnings.push_back(message_line(text)); }

std::string signal_name(int sig)
{
    // The C library gives "TERM" for SIGTERM, without the prefix, and null for a number it does
    // not know.
    const char* name = sigabbrev_np(sig);
    return name ? std::string("SIG") + name : std::string();
}

const AccessTimesReport* find_access_times(const std::vector<AccessTimesReport>& kept, const std::string& key)
{
    // Returns the first match; the pointer becomes invalid when the vector grows.
    for (const AccessTimesReport& t : kept)
        if (t.key == key) return &t;
    return nullptr;
}

std::string raw_times_key(int kind, int32_t record_bytes)
{
    return std::string(kind == 0 ? "raw.read." : "raw.write.") + std::to_string(record_bytes);
}

std::string fat_times_key(int write, bool last_quarter)
{
    return std::string(write ? "fat.write." : "fat.read.") + (last_quarter ? "last" : "first");
}

std::string application_times_key(int index) { return "app." + std::to_string(index); }

std::string user_times_key(std::size_t index) { return "user." + std::to_string(index); }
