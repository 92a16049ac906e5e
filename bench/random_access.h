// The random access measurement loop: one timed run of random reads, writes
// or updates, the adaptive repetition to the time budget, and the eight
// measurements of the raw access suite.
#pragma once
#include <cstdint>

#include "bench/access_times.h"
#include "bench/batch.h"
#include "data/raw_results.h"
#include "input/keyboard.h"
#include "platform/drive_stream.h"

constexpr double CANCELLED_TIME = -99.0;
// The time of a measurement whose accesses failed: it has no figure.
constexpr double FAILED_TIME = -98.0;
constexpr int RAW_PHASES = 8;
constexpr int RUN_BAR = 1;
constexpr int PHASE_BAR = 10;

// The adaptive repetition: a measurement's first run makes 10 accesses, and
// it makes at most six runs.
constexpr int32_t FIRST_REPETITION_COUNT = 10;
constexpr int MOST_REPETITION_RUNS = 6;

// The count of the next run after one of count accesses lasted seconds: ten
// times as many while it lasted less than a tenth of the budget, else as many
// as twice the budget needs; 0 when it lasted the budget or an access failed.
int32_t next_repetition_count(double seconds, int32_t count, float budget);

// A run's pace tells how long the next ones take once the run lasted this
// share of the budget; a shorter one is mostly its tick waits and start.
constexpr double PACE_RUN_SHARE = 0.01;

// Seconds the runs still to come should take after the runs-th run of a
// measurement made count accesses in seconds: each next run as many accesses
// as the rule gives, at that run's pace, plus run_wait_seconds of tick waits;
// its timed seconds last clock_per_timed seconds each on the clock (more than
// one where the time line left out what other work took). 0 when no run
// follows; -1 when the run was too short to tell the pace. The next run's own
// share of the rest goes to next_run_seconds (0 when none follows).
double repetition_rest_seconds(double seconds, int32_t count, int runs, float budget, double run_wait_seconds,
                               double clock_per_timed, double* next_run_seconds = nullptr);

// Seconds the runs after a run under way should take once it is seen to last
// run_clock_seconds on the clock: the rule applied to its own length, its
// timed seconds being the clock's less the overhead, over clock_per_timed.
double runs_after_running_run(double run_clock_seconds, int32_t count, int runs, float budget,
                              double run_wait_seconds, double clock_per_timed);

// Seconds a whole measurement should take on the clock when each of its
// accesses (or operations) takes unit_seconds: the rule's runs from the first
// count on, at most six, each run_wait_seconds of tick waits beyond its timed
// seconds, which last clock_per_timed each. On a drive so fast that six runs
// stay under a tenth of the budget, that is far less than the budget's share.
double ladder_seconds(double unit_seconds, float budget, double run_wait_seconds, double clock_per_timed);

// Runs run(count) (its seconds, or CANCELLED_TIME) with growing counts until
// one run lasts the budget, a break comes or six runs are made. Returns the
// last run's seconds and its count in measured_count.
template <typename Run>
double repeat_to_budget(float budget, int32_t* measured_count, Run run)
{
    int32_t count = FIRST_REPETITION_COUNT;
    access_measurement_begins();
    for (int runs = 1;; ++runs) {
        batch_run_begins(count, runs, budget);
        double seconds = run(count);
        *measured_count = count;
        if (seconds == CANCELLED_TIME) return seconds;
        int32_t next = next_repetition_count(seconds, count, budget);
        batch_run_made(seconds, count, runs, budget);
        if (next == 0 || Escape_Test || runs == MOST_REPETITION_RUNS) return seconds;
        count = next;
    }
}

struct RawAccessRow {
    int32_t record_size;
    double read_time;   // mean seconds per random read
    double write_time;  // mean seconds per random write
};

// count accesses inside [start, end); result is the elapsed seconds or -99.0.
void random_access_test(DriveStream* stream, int32_t start, int32_t end, uint8_t* read_buffer, uint8_t* write_buffer,
                        int32_t record_size, int16_t read_share, int16_t write_share, int32_t count,
                        int16_t thread_id, double* result);
// Runs with 10, then more accesses until one run lasts Raw_Decent_Time (at
// most six runs); result is that run's mean seconds per access, or -99.0.
void prolonged_random_access_test(DriveStream* stream, int32_t start, int32_t end, uint8_t* read_buffer,
                                  uint8_t* write_buffer, int32_t record_size, int16_t read_share,
                                  int16_t write_share, int16_t thread_id, double* result);
// The eight raw measurements into the four rows; 1 when all completed.
int get_average(DriveStream* stream, RawAccessRow* rows);
// Shows phase p of eight and redraws the run bar empty.
void update_phase(int16_t phase);
