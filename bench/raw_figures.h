// The raw access suite, which measures this machine's raw figures: access
// time, overhead and transfer rate.
#pragma once

#include "bench/random_access.h"
#include "data/raw_results.h"

// Runs the raw suite; 1 when completed (summary printed), 0 when broken.
int do_raw_access(double read_rate, double write_rate);
// Prints the raw performance summary and fills our_computer_raw.
void output_average(const RawAccessRow* rows, double read_rate, double write_rate);
// The smallest access overhead over the four rows, in milliseconds: mean
// time less the transfer time at the rate (MB/s), which must be positive.
double calc_seek_ov(const RawAccessRow* rows, int kind, double rate);
