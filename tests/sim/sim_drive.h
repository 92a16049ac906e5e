// The simulated drive of the test machine: a model of access time, transfer
// rate, read cache, write-back cache, failures and free space, charged to
// virtual time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SimDriveModel {
    double access_seconds = 0.010;            // a transfer that does not continue the previous one
    double bytes_per_second = 10.0e6;         // the medium's transfer rate
    int64_t read_cache_bytes = 0;             // recently transferred data served from cache
    double cache_bytes_per_second = 500.0e6;  // rate of cache hits
    int64_t write_cache_bytes = 0;            // written data taken at the write-cache rate ...
    double write_cache_bytes_per_second = 500.0e6;  // ... before writes slow to the medium
    // The write-back cache drains to the medium at its rate as time passes,
    // and a write that finds it full waits only until there is room for it.
    bool write_cache_drains = false;
    double far_extra_seconds = 0.0;           // added to an access beyond the first quarter of a file
    // Added to every positioning: a time drawn from an exponential
    // distribution of this mean, from a generator of its own that starts
    // at jitter_seed, so that the true mean access time is known.
    double access_jitter_seconds = 0.0;
    uint64_t jitter_seed = 1;
    // Added to every transfer from or to the medium (not the caches): a time
    // of this mean from the same generator, so that the true mean rate of a
    // run of transfers is known.
    double transfer_jitter_seconds = 0.0;
    uint64_t free_bytes = 1ull << 30;
    std::vector<int64_t> fail_reads_at;       // a read covering one of these offsets fails
    std::vector<int64_t> fail_writes_at;      // a write covering one of these offsets fails
    std::vector<int64_t> corrupt_reads_at;    // a read covering one of these offsets returns a flipped byte
    std::vector<int64_t> stall_at;            // a transfer covering one of these offsets ...
    double stall_seconds = 0.0;               // ... takes this much longer, as under a passing load:
    bool stall_is_steal = false;              // the thread waits for a processor, or the hypervisor steals it
    bool stall_is_stop = false;               // ... or the program is stopped (SIGSTOP) and continued
    bool stall_is_drive = false;              // ... or the drive's own helper waits, unseen by the thread
    bool fail_every_transfer = false;         // every read and write fails, as a dying drive's
    bool null_engine = false;                 // every transfer succeeds at once, moving nothing, costing nothing
    std::string filesystem = "simulated";     // its mount's filesystem type ("tmpfs": a drive that is memory)
    std::string refuse_creating;              // a file of this name cannot be made, as in a directory removed
    int64_t direct_io_unit = 1;               // offsets and lengths the drive takes are multiples of this
    bool states_unit = true;                  // its filesystem states that unit (statx) ...
    int64_t block_bytes = 4096;               // ... or has only its block size to tell
    // When not empty: the positioning costs of successive accesses, taken in
    // turn from the start (in place of access_seconds and far_extra_seconds),
    // so that the distribution of access times is known exactly.
    std::vector<double> access_pattern_seconds;
};

// Puts a simulated drive with the model under the next free letter of the
// drive table; returns its drive number. One simulated drive at a time.
int sim_drive_install(const SimDriveModel& model);
SimDriveModel& sim_drive_model();
// Contents of a file on the simulated drive by its host name; null when absent.
const std::vector<uint8_t>* sim_drive_file(const std::string& host_name);
bool sim_drive_file_exists(const char* dos_name);
struct SimTransfer {
    int64_t offset;
    int64_t length;
    bool write;
    double began = 0.0, ended = 0.0;  // virtual times
};
// The most recent transfers, oldest first (at most 256).
std::vector<SimTransfer> sim_drive_recent_transfers();
void sim_drive_forget_transfers();
// Number of reads and writes the drive has served.
int64_t sim_drive_reads();
int64_t sim_drive_writes();
