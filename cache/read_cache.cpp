// Read-cache size detection.
#include "cache/read_cache.h"
#include "common/units.h"
#include "report/report.h"
#include "basicui/basicui.h"
#include "cache/deferred_write.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "message/output.h"
#include "n_timer/n_timer.h"
#include "platform/host_load.h"
#include "windows/percent.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int32_t BLOCK_BYTES = 65536;
constexpr double COLLAPSE_FACTOR = 0.7;
constexpr int32_t EARLY_STOP_BYTES = 3145728;
constexpr double EARLY_STOP_BYTES_PER_SECOND = 2097152.0;
constexpr double FAST_DRIVE_BYTES_PER_SECOND = 5242880.0;
constexpr int PROBE_BAR = 0;
}  // namespace

double Read_Cache_Bytes_Per_Second = 0.0;

int64_t check_read_cache()
{
    Read_Cache_Bytes_Per_Second = 0.0;
    const int32_t file_bytes = static_cast<int32_t>(Volume_Info.file_size) * BYTES_PER_MEGABYTE;
    AccessRequest request{fp0, file_bytes - BLOCK_BYTES, ACCESS_READ, BLOCK_BYTES, temp_read0};
    int32_t bytes_read = 0, upper = 0, lower = 0, blocks = 0;
    int32_t block_budget = Volume_Info.file_size * 16;
    double total_time = 0.0, average_rate = 0.0;
    bool collapse = false, done = false;
    // A slow block that other work still took time from (steal, which the
    // time line cannot leave out), and that would not be slow without that
    // time, is no verdict: it is set aside once, its
    // bytes in the bounds but not in the average, and the next block, which
    // no read has touched yet, is timed in its place.
    bool set_aside = false;
    int32_t evaluated_bytes = 0;

    set_active_window(&progress);
    set_window_location(2, 9);
    print_in_window("Checking : Read Cache");
    init_percentage_window(PROBE_BAR, 0, 3, 9, 1, 51, default_bar_fg, default_bar_bg, FRAME_BLANK, LIGHT_SHADE);

    begin_measurement();
    while (!done && request.offset > 0) {
        TimedWork before = timed_work_totals();
        int32_t mark;
        n_start_timer(&mark);
        int status = access_disk(&request, 0);
        double seconds = n_latch_timer(&mark, &time_per_loop);
        double disturbed_seconds = static_cast<double>(remaining_since(before)) * 1e-9;
        if (status != 0) {
            print_in_window("\nAccess disk returned error code %d\n", status);
            break;
        }
        bytes_read += BLOCK_BYTES;
        if (!collapse) {
            // The time line has left out what other work took, so one slow
            // block is the end of the cache, counted in with its bytes.
            auto slow_in = [&](double s) {
                return upper > 0 && COLLAPSE_FACTOR * (evaluated_bytes / total_time) > BLOCK_BYTES / s;
            };
            bool slow = slow_in(seconds);
            // Set aside only where the disturbance explains the slowness.
            bool explained = slow && !slow_in(std::max(seconds - disturbed_seconds, time_per_loop));
            if (explained && !set_aside) {
                set_aside = true;
            } else {
                collapse = slow;
                lower = upper;
                upper = bytes_read;
                evaluated_bytes += BLOCK_BYTES;
                total_time += seconds;
                average_rate = evaluated_bytes / total_time;
            }
        }
        if (bytes_read > EARLY_STOP_BYTES && average_rate < EARLY_STOP_BYTES_PER_SECOND) done = true;
        request.offset -= BLOCK_BYTES;
        ++blocks;
        show_percentage(PROBE_BAR, static_cast<int16_t>(blocks * 100 / block_budget));
        Escape_Test = static_cast<int16_t>(escape_key_is_pressed());
        if (Escape_Test || collapse) done = true;
    }

    bool all_succeeded = end_measurement();
    Read_Cache_Bytes_Per_Second = average_rate;
    set_active_window(&result);
    if (Escape_Test) {
        print_in_window("Cancelled\n");
        return -1;
    }
    if (!all_succeeded) {
        print_to_both("Read cache size          : failed, accesses failed\n");
        return 0;
    }
    print_to_both("Read cache size          : ");
    char upper_text[BYTE_COUNT_TEXT_CHARS], lower_text[BYTE_COUNT_TEXT_CHARS];
    format_byte_count(upper, upper_text);
    CacheVerdict* verdict = &Run_Report.read_cache;
    if (collapse) {
        format_byte_count(lower, lower_text);
        if (std::strcmp(lower_text, upper_text) == 0)
            report_cache_verdict(verdict, "about", lower, upper, "about %s", upper_text);
        else report_cache_verdict(verdict, "between", lower, upper, "between %s and %s", lower_text, upper_text);
        return upper;
    }
    if (average_rate < FAST_DRIVE_BYTES_PER_SECOND) {
        report_cache_verdict(verdict, "none", std::nullopt, std::nullopt, "none detected.");
        return 0;
    }
    report_cache_verdict(verdict, "larger", upper, std::nullopt, "probably larger than %s.", upper_text);
    return upper;
}
