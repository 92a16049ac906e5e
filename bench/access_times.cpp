// Access times of the measurements.
#include "bench/access_times.h"
#include "report/report.h"
#include "state/run_state.h"
#include "message/output.h"
#include "common/time_text.h"
#include "bench/raw_figures.h"

#include <cstdio>

AccessHistogram Run_Access_Times;

namespace {
constexpr double PERCENT = 100.0;
HostLoad run_start_load;
Disturbance run_disturbance;

// The share of a disturbed run (whose time is positive) that other work took
// and that stayed in its figure.
double remaining_share(const Disturbance& d) { return d.remaining_seconds / d.run_seconds; }

void warn_disturbed(const char* label, const Disturbance& d)
{
    std::fprintf(stderr,
                 "quorvane: warning: %s was disturbed: other work took %s of its %s run that could not be left out "
                 "(%.1f %%, bound %.0f %%; %s waiting for a processor left out)\n",
                 label, scaled_time(d.remaining_seconds).c_str(), scaled_time(d.run_seconds).c_str(),
                 remaining_share(d) * PERCENT, DISTURBANCE_BOUND_FRACTION * PERCENT,
                 scaled_time(d.left_out_seconds).c_str());
}
}  // namespace

void access_run_begin()
{
    histogram_clear(&Run_Access_Times);
    run_start_load = read_host_load();
}

void keep_probe_time_line(std::optional<Disturbance>* slot, const HostLoad& before, const char* label)
{
    *slot = disturbance_since(before);
    if (Batch_Mode && (*slot)->disturbed) warn_disturbed(label, **slot);
}

void access_run_end(double run_seconds)
{
    run_disturbance = disturbance_between(run_start_load, read_host_load(), run_seconds);
}

AccessTimesReport access_times_of(const AccessHistogram& h)
{
    AccessTimesReport t;
    t.count = h.count;
    t.min_seconds = static_cast<double>(h.min_nanos) * 1e-9;
    t.max_seconds = static_cast<double>(h.max_nanos) * 1e-9;
    t.mean_seconds = histogram_mean(h);
    t.stddev_seconds = histogram_stddev(h);
    t.p50_seconds = histogram_percentile(h, 0.50);
    t.p90_seconds = histogram_percentile(h, 0.90);
    t.p99_seconds = histogram_percentile(h, 0.99);
    t.p99_9_seconds = histogram_percentile(h, 0.999);
    t.p99_99_seconds = histogram_percentile(h, 0.9999);
    for (int b = 0; b < HISTOGRAM_BUCKETS; ++b) {
        uint32_t n = h.counts[static_cast<std::size_t>(b)];
        if (n > 0) t.buckets.push_back({histogram_bucket_lower(b), histogram_bucket_upper(b), n});
    }
    return t;
}

void keep_access_times(const std::string& key, const std::string& label)
{
    AccessTimesReport t = access_times_of(Run_Access_Times);
    t.key = key;
    t.label = label;
    t.disturbance = run_disturbance;
    if (Batch_Mode && t.disturbance.disturbed) warn_disturbed(t.label.c_str(), t.disturbance);
    Run_Report.access_times.push_back(std::move(t));
}

void print_access_time_section()
{
    if (!Latency_Section || Run_Report.access_times.empty()) return;
    print_to_log("\nAccess time distribution (each time in ns, us, ms or s)\n");
    print_to_log("%-32s %9s %9s %9s %9s %9s %9s %9s\n", "Measurement", "count", "min", "p50", "p90", "p99", "p99.9",
                 "max");
    for (const AccessTimesReport& t : Run_Report.access_times) {
        print_to_log("%-32s %9lld %9s %9s %9s %9s %9s %9s%s\n", t.label.c_str(), static_cast<long long>(t.count),
                     scaled_time(t.min_seconds).c_str(), scaled_time(t.p50_seconds).c_str(),
                     scaled_time(t.p90_seconds).c_str(), scaled_time(t.p99_seconds).c_str(),
                     scaled_time(t.p99_9_seconds).c_str(), scaled_time(t.max_seconds).c_str(),
                     t.disturbance.disturbed ? "  disturbed" : "");
    }
    const Disturbance* worst = nullptr;
    int disturbed = 0;
    for (const AccessTimesReport& t : Run_Report.access_times) {
        if (!t.disturbance.disturbed) continue;
        ++disturbed;
        if (!worst || remaining_share(t.disturbance) > remaining_share(*worst)) worst = &t.disturbance;
    }
    if (worst)
        print_to_log("Disturbed: %d of %d (other work took over %.0f %% of the run; at worst %.1f %%)\n", disturbed,
                     static_cast<int>(Run_Report.access_times.size()), DISTURBANCE_BOUND_FRACTION * PERCENT,
                     remaining_share(*worst) * PERCENT);
    for (int kind = RAW_READ; kind <= RAW_WRITE; ++kind)
        for (const std::string& note : {fat_latency_note(kind), overhead_note(kind)})
            if (!note.empty()) print_to_log("Note: %s.\n", note.c_str());
}
