// The test-case engine: runs a mix of operations against the test file to
// its time budget and yields the mean time of one operation, the expected
// FAT time taken off.
#pragma once
#include <cstdint>

#include "data/test_case.h"
#include "platform/drive_stream.h"

// One operation of the entry; a failure is reported and counts as done.
void process_entry(DriveStream* stream, uint8_t* read_buffer, uint8_t* write_buffer, const TestCaseEntry* entry,
                   int16_t thread_id);
// The entry a draw (0 <= draw < 100) falls on by the entries' duty cycles.
const TestCaseEntry& entry_of_draw(const TestCase& test_case, int draw);
// count operations from the start of the file; measured_time gets the
// elapsed seconds or -99.0.
void do_one_case(DriveStream* stream, uint8_t* read_buffer, uint8_t* write_buffer, TestCase* test_case, int32_t count,
                 int16_t thread_id);
// The adaptive repetition to Application_Decent_Time; measured_time gets the
// mean seconds per operation less the FAT overhead, or -99.0.
void prolonged_do_one_case(DriveStream* stream, uint8_t* read_buffer, uint8_t* write_buffer, TestCase* test_case,
                           int16_t thread_id);
// Takes the FAT time that count operations of the mix are expected to cost
// off measured_time: random reads and writes one latency each, updates the larger.
void subtract_overhead(TestCase* test_case, int32_t count, double fat_read_latency, double fat_write_latency);
