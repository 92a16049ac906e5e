// The cache fill file that overflows the drive's caches before each measurement.
#pragma once
#include <cstdint>
#include <string>

#include "platform/drive_stream.h"

constexpr int32_t CACHE_FILL_STEP_BYTES = 65536;
constexpr int CACHE_FILL_BAR = 15;

// Size of the cache fill file in bytes (64-bit: a forced size may pass 2 GiB).
extern int64_t Cache_File_Size;
// Its fixed name, relative to the current directory of the drive under test.
extern const char Cache_File_Name[];

// Writes the cache fill file (Cache_File_Size rounded up to 64 KB steps)
// with its window and bar; sets Escape_Test on a user break. Screen and
// active window are as before. On ordinary I/O it also drops the test file's
// cached pages, so that every measurement starts cold. A fill that could not
// be written whole (a full drive) is removed at once.
void fill_cache();
// fill_cache before the measurement named, whose figure lies at the JSON
// pointer: a fill whose file cannot be made leaves the caches as they were,
// and the measurement is noted in the report as not flushed.
void fill_cache_before(const char* measurement, const std::string& figure);
DriveStream* open_cache_file();
// 32 KB units from temp_read0 until length bytes are written or Escape.
void write_cache_chunk(DriveStream* stream, int32_t length);
void close_cache_file(DriveStream* stream);
// Removes the fill file, but only one that this run made.
void remove_cache_file();
// No fill file made or sized, as at start.
void reset_cache_fill_state();
