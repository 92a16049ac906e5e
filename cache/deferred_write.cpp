// Deferred-write cache detection: the step at which the write rate collapses
// to less than half the average before it marks the end of the cache.
#include "cache/deferred_write.h"
#include "common/interval.h"
#include "common/text.h"
#include "report/report.h"
#include "message/output.h"
#include "n_timer/n_timer.h"
#include "platform/host_load.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {
// Before the timer is calibrated its resolution is taken as one microsecond.
constexpr double UNCALIBRATED_RESOLUTION_SECONDS = 1.0e-6;
constexpr double COLLAPSE_FACTOR = 0.5;
constexpr double FAST_PATH_BYTES_PER_SECOND = 5242880.0;

struct DetectionState {
    int64_t last_total = 0;
    int64_t latest_total = 0;
    int64_t lower_bound = 0;
    double total_time = 0.0;
    double time_at_collapse = 0.0;
    bool collapse_found = false;
    double average_rate = 0.0;
    // A collapsing step that steal still slowed (the time line cannot leave
    // it out), and that would not collapse without that time, is no verdict:
    // it is set aside once, its bytes in the bounds
    // but neither they nor its time in the averages, and the next step,
    // which writes new data, decides in its place.
    bool set_aside = false;
    int64_t set_aside_end = 0, set_aside_bytes = 0;
    double set_aside_seconds = 0.0;
    TimedWork totals_at_last_step;
    // The steps as samples of the rates they make: every step (the rate of
    // a file that fits the cache), those the average keeps (all but a step
    // set aside) and those after the collapse.
    RatioSamples all_steps, kept_steps, after_collapse_steps;
    std::optional<double> rate_half_seconds_per_byte;  // of the rate reported last
};
DetectionState state;
}  // namespace

void reset_deferred_write_state() { state = DetectionState{}; }

std::optional<double> deferred_write_rate_half_width() { return state.rate_half_seconds_per_byte; }

namespace {
// A step is never shorter than the timer can resolve, so no rate is infinite.
double shortest_step_seconds() { return time_per_loop > 0.0 ? time_per_loop : UNCALIBRATED_RESOLUTION_SECONDS; }
}  // namespace

void format_byte_count(int64_t bytes, char* text)
{
    if (bytes < 2048) std::snprintf(text, BYTE_COUNT_TEXT_CHARS, "%lld bytes", static_cast<long long>(bytes));
    else if (bytes < 2097152) std::snprintf(text, BYTE_COUNT_TEXT_CHARS, "%1.1f KB", static_cast<double>(bytes) / 1024.0);
    else std::snprintf(text, BYTE_COUNT_TEXT_CHARS, "%1.1f MB", static_cast<double>(bytes) / BYTES_PER_MEGABYTE);
}

int64_t check_deferred_write_cache(int16_t mode, int64_t total_bytes, double step_seconds, double* rate)
{
    DetectionState& s = state;
    if (mode >= 0) {
        if (step_seconds < shortest_step_seconds()) step_seconds = shortest_step_seconds();
        // Creation hands over each step right after timing it, so the timed
        // work since the last call is this step's.
        // What other work still took from this step (steal, which the time
        // line cannot leave out).
        double disturbed_seconds = static_cast<double>(remaining_since(s.totals_at_last_step)) * 1e-9;
        s.totals_at_last_step = timed_work_totals();
        if (mode == 0) {
            s = DetectionState{};
            s.totals_at_last_step = timed_work_totals();
            s.last_total = s.latest_total = total_bytes;
            s.total_time = step_seconds;
            ratio_add(&s.all_steps, static_cast<double>(total_bytes), step_seconds);
            ratio_add(&s.kept_steps, static_cast<double>(total_bytes), step_seconds);
            return -1;
        }
        int64_t step_start = s.latest_total;
        s.total_time += step_seconds;
        s.latest_total = total_bytes;
        const double step_bytes = static_cast<double>(total_bytes - step_start);
        ratio_add(&s.all_steps, step_bytes, step_seconds);
        if (s.collapse_found) {
            ratio_add(&s.after_collapse_steps, step_bytes, step_seconds);
            return -1;
        }
        // The time line has left out what other work took, so one collapsing
        // step is the end of the cache.
        int64_t earlier_set_aside = s.last_total >= s.set_aside_end ? s.set_aside_bytes : 0;
        double earlier_average = static_cast<double>(s.last_total - earlier_set_aside) /
                                 (s.total_time - step_seconds - s.set_aside_seconds);
        auto collapses_in = [&](double seconds) {
            double rate = static_cast<double>(total_bytes - step_start) / seconds;
            return COLLAPSE_FACTOR * earlier_average > rate && rate < FAST_PATH_BYTES_PER_SECOND;
        };
        bool collapses = collapses_in(step_seconds);
        // A collapse that the disturbance explains (the step would not
        // collapse without it) is set aside once; one that holds without the
        // disturbed time is the collapse.
        bool explained =
            collapses && !collapses_in(std::max(step_seconds - disturbed_seconds, shortest_step_seconds()));
        if (explained && !s.set_aside) {
            s.set_aside = true;
            s.set_aside_end = total_bytes;
            s.set_aside_bytes = total_bytes - step_start;
            s.set_aside_seconds = step_seconds;
            return -1;
        }
        ratio_add(&s.kept_steps, step_bytes, step_seconds);
        if (collapses) {
            s.collapse_found = true;
            s.time_at_collapse = s.total_time;
        }
        s.lower_bound = s.last_total;
        s.average_rate = static_cast<double>(total_bytes - s.set_aside_bytes) / (s.total_time - s.set_aside_seconds);
        s.last_total = total_bytes;
        return -1;
    }

    double after_collapse = s.total_time - s.time_at_collapse;
    double bytes_per_second;
    if (!(after_collapse > 0.0)) {
        bytes_per_second = s.total_time > 0.0 ? static_cast<double>(s.latest_total) / s.total_time : 0.0;
        s.rate_half_seconds_per_byte = seconds_per_byte_half_width(s.all_steps);
        print_to_both("Looks like the test file fits into the cache...\n");
    } else if (s.collapse_found) {
        // The bytes written after the collapsing step, over the time after it.
        bytes_per_second = static_cast<double>(s.latest_total - s.last_total) / after_collapse;
        s.rate_half_seconds_per_byte = seconds_per_byte_half_width(s.after_collapse_steps);
    } else {
        bytes_per_second = s.average_rate;
        s.rate_half_seconds_per_byte = seconds_per_byte_half_width(s.kept_steps);
    }
    if (rate) *rate = bytes_per_second / BYTES_PER_MEGABYTE;
    print_to_both("Deferred-write cache size: ");
    char upper[BYTE_COUNT_TEXT_CHARS], lower[BYTE_COUNT_TEXT_CHARS];
    format_byte_count(s.last_total, upper);
    CacheVerdict* verdict = &Run_Report.deferred_write_cache;
    if (s.collapse_found) {
        format_byte_count(s.lower_bound, lower);
        report_cache_verdict(verdict, "between", s.lower_bound, s.last_total, "between %s and %s", lower, upper);
        return s.last_total;
    }
    if (s.average_rate < FAST_PATH_BYTES_PER_SECOND) {
        report_cache_verdict(verdict, "none", std::nullopt, std::nullopt, "none detected.");
        return 0;
    }
    report_cache_verdict(verdict, "larger", s.last_total, std::nullopt, "probably larger than %s.", upper);
    return s.last_total;
}
