// Access times of the measurements.
#include "bench/access_times.h"
#include "report/report.h"
#include "state/run_state.h"
#include "message/output.h"
#include "common/time_text.h"
#include "common/byte_text.h"
#include "file_io/volume.h"

#include <cmath>
#include <cstdio>

// Gathers the timing of a measurement's runs and turns it into kept reports, log lines and
// warnings. The calls go in order: access_measurement_begins, then access_run_begin and
// access_run_end around each run, then keep_access_times, which appends the summary to Run_Report.
// The histogram and the disturbance belong to one run at a time, so the next run replaces them,
// while the means of earlier runs stay for the confidence interval. The printing and counting
// functions work from what Run_Report holds when they are called.
AccessHistogram Run_Access_Times;
// Set by access_start and compared in access_done, so timed accesses must not overlap or nest: a
// second start would overwrite the first one's count.
int64_t Access_Stops = 0;

namespace {
HostLoad run_start_load;
Disturbance run_disturbance;
// The means of the measurement's runs so far; a measurement makes at most
// six, the last ones are kept beyond that.
constexpr int MOST_RUNS = 8;
RunMean run_means[MOST_RUNS];
// The valid entries are run_means[0] up to run_means[runs_made - 1], oldest first.
int runs_made = 0;
}  // namespace

void reset_access_times_state()
{
    Run_Access_Times = AccessHistogram{};
    Access_Stops = 0;
    run_start_load = HostLoad{};
    run_disturbance = Disturbance{};
    for (RunMean& mean : run_means) mean = RunMean{};
    runs_made = 0;
}

namespace {

// A marked measurement's warning in a batch run.
void warn_marked(const char* label, const Disturbance& d)
{
    // A user case's label is the user's bytes: shown as text.
    if (Batch_Mode && d.disturbed)
        std::fprintf(stderr, "quorvane: warning: %s is marked: %s\n", visible_text(label).c_str(), marks_text(d).c_str());
}
}  // namespace

void access_run_begin()
{
    histogram_clear(&Run_Access_Times);
    // Read after the histogram is cleared, so that the clearing falls outside the span the load is
    // compared over.
    run_start_load = read_host_load();
}

void keep_probe_time_line(std::optional<Disturbance>* slot, const HostLoad& before, const char* label)
{
    *slot = disturbance_since(before);
    // The slot has just been filled, which makes the double dereference valid. A slot still empty
    // later is passed over by warn_marked_count.
    warn_marked(label, **slot);
}

void access_run_end(double run_seconds)
{
    run_disturbance = disturbance_between(run_start_load, read_host_load(), run_seconds);
    if (runs_made == MOST_RUNS) {
        // When the array is full the oldest mean drops out: on the ninth run entries 1 to 7 move
        // to 0 to 6, runs_made falls to 7, and the new mean lands at index 7. The reported number
        // of runs therefore stops at 8.
        for (int k = 1; k < MOST_RUNS; ++k) run_means[k - 1] = run_means[k];
        --runs_made;
    }
    run_means[runs_made++] = {histogram_mean(Run_Access_Times),
                              standard_error(histogram_stddev(Run_Access_Times), Run_Access_Times.count),
                              Run_Access_Times.count};
}

// The old means stay in the array but are no longer read; access_run_end overwrites them from the
// front.
void access_measurement_begins() { runs_made = 0; }

AccessTimesReport access_times_of(const AccessHistogram& h)
{
    AccessTimesReport t;
    t.count = h.count;
    // The histogram keeps its extremes in nanoseconds and the report wants seconds: 1500 becomes
    // 1.5e-6.
    t.min_seconds = static_cast<double>(h.min_nanos) * 1e-9;
    t.max_seconds = static_cast<double>(h.max_nanos) * 1e-9;
    t.mean_seconds = histogram_mean(h);
    t.stddev_seconds = histogram_stddev(h);
    t.p50_seconds = histogram_percentile(h, 0.50);
    t.p90_seconds = histogram_percentile(h, 0.90);
    t.p99_seconds = histogram_percentile(h, 0.99);
    t.p99_9_seconds = histogram_percentile(h, 0.999);
    t.p99_99_seconds = histogram_percentile(h, 0.9999);
    histogram_percentile_interval(h, 0.50, &t.p50_low_seconds, &t.p50_high_seconds);
    histogram_percentile_interval(h, 0.99, &t.p99_low_seconds, &t.p99_high_seconds);
    for (int b = 0; b < HISTOGRAM_BUCKETS; ++b) {
        uint32_t n = h.counts[static_cast<std::size_t>(b)];
        // Empty buckets are left out, so a position in the list is not a bucket number and each
        // entry carries its own bounds.
        if (n > 0) t.buckets.push_back({histogram_bucket_lower(b), histogram_bucket_upper(b), n});
    }
    return t;
}

void keep_access_times(const std::string& key, const std::string& label)
{
    // Takes the histogram as the last run left it, so this must come before the next
    // access_run_begin clears it.
    AccessTimesReport t = access_times_of(Run_Access_Times);
    t.key = key;
    t.label = label;
    t.disturbance = run_disturbance;
    // The interval comes from the spread between the runs' means, not from the single accesses. It
    // and t.runs must be taken before runs_made goes back to zero.
    t.interval_half_seconds = interval_half_width(run_means, runs_made);
    t.runs = runs_made;
    runs_made = 0;
    // Must come before the push_back, which moves the label out of t.
    warn_marked(t.label.c_str(), t.disturbance);
    Run_Report.access_times.push_back(std::move(t));
}

namespace {
// A probe's rate in MiB/s with its 95 % interval.
void print_probe_rate(const char* label, const std::optional<double>& rate, const std::optional<double>& half)
{
    if (!rate) return;
    std::string interval = "-";
    // Without a half width, or with a rate of zero, the interval column keeps its "-". If the
    // upper end is not finite, only the lower end is printed, after "above".
    if (*rate > 0.0 && half) {
        double low, high;
        rate_interval_of(*rate, *half, 1.0, &low, &high);
        interval = std::isfinite(high) ? mib_per_second_text(low, false) + "-" + mib_per_second_text(high, false)
                                       : "above " + mib_per_second_text(low, false);
    }
    print_to_log("%-32s %9s %9s\n", label, mib_per_second_text(*rate, false).c_str(), interval.c_str());
}

// A cache verdict as the size it brackets.
void print_cache_size(const char* label, const CacheVerdict& c)
{
    // An empty verdict prints no line at all, whereas a verdict without a lower bound prints "none
    // found".
    if (c.verdict.empty()) return;
    std::string size = "none found";
    if (c.lower_bytes && c.upper_bytes)
        size = binary_size_text(static_cast<uint64_t>(*c.lower_bytes)) + " to " +
               binary_size_text(static_cast<uint64_t>(*c.upper_bytes));
    else if (c.lower_bytes) size = "above " + binary_size_text(static_cast<uint64_t>(*c.lower_bytes));
    print_to_log("%-32s %s\n", label, size.c_str());
}

// The probes' figures with how exact they are: the rates' intervals and the
// cache sizes' brackets.
void print_probe_lines()
{
    const RunReport& r = Run_Report;
    // These conditions match the ones under which the helpers print nothing, so the heading never
    // stands without a line below it.
    if (!r.write_rate_bytes_per_second && !r.read_rate_bytes_per_second && r.deferred_write_cache.verdict.empty() &&
        r.read_cache.verdict.empty())
        return;
    print_to_log("%-32s %9s %9s\n", "Probe (rates in MiB/s)", "rate", "95%");
    print_probe_rate("Write transfer rate (creation)", r.write_rate_bytes_per_second, r.write_rate_half_seconds_per_byte);
    print_probe_rate("Read transfer rate", r.read_rate_bytes_per_second, r.read_rate_half_seconds_per_byte);
    print_cache_size("Deferred-write cache size", r.deferred_write_cache);
    print_cache_size("Read cache size", r.read_cache);
}
}  // namespace

void print_access_time_section(const std::vector<std::string>& notes)
{
    // With no measurement kept, the probe lines and the notes are left out too.
    if (!Latency_Section || Run_Report.access_times.empty()) return;
    print_to_log("\nAccess time distribution (each time in ns, us, ms or s)\n");
    print_to_log("%-32s %9s %9s %9s %9s %9s %9s %9s %9s %9s\n", "Measurement", "count", "min", "p50", "p90", "p99",
                 "p99.9", "max", "mean", "+-95%");
    for (const AccessTimesReport& t : Run_Report.access_times) {
        // The interval column shows "-" when the reported run timed fewer than two accesses.
        print_to_log("%-32s %9lld %9s %9s %9s %9s %9s %9s %9s %9s%s\n", t.label.c_str(),
                     static_cast<long long>(t.count), scaled_time(t.min_seconds).c_str(),
                     scaled_time(t.p50_seconds).c_str(), scaled_time(t.p90_seconds).c_str(),
                     scaled_time(t.p99_seconds).c_str(), scaled_time(t.p99_9_seconds).c_str(),
                     scaled_time(t.max_seconds).c_str(), scaled_time(t.mean_seconds).c_str(),
                     t.count >= 2 ? scaled_time(t.interval_half_seconds).c_str() : "-",
                     t.disturbance.disturbed ? "  marked" : "");
        if (t.disturbance.disturbed) print_to_log("    %s\n", marks_text(t.disturbance).c_str());
    }
    int count = 0;
    // Counts kept measurements only; warn_marked_count adds the probes, so the two totals can
    // differ.
    for (const AccessTimesReport& t : Run_Report.access_times) count += t.disturbance.disturbed ? 1 : 0;
    if (count > 0)
        print_to_log("Marked: %d of %d (the processor was shared or the program stopped)\n", count,
                     static_cast<int>(Run_Report.access_times.size()));
    print_probe_lines();
    for (const std::string& note : notes) print_to_log("Note: %s.\n", note.c_str());
}

void warn_marked_count()
{
    std::vector<const Disturbance*> all;
    // Only probes that have a time line enter the list, and so the total: three probes and ten
    // measurements make 13. The pointers lead into Run_Report, which must not grow while they are
    // in use.
    for (const std::optional<Disturbance>* probe :
         {&Run_Report.creation_time_line, &Run_Report.read_cache_time_line, &Run_Report.read_rate_time_line})
        if (*probe) all.push_back(&**probe);
    for (const AccessTimesReport& t : Run_Report.access_times) all.push_back(&t.disturbance);
    int marked = 0, by_cause[MARK_CAUSES] = {};
    for (const Disturbance* d : all) {
        marked += d->disturbed ? 1 : 0;
        // Bit k of marks stands for cause k, and one measurement can have several: marks of 5
        // count for causes 0 and 2. The numbers per cause can thus add up to more than the number
        // marked.
        for (int k = 0; k < MARK_CAUSES; ++k) by_cause[k] += (d->marks & (1u << k)) ? 1 : 0;
    }
    if (marked == 0) return;
    std::string causes;
    for (int k = 0; k < MARK_CAUSES; ++k) {
        if (by_cause[k] == 0) continue;
        if (!causes.empty()) causes += ", ";
        causes += mark_cause_name(k) + (" " + std::to_string(by_cause[k]));
    }
    std::fprintf(stderr, "quorvane: %d of %d measurements marked (%s)\n", marked, static_cast<int>(all.size()),
                 causes.c_str());
}
