// FAT latency measurement.
#include "bench/fat_latency.h"
#include "common/units.h"
#include "bench/access_times.h"
#include "basicui/basicui.h"
#include "bench/batch.h"
#include "bench/random_access.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "windows/percent.h"

#include <cmath>
#include <cstdio>

namespace {
// Times random 8192-byte accesses in the first quarter of the test file, then in the last, and
// turns the difference into the cost of distance from the file's start. Both quarters' means are
// cleared to NaN first and set only once both are good, so a cancelled or failed run leaves no
// half pair behind.
constexpr int32_t FAT_RECORD_BYTES = 8192;
constexpr int16_t FAT_THREAD = 1;

void keep_fat_times(int write, bool last_quarter, double time)
{
    if (time == FAILED_TIME) return;
    char label[40];
    std::snprintf(label, sizeof label, "FAT %s, %s quarter", write ? "write" : "read", last_quarter ? "last" : "first");
    keep_access_times(fat_times_key(write, last_quarter), label);
}
}

double FAT_quarter_seconds[2][2] = {{NAN, NAN}, {NAN, NAN}};

double get_FAT_latency(int write)
{
    double* quarters = FAT_quarter_seconds[write ? 1 : 0];
    quarters[0] = quarters[1] = NAN;
    set_active_window(&progress);
    init_percentage_window(RUN_BAR, 0, 3, 9, 1, 51, default_bar_fg, default_bar_bg, FRAME_BLANK, LIGHT_SHADE);
    const int32_t quarter = static_cast<int32_t>(Volume_Info.file_size) * BYTES_PER_MEGABYTE / 4;
    set_window_location(2, 9);
    print_in_window(write ? "Checking : FAT write latency              " : "Checking : FAT read latency               ");
    // The shares are percentages: each call makes only reads or only writes, and the buffer of the
    // other direction is null.
    int16_t read_share = write ? 0 : 100;
    int16_t write_share = write ? 100 : 0;
    uint8_t* read_buffer = write ? nullptr : temp_read0;
    uint8_t* write_buffer = write ? temp_write0 : nullptr;
    batch_fill_cache(write ? "FAT write latency" : "FAT read latency",
                     write ? "/fat_write_latency_seconds" : "/fat_read_latency_seconds");
    // The cache fill can be interrupted too, so this is checked before anything is timed.
    if (Escape_Test) return CANCELLED_TIME;
    double near_time, far_time;
    batch_measurement(write ? "writes in the first quarter" : "reads in the first quarter");
    prolonged_random_access_test(fp0, 0, quarter, read_buffer, write_buffer, FAT_RECORD_BYTES, read_share, write_share,
                                 FAT_THREAD, &near_time);
    // Cancelling ends the measurement at once. A failure here still lets the last quarter run, and
    // is returned only after that.
    if (near_time == CANCELLED_TIME) return CANCELLED_TIME;
    keep_fat_times(write, false, near_time);
    batch_measurement(write ? "writes in the last quarter" : "reads in the last quarter");
    prolonged_random_access_test(fp0, 3 * quarter, 4 * quarter, read_buffer, write_buffer, FAT_RECORD_BYTES, read_share,
                                 write_share, FAT_THREAD, &far_time);
    if (far_time == CANCELLED_TIME) return CANCELLED_TIME;
    keep_fat_times(write, true, far_time);
    if (near_time == FAILED_TIME || far_time == FAILED_TIME) return FAILED_TIME;
    quarters[0] = near_time;
    quarters[1] = far_time;
    // The quarters' middles lie at 1/8 and 7/8 of the file, 3/4 apart; two thirds of that is half
    // the file, the mean distance of a random access from the start. Means of 10 ms and 13 ms give
    // 2 ms.
    double latency = (far_time - near_time) * 2.0 / 3.0;
    // Noise can make the last quarter the faster one; that counts as no extra cost.
    return latency < 0.0 ? 0.0 : latency;
}
