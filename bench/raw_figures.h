// The raw access suite, which measures this machine's raw figures: access
// time, overhead and transfer rate.
#pragma once

#include "bench/random_access.h"
#include "data/raw_results.h"

#include <string>

// Runs the raw suite; 1 when completed (summary printed), 0 when broken.
int do_raw_access(double read_rate, double write_rate);
// Prints the raw performance summary and fills our_computer_raw.
void output_average(const RawAccessRow* rows, double read_rate, double write_rate);
// The smallest access overhead over the four rows, in milliseconds: mean
// time less the transfer time at the rate (MB/s), which must be positive.
double calc_seek_ov(const RawAccessRow* rows, int kind, double rate);
// The row (0 to 3) whose mean time less its transfer at the rate is the smallest.
int smallest_overhead_row(const RawAccessRow* rows, int kind, double rate);
// Why a figure of the method reads as nothing, in the port's own words and
// with the figures it came from: an access overhead shown N/A (every record
// size's mean time no longer than its transfer and the FAT latency, so the
// raw accesses per second are not given), a FAT latency of 0 (the last
// quarter's accesses no slower than the first's). Empty when the run's
// figure is not such a one. kind: RAW_READ or RAW_WRITE.
std::string overhead_note(int kind);
std::string fat_latency_note(int kind);
