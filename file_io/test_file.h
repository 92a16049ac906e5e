// Creation of the test file in growing timed steps, each handed to the
// deferred-write cache analysis, and the helpers for the measured files.
#pragma once
#include <cstdint>
#include <string>

#include "platform/drive_stream.h"

constexpr int CHUNK_STEPS = 8;
extern const int16_t chunk_table[CHUNK_STEPS];

// What the creation hands every completed step: the stream being written
// (its position is where the next step writes), the step's number, the bytes
// written so far, its seconds.
using WriteStepWatcher = void (*)(DriveStream* stream, int16_t step, int64_t written_bytes, double seconds);
// Creates and fills the test file, handing each step to watch (the run's is
// the deferred-write analysis; null: the steps are only timed); the open
// stream, or null when it could not be created, a write failed or the user
// broke it (Escape_Test set).
DriveStream* create_file(WriteStepWatcher watch);
// Writes bytes from the write buffer, advancing its check blocks; 0 on
// success, 1 when a write failed.
int stuff_segment(DriveStream* stream, int32_t bytes);
// Size of write step k in kilobytes (the last entry from k = 7 on).
int16_t current_chunk(int k);
DriveStream* open_file(const char* path);
// The host path a DOS name leads to, safe for a terminal (the name itself
// where it leads nowhere), for the port's own lines.
std::string shown_host_name(const char* dos_name);
DriveStream* reopen_file();
void close_file(DriveStream* stream);
// Removes a scratch file while it is still the file this run made; one that
// cannot be removed is said (it stays on the drive) and fails the run.
void remove_scratch_file(const char* dos_name, FileIdentity own);
// Whether the test directory, held since the run locked it, has been
// replaced by another directory of its name (the held one removed or moved
// away): the first time, it is said on the terminal or standard error and
// in a line of the log of its own, and the run fails.
bool test_directory_replaced();
// Removes the test file named in Volume_Info, but only one that this run made.
void remove_test_file();
// No test file made, no replaced directory said, as at start.
void reset_test_file_state();
