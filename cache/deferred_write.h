// Deferred-write cache detection from the write steps of the test file
// creation, and the byte-count formatter of the reports.
#pragma once
#include <cstdint>
#include <optional>

struct CacheVerdict;

constexpr int BYTE_COUNT_TEXT_CHARS = 32;

// mode 0 starts with the first step, mode > 0 records a further step (both
// return -1); a negative mode reports: writes the verdict, stores the
// sustained write rate in MB/s through rate and returns the cache size in
// bytes (0 when none was detected).
int64_t check_deferred_write_cache(int16_t mode, int64_t total_bytes, double step_seconds, double* rate);
// The half-width of the 95 % interval of the seconds a byte behind the rate
// reported last (from the spread of the steps it comes from); none before a
// report or from fewer than two steps.
std::optional<double> deferred_write_rate_half_width();
// Forgets every step seen, as at start.
void reset_deferred_write_state();

// "%ld bytes" below 2048, "%1.1f KB" below 2 MB, else "%1.1f MB".
void format_byte_count(int64_t bytes, char* text);
