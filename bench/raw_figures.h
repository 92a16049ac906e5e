// Raw performance figures of a machine and the raw access suite that
// measures this machine's: access time, overhead and transfer rate.
#pragma once

#include "bench/random_access.h"

// The record sizes of the raw suite's rows.
constexpr int32_t RAW_RECORD_SIZES[RAW_ROWS] = {64, 512, 8192, 32768};

struct RawFigure {
    double accesses_per_second;
    double megabytes_per_second;
};

struct RawResults {
    RawFigure figure[3];  // Read, Write, Update
};

constexpr int RAW_READ = 0;
constexpr int RAW_WRITE = 1;
constexpr int RAW_UPDATE = 2;

// This machine's figures (zero until the raw suite has run) and the reference's.
extern RawResults our_computer_raw;
extern RawResults PS2_raw_results;
extern const char* const access_name[3];

// Runs the raw suite; 1 when completed (summary printed), 0 when broken.
int do_raw_access(double read_rate, double write_rate);
// Prints the raw performance summary and fills our_computer_raw.
void output_average(const RawAccessRow* rows, double read_rate, double write_rate);
// The smallest access overhead over the four rows, in milliseconds: mean
// time less the transfer time at the rate (MB/s), which must be positive.
double calc_seek_ov(const RawAccessRow* rows, int kind, double rate);
