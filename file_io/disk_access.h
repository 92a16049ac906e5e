// The disk access primitive: every timed transfer positions the test file and
// moves one record through a 32 KB buffer, keeping written check blocks valid
// for their offset and optionally verifying those read back. Beside it,
// record placement and the file position.
#pragma once
#include <cstdint>
#include <limits>

#include "file_io/check_blocks.h"
#include "platform/drive_stream.h"

constexpr int DIRECT_IO_ALIGNMENT = 4096;
constexpr int16_t ACCESS_READ = 0;
constexpr int16_t ACCESS_WRITE = 1;
constexpr int ACCESS_OK = 0;
constexpr int ACCESS_POSITION_OR_WRITE_FAILED = 1;
constexpr int ACCESS_READ_FAILED = 2;
constexpr int ACCESS_VERIFY_FAILED = 3;

alignas(DIRECT_IO_ALIGNMENT) extern uint8_t temp_write0[RECORD_BUFFER_BYTES];
alignas(DIRECT_IO_ALIGNMENT) extern uint8_t temp_read0[RECORD_BUFFER_BYTES];

// The test file, open for reading and writing during the measurements.
extern DriveStream* fp0;
// File position after the last positioning or transfer; -1 at start.
extern int32_t Global_File_Pos;

struct AccessRequest {
    DriveStream* stream;
    int32_t offset;
    int16_t direction;  // ACCESS_READ or ACCESS_WRITE
    int32_t length;
    uint8_t* buffer;
};

// A figure whose measurement failed: not a number, so that no chart, sum
// or results file can take it for one.
constexpr double FAILED_FIGURE = std::numeric_limits<double>::quiet_NaN();

// Failed accesses since the measurement began. The first few are described
// in the log and the window; the rest are only counted.
extern int32_t Failed_Accesses;
void reset_disk_access_state();
constexpr int32_t DESCRIBED_FAILURES = 3;
void begin_measurement();
// True while the failures so far are few enough to be described one by one.
bool failure_described();
// Ends the measurement: the undescribed failures get one line in the log,
// and a failure marks the run as failed. True when every access succeeded.
bool end_measurement();

// Transfers one record; 0 on success, 1 positioning or write failed, 2 read
// failed, 3 verification failed (details already reported).
int access_disk(AccessRequest* request, int16_t verify);
// Positions the stream at the byte offset; 0 on success.
int file_pos(DriveStream* stream, int32_t offset);
int32_t current_pos(DriveStream* stream);
// Offset of the next record: sequential after the previous transfer with the
// weight's probability, else a random record (thread_id other than -1: in the
// file's first quarter, shifted by thread_id records).
int32_t random_location(DriveStream* stream, int32_t record_size, int16_t sequential_weight, int16_t thread_id);
