// Test-case execution engine.
#include "bench/test_case_engine.h"
#include "bench/access_times.h"
#include "bench/random_access.h"
#include "state/run_state.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "input/keyboard.h"
#include "message/output.h"
#include "n_timer/n_timer.h"
#include "random/random.h"
#include "windows/percent.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Measures a test case by making a number of disk accesses drawn at random from its weighted
// entries. prolonged_do_one_case lets repeat_to_budget choose the count and run do_one_case, which
// picks an entry for each operation and has process_entry carry it out. The result travels in
// measured_time: first the time of the whole run, then, less the expected FAT time and divided by
// the count, the time per operation, or else CANCELLED_TIME or FAILED_TIME. Escape_Test must be 0
// on entry, or no operation is made and the case counts as cancelled.
bool transfer(DriveStream* stream, int32_t location, int16_t direction, int32_t length, uint8_t* buffer)
{
    AccessRequest request{stream, location, direction, length, buffer};
    return access_disk(&request, 0) == ACCESS_OK;
}

void report(const char* format, int32_t location)
{
    if (!failure_described()) return;
    set_active_window(&result);
    print_to_both(format, static_cast<long>(location));
}
}  // namespace

// A failed access does not stop the run and is not returned to the caller; prolonged_do_one_case
// learns of failures from end_measurement.
void process_entry(DriveStream* stream, uint8_t* read_buffer, uint8_t* write_buffer, const TestCaseEntry* entry,
                   int16_t thread_id)
{
    int32_t location;
    switch (entry->access) {
    case 'R':
        location = random_location(stream, entry->recsize, entry->seq_wt, thread_id);
        if (!transfer(stream, location, ACCESS_READ, entry->recsize, read_buffer))
            report("READ failed at location %ld \n", location);
        break;
    case 'W':
        location = random_location(stream, entry->recsize, entry->seq_wt, thread_id);
        if (!transfer(stream, location, ACCESS_WRITE, entry->recsize, write_buffer))
            report("WRITE failed at location %ld \n", location);
        break;
    case 'U':
        // One location serves both halves, so the write lands on the record just read. The write
        // is made even when the read fails.
        location = random_location(stream, entry->recsize, entry->seq_wt, thread_id);
        if (!transfer(stream, location, ACCESS_READ, entry->recsize, read_buffer))
            report("UPDATE/READ failed at location%ld \n", location);
        if (!transfer(stream, location, ACCESS_WRITE, entry->recsize, write_buffer))
            report("UPDATE/WRITE failed at location%ld \n", location);
        break;
    default:
        break;
    }
}

// Adds up the duty cycles until the sum exceeds the draw. With cycles of 60 and 40, draw 59 gives
// the first entry and draw 60 the second. The bound on k keeps the search inside the array when
// the cycles add up to too little.
const TestCaseEntry& entry_of_draw(const TestCase& test_case, int draw)
{
    int k = 0;
    int cumulative = test_case.entries[0].duty_cycle;
    while (cumulative <= draw && k + 1 < MAX_TEST_CASE_ENTRIES) cumulative += test_case.entries[++k].duty_cycle;
    return test_case.entries[k];
}

void do_one_case(DriveStream* stream, uint8_t* read_buffer, uint8_t* write_buffer, TestCase* test_case, int32_t count,
                 int16_t thread_id)
{
    output_progress(thread_id, 0);
    // Done before the timer starts, so the positioning is not part of the measured time.
    file_pos(stream, 0);
    int32_t mark;
    access_run_begin();
    n_start_timer(&mark);
    int32_t i = 0;
    while (i < count && !Escape_Test) {
        const TestCaseEntry& entry = entry_of_draw(*test_case, random_range(100));
        int64_t operation_began = access_start();
        process_entry(stream, read_buffer, write_buffer, &entry, thread_id);
        access_done(operation_began);
        i = i + 1;
        // The product is formed in 64 bits, since i * 100 passes the 32-bit limit from 21,474,837
        // operations on.
        output_progress(thread_id, static_cast<int16_t>(static_cast<int64_t>(i) * 100 / count));
        // Polled after each operation, so a break takes effect once the current one has finished.
        Escape_Test = static_cast<int16_t>(escape_key_is_pressed());
    }
    double elapsed = n_latch_timer(&mark, &time_per_loop);
    access_run_end(elapsed);
    test_case->measured_time = Escape_Test ? CANCELLED_TIME : elapsed;
}

void prolonged_do_one_case(DriveStream* stream, uint8_t* read_buffer, uint8_t* write_buffer, TestCase* test_case,
                           int16_t thread_id)
{
    int32_t measured_count = 0;
    begin_measurement();
    double t = repeat_to_budget(Application_Decent_Time, &measured_count, [&](int32_t count) {
        reset_percentage(std::abs(thread_id));
        do_one_case(stream, read_buffer, write_buffer, test_case, count, thread_id);
        return test_case->measured_time;
    });
    if (t == CANCELLED_TIME) {
        // A cancelled run also has to close the measurement opened by begin_measurement.
        end_measurement();
        return;
    }
    if (!end_measurement()) {
        test_case->measured_time = FAILED_TIME;
        return;
    }
    // The overhead is worked out for all measured_count operations, so it must come off the total
    // before the division.
    subtract_overhead(test_case, measured_count, FAT_read_latency, FAT_write_latency);
    test_case->measured_time = test_case->measured_time / measured_count;
}

void subtract_overhead(TestCase* test_case, int32_t count, double fat_read_latency, double fat_write_latency)
{
    double reads = 0.0, writes = 0.0, updates = 0.0;
    for (int k = 0; k < test_case->entry_count; ++k) {
        const TestCaseEntry& e = test_case->entries[k];
        // Only the non-sequential part of an entry is charged: a duty cycle of 60 with seq_wt 50
        // gives 30, meaning 30 of 100 operations.
        double random_share = (100.0 - e.seq_wt) * e.duty_cycle / 100.0;
        if (e.access == 'R') reads += random_share;
        else if (e.access == 'W') writes += random_share;
        else if (e.access == 'U') updates += random_share;
    }
    double n = count;
    // With 1000 operations, a read share of 30 and a latency of 0.002, reads cost 0.6. An update
    // is charged once, at the larger latency. The remainder can fall to zero or below, which the
    // suites report as N/A.
    double overhead = n * (reads / 100.0) * fat_read_latency + n * (writes / 100.0) * fat_write_latency +
                      n * (updates / 100.0) * std::max(fat_read_latency, fat_write_latency);
    test_case->measured_time = test_case->measured_time - overhead;
}
