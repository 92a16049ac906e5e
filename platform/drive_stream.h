// Streams of the two measured files (the test file and the cache fill file).
// On a host drive they use O_DIRECT, so that figures describe the drive and
// not Linux's page cache; where the filesystem refuses it they fall back to
// ordinary I/O and drop the file's cached pages on every cache flush. Each
// drive's engine (platform/drive_engine.h) carries out their transfers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/drive_types.h"

class DriveStream;

// What a file's filesystem and device tell about direct I/O; 0 where they
// tell nothing.
struct DirectIoFacts {
    int64_t stated_offset_align;  // the filesystem's own statement (statx)
    int64_t stated_memory_align;
    int64_t block_size;           // the filesystem's block size (st_blksize)
    int64_t device_sector;        // the block device's logical sector
};
// The offset and length unit a file with these facts takes for direct I/O.
int64_t direct_io_unit_for(const DirectIoFacts& facts);

// Where the filesystem states no alignment, the unit is the smallest of these
// that reaches the device as it is.
constexpr int64_t PROBE_UNITS[] = {512, 1024, 2048, 4096};
// What the unit probe does to one page of a scratch file: write it whole,
// drop it from the page cache, ask whether any of it is cached (never, for a
// file that cannot be mapped), and read or
// write n bytes of it directly.
struct UnitProbe {
    std::function<bool()> write_page;
    std::function<void()> drop;
    std::function<bool()> cached;
    std::function<bool(int64_t)> read;
    std::function<bool(int64_t)> write;
};
// The smallest of PROBE_UNITS that reaches the device as it is: after the
// page was written and dropped, a direct read of the candidate's size leaves
// it out of the page cache (a filesystem that serves it through memory takes
// it in), and so does a direct write (one written through memory goes to the
// device as a whole page). 0 when the probe cannot tell: the page stays
// cached whatever is done (a filesystem in memory), or it cannot be written.
int64_t smallest_direct_unit(const UnitProbe& probe);


// Opens the file named by the DOS name; never through a symbolic link. To
// create, an old file of the name is removed and a new one made, so another
// file's data is never written. Null when it cannot be opened.
DriveStream* drive_stream_open(const char* dos_name, StreamOpen how);
void drive_stream_close(DriveStream* stream);
// 0 on success, non-zero on failure.
int drive_stream_seek(DriveStream* stream, int64_t offset);
int64_t drive_stream_tell(DriveStream* stream);
// Transfers exactly length bytes at the position, or fails; the position
// moves by what was transferred. Returns true on success.
bool drive_stream_read(DriveStream* stream, void* buffer, std::size_t length);
bool drive_stream_write(DriveStream* stream, const void* buffer, std::size_t length);
// Writes back and drops what the page cache holds of the file (ordinary I/O
// only; direct I/O has nothing cached).
void drive_stream_drop_cache(DriveStream* stream);
// "direct I/O" or "buffered I/O".
const char* drive_stream_mode(const DriveStream* stream);
// The unit that transfers are carried out in: the smallest offset and length
// the file takes for direct I/O, 1 where any will do.
int64_t drive_stream_unit(const DriveStream* stream);
// Why the last open or transfer that failed did so, in the system's words.
const char* drive_stream_failure();
FileIdentity drive_stream_identity(const DriveStream* stream);
// Removes the file named by the DOS name while it is still the file of that
// identity: a file another process put under the name since is left alone,
// and so is a missing one. False when the removal failed (the reason is then
// drive_stream_failure()).
bool drive_stream_remove_own(const char* dos_name, FileIdentity own);

// The I/O mode and unit that the scratch file of the DOS name will get, found
// before it is made, on whatever drive the name lies.
const char* drive_io_mode(const char* dos_scratch_name, int64_t* unit);
