// Read transfer-rate probe.
#include "file_io/transfer_rate.h"
#include "common/interval.h"
#include "common/units.h"
#include "basicui/basicui.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "message/output.h"
#include "n_timer/n_timer.h"
#include "windows/percent.h"

namespace {
// Measures how fast the start of the test file reads in sequence. After the optional flush, timed
// access_disk calls run one after another; their seconds are summed for the rate and also kept
// singly for the half-width. The reads sit between begin_measurement and end_measurement, whose
// verdict decides whether a rate or FAILED_FIGURE is returned.
constexpr int32_t RECORD_BYTES = 65536;
constexpr int32_t PROBE_LIMIT_BYTES = 8388608;
constexpr int PROBE_BAR = 0;
}  // namespace

double read_transfer_rate(DriveStream* stream, CacheFlush flush, std::optional<double>* half_seconds_per_byte)
{
    // Emptied first, so the early return after a broken flush leaves no old value.
    if (half_seconds_per_byte) half_seconds_per_byte->reset();
    set_active_window(&progress);
    set_window_location(2, 9);
    print_in_window("Checking : Read transfer rate");
    AccessRequest request{stream, 0, ACCESS_READ, RECORD_BYTES, temp_read0};
    init_percentage_window(PROBE_BAR, 0, 3, 9, 1, 51, default_bar_fg, default_bar_bg, FRAME_BLANK, LIGHT_SHADE);
    if (flush) flush();
    if (Escape_Test) return -99.0;

    int32_t pos = 0;
    double total_time = 0.0, rate = 0.0;
    RatioSamples reads;  // each read a piece of the rate
    bool done = false;
    begin_measurement();
    const int32_t file_bytes = static_cast<int32_t>(Volume_Info.file_size) * BYTES_PER_MEGABYTE;
    while (pos < file_bytes && !done) {
        show_percentage(PROBE_BAR, static_cast<int16_t>(static_cast<double>(pos) / file_bytes * 100.0));
        request.offset = pos;
        int32_t mark;
        n_start_timer(&mark);
        int status = access_disk(&request, 0);
        double seconds = n_latch_timer(&mark, &time_per_loop);
        total_time += seconds;
        ratio_add(&reads, RECORD_BYTES, seconds);
        // A read too short for the clock to see leaves the rate at 0 rather than infinite.
        rate = total_time > 0.0 ? (request.offset + static_cast<double>(RECORD_BYTES)) / total_time : 0.0;
        if (status != 0 && failure_described()) print_to_both("READ error in check read transfer rate\n");
        pos += RECORD_BYTES;
        Escape_Test = static_cast<int16_t>(escape_key_is_pressed());
        // The test is "greater than": after 128 records pos equals 8388608 and one more is read,
        // so a large file gives 129 reads. A 1 MB file ends after 16.
        if (pos > PROBE_LIMIT_BYTES || Escape_Test) done = true;
    }
    if (half_seconds_per_byte) *half_seconds_per_byte = seconds_per_byte_half_width(reads);
    // end_measurement stands first so that it runs even after a break; a broken run then returns
    // its partial rate.
    if (!end_measurement() && !Escape_Test) {
        set_active_window(&result);
        print_to_both("Read transfer rate: failed, accesses failed\n");
        return FAILED_FIGURE;
    }
    return rate / BYTES_PER_MEGABYTE;
}
