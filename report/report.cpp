// The run's figures at full precision.
#include "report/report.h"
#include "common/text.h"
#include "common/time_text.h"
#include "data/messages.h"
#include "message/output.h"
#include "platform/clock.h"
#include "windows/windows.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

// Keeps one record for the whole process and fills it as the run's figures are printed.
// start_run_report empties it first, so figures recorded before that call are lost. The
// report_figure functions store the exact value and print text rounded from that stored value.
// Access time distributions are kept under text keys, which the key functions build and
// find_access_times looks up. Marks take two steps: disturbance_marks turns measured figures into
// bits, and marks_text words the bits it finds in Disturbance::marks.
RunReport Run_Report;

void reset_report_state() { Run_Report = RunReport{}; }

void start_run_report(int argc, char** argv)
{
    Run_Report = RunReport{};
    Run_Report.started = iso_8601_time_text();
    for (int i = 1; i < argc; ++i) Run_Report.options.emplace_back(argv[i]);
}

void report_cache_verdict(CacheVerdict* verdict, const char* kind, std::optional<int64_t> lower_bytes,
                          std::optional<int64_t> upper_bytes, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TextLine line = format_line_v(format, args);
    va_end(args);
    // The text is already formatted, so it goes through %s: a percent sign in it would otherwise
    // be read as a conversion. The line end is added only here, and the text kept in the verdict
    // has none.
    print_to_both("%s\n", line.text);
    *verdict = {kind, lower_bytes, upper_bytes, line.text};
}

namespace {
std::string shown_figure(double stored, FigureShape shape)
{
    // A stored 0.0123 s with shown_per_unit 1000 reaches figure_text as 12.3.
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
    const char* name = sigabbrev_np(sig);
    // sigabbrev_np gives TERM for SIGTERM, and null for a number without a name, from which no
    // std::string may be built.
    return name ? std::string("SIG") + name : std::string();
}

const AccessTimesReport* find_access_times(const std::vector<AccessTimesReport>& kept, const std::string& key)
{
    // The first match wins. The pointer leads into the caller's vector, so it goes stale once that
    // vector reallocates or is destroyed.
    for (const AccessTimesReport& t : kept)
        if (t.key == key) return &t;
    return nullptr;
}

std::string raw_times_key(int kind, int32_t record_bytes)
{
    // Any kind but 0 counts as a write: kind 1 with 4096 bytes gives raw.write.4096.
    return std::string(kind == 0 ? "raw.read." : "raw.write.") + std::to_string(record_bytes);
}

std::string fat_times_key(int write, bool last_quarter)
{
    return std::string(write ? "fat.write." : "fat.read.") + (last_quarter ? "last" : "first");
}

std::string application_times_key(int index) { return "app." + std::to_string(index); }

std::string user_times_key(std::size_t index) { return "user." + std::to_string(index); }

namespace {
constexpr double PERCENT = 100.0;
// Indexed by bit position, so the order must follow MarkCause: index 3 is "stopped", as
// MARK_STOPPED is 1u << 3.
constexpr const char* CAUSE_NAMES[MARK_CAUSES] = {"shared processor", "steal", "machine busy",
                                                  "stopped", "left out", "not left out"};

double per_second(double amount, double seconds) { return seconds > 0.0 ? amount / seconds : 0.0; }
// Preempted often enough, and fast enough, to mark the measurement.
bool preempted(const Disturbance& d)
{
    // Both tests must hold: 2 switches in 0.05 s are 40 a second but too few, while 3 in 0.1 s, 30
    // a second, are enough.
    return d.involuntary_switches >= PREEMPTION_LEAST_COUNT &&
           per_second(static_cast<double>(d.involuntary_switches), d.elapsed_seconds) > PREEMPTION_BOUND_PER_SECOND;
}

// What the time line left out besides the stops, which are a cause of their own.
double waits_left_out(const Disturbance& d)
{
    return d.left_out_seconds > d.stopped_seconds ? d.left_out_seconds - d.stopped_seconds : 0.0;
}
}  // namespace

unsigned disturbance_marks(const Disturbance& d)
{
    unsigned marks = 0;
    // An unknown share is -1 and so stays under the bound.
    if (preempted(d) || d.other_work_share > OTHER_WORK_BOUND_FRACTION) marks |= MARK_PREEMPTED;
    if (d.elapsed_seconds > 0.0 && d.steal_seconds > STEAL_BOUND_FRACTION * d.elapsed_seconds) marks |= MARK_STEAL;
    // With a processor count of 0 any runnable task would exceed it, so the cause is skipped then.
    if (d.processors > 0 && (d.runnable_tasks > d.processors || d.busy_sample_share > BUSY_SAMPLE_BOUND_FRACTION))
        marks |= MARK_MACHINE_BUSY;
    if (d.stops > 0) marks |= MARK_STOPPED;
    // For 10 s of wall time the bound is 0.5 s: 2 s left out, 1.4 s of them stops, leave 0.6 s of
    // waits and set the mark.
    if (d.wall_seconds > 0.0 && waits_left_out(d) > LEFT_OUT_BOUND_FRACTION * d.wall_seconds) marks |= MARK_LEFT_OUT;
    if (d.run_seconds > 0.0 && d.unattributed_seconds > DISTURBANCE_BOUND_FRACTION * d.run_seconds)
        marks |= MARK_NOT_LEFT_OUT;
    return marks;
}

const char* mark_cause_name(int cause_index) { return CAUSE_NAMES[cause_index]; }

void mark_text(const Disturbance& d, int cause_index, char* text, std::size_t size)
{
    switch (1u << cause_index) {
    case MARK_PREEMPTED:
        // One bit covers two findings, so the test is repeated to word the one that applied;
        // preemptions come first when both did.
        if (preempted(d))
            std::snprintf(text, size, "shared processor: %.0f preemptions a second",
                          per_second(static_cast<double>(d.involuntary_switches), d.elapsed_seconds));
        else
            std::snprintf(text, size, "shared processor: other work took %.0f %% of processor %d",
                          d.other_work_share * PERCENT, d.processor);
        break;
    case MARK_STEAL:
        if (d.processor >= 0)
            std::snprintf(text, size, "steal %.0f %% of its time on processor %d",
                          per_second(d.steal_seconds, d.elapsed_seconds) * PERCENT, d.processor);
        else
            std::snprintf(text, size, "steal %.0f %% of its time", per_second(d.steal_seconds, d.elapsed_seconds) * PERCENT);
        break;
    case MARK_MACHINE_BUSY:
        if (d.runnable_tasks > d.processors)
            std::snprintf(text, size, "machine busy: %.1f runnable tasks on %d processors", d.runnable_tasks,
                          d.processors);
        else
            std::snprintf(text, size, "machine busy: more runnable tasks than its %d processors in %.0f %% of its samples",
                          d.processors, d.busy_sample_share * PERCENT);
        break;
    case MARK_STOPPED:
        std::snprintf(text, size, "stopped %lld %s: %s left out", static_cast<long long>(d.stops),
                      d.stops == 1 ? "time" : "times", scaled_time(d.stopped_seconds).c_str());
        break;
    case MARK_LEFT_OUT:
        std::snprintf(text, size, "left out %.0f %% of its time (waits for a processor)",
                      per_second(waits_left_out(d), d.wall_seconds) * PERCENT);
        break;
    default:
        std::snprintf(text, size, "other work took %.1f %% of its time that could not be left out",
                      per_second(d.unattributed_seconds, d.run_seconds) * PERCENT);
        break;
    }
}

std::string marks_text(const Disturbance& d)
{
    std::string text;
    for (int k = 0; k < MARK_CAUSES; ++k) {
        // Reads the stored bits and does not work them out again, so d.marks must be filled
        // beforehand; with no bit set the text stays empty.
        if (!(d.marks & (1u << k))) continue;
        char one[96];
        mark_text(d, k, one, sizeof one);
        if (!text.empty()) text += "; ";
        text += one;
    }
    return text;
}
