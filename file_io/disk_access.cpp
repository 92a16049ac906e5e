// Disk access primitive and record placement.
#include "file_io/disk_access.h"
#include "common/units.h"
#include "data/window_records.h"
#include "state/run_state.h"
#include "file_io/volume.h"
#include "message/output.h"
#include "random/random.h"

// Positions the test file, moves records through a caller's buffer, counts what fails and picks
// the place of the next access. A measurement is bracketed by begin_measurement and
// end_measurement; in between, access_disk adds each failure to Failed_Accesses and describes only
// the first few. Global_File_Pos links the calls: file_pos and access_disk keep it up to date, and
// random_location continues from it when an access is to be sequential.
alignas(DIRECT_IO_ALIGNMENT) uint8_t temp_write0[RECORD_BUFFER_BYTES];
alignas(DIRECT_IO_ALIGNMENT) uint8_t temp_read0[RECORD_BUFFER_BYTES];
DriveStream* fp0 = nullptr;
// The value -1 stands until a seek sets it. A sequential pick of 512-byte records then starts at
// 0, since -1 - (-1 % 512) is 0.
int32_t Global_File_Pos = -1;
int32_t Failed_Accesses = 0;

void reset_disk_access_state()
{
    fp0 = nullptr;  // an open stream is its owner's to close
    Global_File_Pos = -1;
    Failed_Accesses = 0;
}

namespace {

// Counts a failed access; true while it is still one to describe.
bool count_failure()
{
    // The failure is counted before the test, so the one numbered DESCRIBED_FAILURES is still
    // described.
    ++Failed_Accesses;
    return failure_described();
}
}  // namespace

void begin_measurement() { Failed_Accesses = 0; }

bool failure_described() { return Failed_Accesses <= DESCRIBED_FAILURES; }

bool end_measurement()
{
    if (Failed_Accesses == 0) return true;
    if (Failed_Accesses > DESCRIBED_FAILURES)
        print_to_log("[Error] %ld more accesses of this measurement failed (not described)\n",
                     static_cast<long>(Failed_Accesses - DESCRIBED_FAILURES));
    // Noted once per measurement, however many of its accesses failed.
    note_run_failure();
    return false;
}

int file_pos(DriveStream* stream, int32_t offset)
{
    int status = drive_stream_seek(stream, offset);
    if (status == 0) {
        Global_File_Pos = offset;
    } else {
        // After a failed seek the stream itself is asked where it stands, so the shared position
        // does not claim an offset that was not reached.
        Global_File_Pos = current_pos(stream);
        print_in_window("Coundn't seek\n");
    }
    return status;
}

int32_t current_pos(DriveStream* stream) { return static_cast<int32_t>(drive_stream_tell(stream)); }

int access_disk(AccessRequest* request, int16_t verify)
{
    AccessRequest& r = *request;
    if (file_pos(r.stream, r.offset) != 0) {
        if (count_failure()) print_to_both("Couldn't position file pointer");
        return ACCESS_POSITION_OR_WRITE_FAILED;
    }
    int32_t done = 0;
    // The total by which the check words have been shifted from the state in which the caller
    // handed over the buffer. Subtracting it from 0 in unsigned arithmetic gives the shift back.
    uint32_t moved = 0;
    // Every piece starts at the buffer's start: only the blocks the largest
    // piece covers are written, and only they need their check words moved.
    const int blocks = static_cast<int>(
        ((r.length < RECORD_BUFFER_BYTES ? r.length : RECORD_BUFFER_BYTES) + CHECK_BLOCK_BYTES - 1) / CHECK_BLOCK_BYTES);
    if (r.direction == ACCESS_WRITE) {
        // Expects check words valid for offset 0 and shifts them to the record's offset. An
        // 81920-byte write at 65536 shifts by 65536, then 16384, then 32768, and at the end back
        // by 114688.
        update_checksum_blocks(static_cast<uint32_t>(r.offset), r.buffer, blocks);
        moved = static_cast<uint32_t>(r.offset);
    }
    while (done < r.length) {
        // The odd piece goes first and full buffers follow: 81920 bytes are moved as 16384, 32768
        // and 32768. A remainder of 0 means that a full buffer is due.
        int32_t piece = (r.length - done) % RECORD_BUFFER_BYTES;
        if (piece == 0) piece = RECORD_BUFFER_BYTES;
        long at = static_cast<long>(r.offset) + done;
        if (r.direction == ACCESS_READ) {
            bool ok = drive_stream_read(r.stream, r.buffer, static_cast<std::size_t>(piece));
            // Advances before the result is looked at, so a failed piece counts too. The next
            // access_disk seeks first and sets the position anew.
            Global_File_Pos += piece;
            if (!ok) {
                if (!count_failure()) return ACCESS_READ_FAILED;
                print_to_log("[Error] fread failed\n");
                print_to_log("        Tried to read %ld bytes at offset %ld\n", static_cast<long>(piece), at);
                print_to_log("        Number of bytes read before error :%ld\n", static_cast<long>(done));
                print_to_log("        %s\n", drive_stream_failure());
                return ACCESS_READ_FAILED;
            }
            // The check words depend on the file offset, so each piece is verified against its own
            // offset and not the record's.
            if (verify && verify_record(r.buffer, static_cast<uint32_t>(at), static_cast<uint32_t>(piece))) {
                if (!count_failure()) return ACCESS_VERIFY_FAILED;
                print_to_both("[Error] verify record failed\n");
                print_to_log("        Read %ld bytes at offset %ld\n", static_cast<long>(piece), at);
                print_to_log("        Number of bytes read before error : %ld\n", static_cast<long>(done));
                print_to_both("        File pos now = %ld, expected %ld\n", static_cast<long>(current_pos(r.stream)),
                              at + piece);
                return ACCESS_VERIFY_FAILED;
            }
        } else {
            bool ok = drive_stream_write(r.stream, r.buffer, static_cast<std::size_t>(piece));
            Global_File_Pos += piece;
            if (!ok) {
                if (count_failure()) {
                    print_to_log("[Error] fwrite failed\n");
                    print_to_log("        Tried to write %ld bytes at offset %ld\n", static_cast<long>(piece), at);
                    print_to_log("        Number of bytes written before error : %ld\n", static_cast<long>(done));
                    print_to_log("        %s\n", drive_stream_failure());
                }
                // The buffer has to go back to rest on failure as well, or the next write would
                // start from check words that are off by moved.
                update_checksum_blocks(0u - moved, r.buffer, blocks);
                return ACCESS_POSITION_OR_WRITE_FAILED;
            }
            // The next piece needs the blocks moved on; after the last one they
            // go straight back to rest, which saves a pass over the buffer.
            if (done + piece < r.length) {
                update_checksum_blocks(static_cast<uint32_t>(piece), r.buffer, blocks);
                moved += static_cast<uint32_t>(piece);
            }
        }
        done += piece;
    }
    if (r.direction == ACCESS_WRITE) update_checksum_blocks(0u - moved, r.buffer, blocks);
    return ACCESS_OK;
}

int32_t random_location(DriveStream*, int32_t record_size, int16_t sequential_weight, int16_t thread_id)
{
    int32_t file_bytes = static_cast<int32_t>(Volume_Info.file_size) * BYTES_PER_MEGABYTE;
    // A record that leaves no slot is refused by the callers; never divide by it.
    if (record_size <= 0 || file_bytes <= 0) return 0;
    if (sequential_weight != 0 &&
        static_cast<uint32_t>(random_range(100)) < static_cast<uint32_t>(static_cast<uint16_t>(sequential_weight))) {
        // Rounds down to a record boundary: position 10000 with 4096-byte records gives 8192. A
        // position at the end of the file wraps to 0 in the next line.
        int32_t pos = Global_File_Pos - Global_File_Pos % record_size;
        if (pos >= file_bytes) pos = pos % file_bytes;
        return pos;
    }
    // Only whole records count, so 1048576 bytes hold 16 records of 65536.
    int32_t slots = file_bytes / record_size;
    if (slots <= 0) return 0;
    uint32_t index;
    if (thread_id == -1) {
        index = long_random() % static_cast<uint32_t>(slots);
    } else if (slots > 4) {
        index = long_random() % static_cast<uint32_t>(slots / 4) + static_cast<uint32_t>(thread_id);
    } else {
        // Below four slots, slots / 4 is 0 and the modulo above would divide by zero, so such
        // small files use the first record.
        index = 0;
    }
    return static_cast<int32_t>(index * static_cast<uint32_t>(record_size));
}
