// The sequential read transfer rate of the drive, from timed 64 KB reads of
// the test file's start.
#pragma once
#include <optional>

#include "platform/drive_stream.h"

// The probe flushes the drive's caches first with flush (the run's is the
// cache fill file; null: no flush).
using CacheFlush = void (*)();
// MB/s, or -99.0 when the user broke the cache flush; Escape_Test is set on
// a break during the reads too (the rate then covers the records read).
// half_seconds_per_byte (when not null) gets the half-width of the 95 %
// interval of the reads' seconds a byte, from their spread (none from fewer
// than two reads).
double read_transfer_rate(DriveStream* stream, CacheFlush flush, std::optional<double>* half_seconds_per_byte);
