// Creation of the test file in growing timed steps, which feeds the
// deferred-write cache analysis, and the helpers for the measured files.
#pragma once
#include <cstdint>

#include "platform/drive_stream.h"

constexpr int CHUNK_STEPS = 8;
extern const int16_t chunk_table[CHUNK_STEPS];

// Creates and fills the test file; the open stream, or null when it could not
// be created, a write failed or the user broke it (Escape_Test set).
DriveStream* create_file();
// Writes bytes from the write buffer, advancing its check blocks; 0 on
// success, 1 when a write failed.
int stuff_segment(DriveStream* stream, int32_t bytes);
// Size of write step k in kilobytes (the last entry from k = 7 on).
int16_t current_chunk(int k);
DriveStream* open_file(const char* path);
DriveStream* reopen_file();
void close_file(DriveStream* stream);
void remove_file(const char* path);
// Removes the test file named in Volume_Info, but only one that this run made.
void remove_test_file();
