// Deferred-write cache detection: the step at which the write rate collapses
// to less than half the average before it marks the end of the cache, when
// the step after it collapses too.
#include "cache/deferred_write.h"
#include "common/text.h"
#include "report/report.h"
#include "message/output.h"
#include "n_timer/n_timer.h"

#include <cstdarg>
#include <cstdio>

namespace {
// Before the timer is calibrated its resolution is taken as one microsecond.
constexpr double UNCALIBRATED_RESOLUTION_SECONDS = 1.0e-6;
constexpr double COLLAPSE_FACTOR = 0.5;
// A second collapsing step more than this much slower than the first shows
// the first to be a stall, not the same collapse.
constexpr double STALL_FACTOR = 2.0;
// The collapse must go on over the steps after it for this long: a busy
// machine can hold up two or three small steps in a row, never a drive's
// rate for a tenth of a second.
constexpr double CONFIRMING_SECONDS = 0.1;
constexpr double FAST_PATH_BYTES_PER_SECOND = 5242880.0;

struct DetectionState {
    int64_t last_total = 0;
    int64_t latest_total = 0;
    int64_t lower_bound = 0;
    double total_time = 0.0;
    double time_at_last_total = 0.0;
    double time_at_collapse = 0.0;
    bool collapse_found = false;
    double average_rate = 0.0;
    // A collapsing step waits for the steps after it: only a collapse that
    // repeats is the end of the cache, a slow step or two a passing stall.
    bool collapse_pending = false;
    int64_t pending_total = 0;
    double pending_time = 0.0;
};
DetectionState state;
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
        if (mode == 0) {
            s = DetectionState{};
            s.last_total = s.latest_total = total_bytes;
            s.total_time = s.time_at_last_total = step_seconds;
            return -1;
        }
        int64_t step_start = s.latest_total;
        s.total_time += step_seconds;
        s.latest_total = total_bytes;
        if (s.collapse_found) return -1;
        double step_rate = static_cast<double>(total_bytes - step_start) / step_seconds;
        double earlier_average = static_cast<double>(s.last_total) / s.time_at_last_total;
        bool collapses = COLLAPSE_FACTOR * earlier_average > step_rate && step_rate < FAST_PATH_BYTES_PER_SECOND;
        double pending_rate = s.collapse_pending ? static_cast<double>(s.pending_total - s.last_total) /
                                                       (s.pending_time - s.time_at_last_total)
                                                 : 0.0;
        if (collapses && s.collapse_pending && STALL_FACTOR * step_rate < pending_rate) {
            // Far slower than the waiting step: that one was a stall on the
            // fast path, and this one is the first collapsing step.
            s.collapse_pending = false;
            s.lower_bound = s.last_total;
            s.last_total = s.pending_total;
            s.time_at_last_total = s.pending_time;
            s.average_rate = static_cast<double>(s.last_total) / s.pending_time;
            earlier_average = s.average_rate;
            collapses = COLLAPSE_FACTOR * earlier_average > step_rate;
        }
        if (collapses && s.collapse_pending && s.total_time - s.pending_time < CONFIRMING_SECONDS) return -1;
        if (collapses && s.collapse_pending) {
            s.collapse_found = true;
            s.collapse_pending = false;
            s.lower_bound = s.last_total;
            s.last_total = s.pending_total;
            s.time_at_collapse = s.pending_time;
            return -1;
        }
        if (collapses) {
            s.collapse_pending = true;
            s.pending_total = total_bytes;
            s.pending_time = s.total_time;
            return -1;
        }
        s.collapse_pending = false;
        s.lower_bound = s.last_total;
        s.average_rate = static_cast<double>(total_bytes) / s.total_time;
        s.last_total = total_bytes;
        s.time_at_last_total = s.total_time;
        return -1;
    }

    if (s.collapse_pending) {
        // The last step collapsed: no step is left to confirm it, and the
        // file was too small to tell, which the verdict says.
        s.collapse_found = true;
        s.lower_bound = s.last_total;
        s.last_total = s.pending_total;
        s.time_at_collapse = s.pending_time;
    }
    double after_collapse = s.total_time - s.time_at_collapse;
    double bytes_per_second;
    if (!(after_collapse > 0.0)) {
        bytes_per_second = s.total_time > 0.0 ? static_cast<double>(s.latest_total) / s.total_time : 0.0;
        print_to_both("Looks like the test file fits into the cache...\n");
    } else if (s.collapse_found) {
        // The bytes written after the collapsing step, over the time after it.
        bytes_per_second = static_cast<double>(s.latest_total - s.last_total) / after_collapse;
    } else {
        bytes_per_second = s.average_rate;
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
