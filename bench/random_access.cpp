// Random access measurement loop.
#include "bench/random_access.h"
#include "common/units.h"
#include "bench/access_times.h"
#include "basicui/basicui.h"
#include "state/run_state.h"
#include "bench/batch.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "message/output.h"
#include "n_timer/n_timer.h"
#include "random/random.h"
#include "windows/percent.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Reports a failed access in the Result window (and for updates the log).
void report_failure(const char* format, long location, int thread_id, long access)
{
    if (!failure_described()) return;
    set_active_window(&result);
    print_in_window(format, location, thread_id, access);
}
}  // namespace

// Makes one run of up to count accesses at random places from start on; end must lie beyond start,
// as their difference is the divisor that keeps locations in range. A failed access ends the run
// at once. Cancelling alone is marked in result_time; a run cut short by a failure still gets the
// time it lasted.
void random_access_test(DriveStream* stream, int32_t start, int32_t end, uint8_t* read_buffer, uint8_t* write_buffer,
                        int32_t record_size, int16_t read_share, int16_t write_share, int32_t count,
                        int16_t thread_id, double* result_time)
{
    int32_t i = 0;
    int32_t range = end - start;
    set_active_window(&progress);
    Escape_Test = 0;
    output_progress(thread_id, 0);
    AccessRequest request{stream, 0, ACCESS_READ, record_size, read_buffer};
    int32_t mark;
    access_run_begin();
    // The timer spans the whole loop, so picking locations, drawing progress and polling the
    // keyboard count in result_time, while access_start and access_done bracket the disk work of
    // each access.
    n_start_timer(&mark);
    while (i < count && !Escape_Test) {
        int32_t location = start + random_location(stream, record_size, 0, thread_id) % range;
        int16_t r = random_range(100);
        request.offset = location;
        int64_t access_began = access_start();
        // The shares are per cent, and what they leave over becomes updates: with 60 and 20, r
        // below 60 reads, 60 to 79 writes and 80 upwards updates.
        if (r < read_share) {
            request.direction = ACCESS_READ;
            request.buffer = read_buffer;
            if (access_disk(&request, Verify_Mode)) {
                report_failure("READ failed at location %ld   Thread id = %d access # %ld\n", location, thread_id, i);
                break;
            }
        } else if (r < read_share + write_share) {
            request.direction = ACCESS_WRITE;
            request.buffer = write_buffer;
            if (access_disk(&request, Verify_Mode)) {
                report_failure("WRITE failed at location %ld  Thread id = %d access # = %ld\n", location, thread_id, i);
                break;
            }
        } else {
            // An update reads and then writes the same offset, and is timed and counted as one
            // access.
            request.direction = ACCESS_READ;
            request.buffer = read_buffer;
            if (access_disk(&request, Verify_Mode)) {
                if (failure_described()) {
                    set_active_window(&result);
                    print_to_both("UPDATE/READ failed at location %ld  Thread_id = %d access # %ld\n",
                                  static_cast<long>(location), thread_id, static_cast<long>(i));
                }
                break;
            }
            request.direction = ACCESS_WRITE;
            request.buffer = write_buffer;
            if (access_disk(&request, Verify_Mode)) {
                if (failure_described()) {
                    set_active_window(&result);
                    print_to_both("UPDATE/WRITE failed at location %ld  \n", static_cast<long>(location));
                }
                break;
            }
        }
        // Reached only when the access succeeded: the breaks above skip it, so a failed access is
        // neither timed nor counted.
        access_done(access_began);
        i = i + 1;
        // The product is taken in 64 bits because i * 100 would overflow 32 bits from 21,474,837
        // accesses on.
        output_progress(thread_id, static_cast<int16_t>(static_cast<int64_t>(i) * 100 / count));
        Escape_Test = static_cast<int16_t>(escape_key_is_pressed());
    }
    *result_time = n_latch_timer(&mark, &time_per_loop);
    access_run_end(*result_time);
    if (Escape_Test) *result_time = CANCELLED_TIME;
    else output_progress(thread_id, 100);
}

// Repeats random_access_test with the counts repeat_to_budget asks for and turns the outcome into
// seconds per access: 2 s for 400 accesses give 0.005. Cancellation takes precedence over failure
// in result_time.
void prolonged_random_access_test(DriveStream* stream, int32_t start, int32_t end, uint8_t* read_buffer,
                                  uint8_t* write_buffer, int32_t record_size, int16_t read_share,
                                  int16_t write_share, int16_t thread_id, double* result_time)
{
    int32_t measured_count = 0;
    begin_measurement();
    double t = repeat_to_budget(Raw_Decent_Time, &measured_count, [&](int32_t count) {
        reset_percentage(std::abs(thread_id));
        double seconds = 0.0;
        random_access_test(stream, start, end, read_buffer, write_buffer, record_size, read_share, write_share, count,
                           thread_id, &seconds);
        return seconds;
    });
    if (t == CANCELLED_TIME) Escape_Test = 1;
    // Called before the cancel check so that begin_measurement gets its counterpart after a
    // cancelled measurement too.
    bool all_succeeded = end_measurement();
    if (Escape_Test) *result_time = CANCELLED_TIME;
    else *result_time = all_succeeded ? t / measured_count : FAILED_TIME;
}

// Gives the accesses of the next run, or 0 to stop. With a budget of 10 s, 0.5 s for 10 accesses
// leads to 100; 4 s for 100 leads to 500, aimed at twice the budget; 10 s or more ends the ladder.
int32_t next_repetition_count(double seconds, int32_t count, float budget)
{
    const float budget_tenth = budget / 10.0f;
    if (Failed_Accesses > 0) return 0;  // failed already; more runs cannot mend it
    if (seconds < budget_tenth) return count * 10;
    if (seconds < budget) return static_cast<int32_t>(2.0 * budget / seconds * count);
    return 0;
}

// Plays the remaining ladder forward from a finished run, assuming time grows in proportion to the
// count. With a budget of 10 s, 4 s for 100 accesses, a stretch of 1 and a wait of 0.1 s, one run
// of 500 follows and the rest is 20.1 s. The argument runs counts those already made.
double repetition_rest_seconds(double seconds, int32_t count, int runs, float budget, double run_wait_seconds,
                               double clock_per_timed, double* next_run_seconds)
{
    double rest = 0.0;
    if (next_run_seconds) *next_run_seconds = 0.0;
    for (; runs < MOST_REPETITION_RUNS; ++runs) {
        int32_t next = next_repetition_count(seconds, count, budget);
        if (next == 0) break;
        // A rest still at 0 marks the first pass, so only the measured run is tested for being too
        // short to tell a pace, not the projected ones. The result is then -1, which differs from
        // 0 for no runs left.
        if (rest == 0.0 && seconds < PACE_RUN_SHARE * budget) return -1.0;
        seconds = seconds * next / count;
        count = next;
        double run = seconds * clock_per_timed + run_wait_seconds;
        if (rest == 0.0 && next_run_seconds) *next_run_seconds = run;
        rest += run;
    }
    return rest;
}

// Undoes the conversion to clock time before asking for the rest: 8.9 s on the clock with a wait
// of 0.5 s and a stretch of 1.2 are 7 timed seconds. A run shorter than its wait counts as 0.
double runs_after_running_run(double run_clock_seconds, int32_t count, int runs, float budget,
                              double run_wait_seconds, double clock_per_timed)
{
    double timed = std::max(run_clock_seconds - run_wait_seconds, 0.0) / clock_per_timed;
    return repetition_rest_seconds(timed, count, runs, budget, run_wait_seconds, clock_per_timed);
}

// Sums a whole ladder, first run included, from a known time per access. At 0.02 s and a budget of
// 10 s, a run of 100 accesses takes 2 s and leads to 1000 accesses in 20 s, so 22 s plus two
// waits.
double ladder_seconds(double unit_seconds, float budget, double run_wait_seconds, double clock_per_timed)
{
    double total = 0.0;
    int32_t count = FIRST_REPETITION_COUNT;
    for (int runs = 1; runs <= MOST_REPETITION_RUNS; ++runs) {
        double seconds = unit_seconds * count;
        total += seconds * clock_per_timed + run_wait_seconds;
        int32_t next = next_repetition_count(seconds, count, budget);
        if (next == 0) break;
        count = next;
    }
    return total;
}

// Expects phase counted from 1. Leaves the result window active, so a caller must select the
// progress window again before printing there.
void update_phase(int16_t phase)
{
    set_active_window(&progress);
    init_percentage_window(RUN_BAR, 0, 3, 9, 1, 51, default_bar_fg, default_bar_bg, FRAME_BLANK, LIGHT_SHADE);
    show_percentage(PHASE_BAR, static_cast<int16_t>(phase * 100 / RAW_PHASES));
    set_active_window(&result);
}

// Measures a read and then a write for each record size. Returns 1 when it got through them and 0
// when cancelled, in which case the rows not reached keep their old values.
int get_average(DriveStream* stream, RawAccessRow* rows)
{
    set_active_window(&progress);
    set_window_location(5, 1);
    print_in_window("Phase :");
    init_percentage_window(PHASE_BAR, 0, 5, 9, 1, 8, second_bar_fg, second_bar_bg, FRAME_BLANK, LIGHT_SHADE);
    int16_t phase = 0;
    const int32_t file_bytes = static_cast<int32_t>(Volume_Info.file_size) * BYTES_PER_MEGABYTE;
    for (int k = 0; k < RAW_ROWS; ++k) {
        for (int kind = 0; kind < 2; ++kind) {
            set_active_window(&progress);
            set_window_location(2, 9);
            print_in_window(kind == 0 ? "Type: Read    Record: %6ld bytes             "
                                      : "Type: Write   Record: %6ld bytes             ",
                            static_cast<long>(rows[k].record_size));
            update_phase(++phase);
            char what[32];
            std::snprintf(what, sizeof what, kind == 0 ? "%ld-byte reads" : "%ld-byte writes",
                          static_cast<long>(rows[k].record_size));
            batch_measurement(what);
            char label[40], figure[40];
            std::snprintf(label, sizeof label, "Raw %s %ld B", kind == 0 ? "read" : "write",
                          static_cast<long>(rows[k].record_size));
            std::snprintf(figure, sizeof figure, "/raw/%d/%s", k, kind == 0 ? "read_seconds" : "write_seconds");
            batch_fill_cache(label, figure);
            // Must be checked before measuring: random_access_test clears Escape_Test at its
            // start, so a cancel during the cache fill would be lost.
            if (Escape_Test) return 0;
            double t;
            prolonged_random_access_test(stream, 0, file_bytes, temp_read0, temp_write0, rows[k].record_size,
                                         kind == 0 ? 100 : 0, kind == 0 ? 0 : 100, -1, &t);
            if (t == CANCELLED_TIME) {
                Escape_Test = 1;
                return 0;
            }
            // A failed measurement keeps no access times, but its FAILED_TIME still goes into the
            // row and the next measurement follows.
            if (t != FAILED_TIME) keep_access_times(raw_times_key(kind, rows[k].record_size), label);
            if (kind == 0) rows[k].read_time = t;
            else rows[k].write_time = t;
        }
    }
    return Escape_Test ? 0 : 1;
}
