// Raw performance figures of a machine: Read, Write and Update entries.
#pragma once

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
