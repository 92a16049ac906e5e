// Raw performance figures of a machine: accesses and megabytes per second of
// reads, writes and updates, for this machine and for the reference.
#pragma once
#include <cstdint>

// The raw suite's rows and their record sizes.
constexpr int RAW_ROWS = 4;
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
// Both zero, as before the run and the start screen.
void reset_raw_results();
extern const char* const access_name[3];
