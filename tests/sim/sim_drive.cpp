// Simulated drive: files in memory, time charged to the simulated clock,
// served through the drive engine of its own.
#include "tests/sim/sim_drive.h"
#include "platform/drive_engine.h"
#include "platform/drive_stream.h"
#include "platform/drives.h"
#include "tests/sim/sim.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <unordered_map>

namespace {
// The id stands for the file in cache keys and in the record of the last transfer, so neither
// needs the name or the address.
struct File {
    int id;
    std::vector<uint8_t> data;
};

constexpr int64_t CACHE_BLOCK_BYTES = 4096;
constexpr std::size_t RECENT_TRANSFERS = 256;

// One instance holds all state of the drive. The transfer functions read the model anew at each
// call, so a test may change it between transfers.
struct SimDrive {
    SimDriveModel model;
    // Streams keep the raw File pointer. Adding other files leaves it valid; removing the file or
    // installing the drive again destroys the File.
    std::map<std::string, std::unique_ptr<File>> files;
    // Installing does not reset this, and a file removed and created again gets a new id, so
    // blocks cached for the old file cannot match the new one.
    int next_id = 1;
    int last_file = -1;
    int64_t last_end = -1;  // where the previous transfer ended
    int64_t dirty_bytes = 0;
    double drained_at = 0.0;  // a draining write-back cache has drained up to this virtual time
    std::list<int64_t> lru;  // most recent first
    // Holds each block's place in lru. List iterators survive changes to other nodes, so a block
    // can be unlinked without a search.
    std::unordered_map<int64_t, std::list<int64_t>::iterator> cached;
    int64_t reads = 0, writes = 0;
    std::vector<SimTransfer> recent;  // ring of the last transfers
    std::size_t recent_next = 0;
    std::size_t pattern_next = 0;  // the next cost of the access pattern
    std::mt19937_64 jitter;
    uint64_t jitter_seeded_with = 0;
};

SimDrive drive;

// The block number must stay below 2^40 to keep out of the id's bits: file 3, block 2 gives 3 *
// 2^40 + 2.
int64_t cache_key(const File* f, int64_t block) { return static_cast<int64_t>(f->id) << 40 | block; }

// The range is half open: a transfer of 512 bytes at 4096 covers 4607 but not 4608.
bool covers(const std::vector<int64_t>& offsets, int64_t offset, std::size_t length)
{
    for (int64_t o : offsets)
        if (o >= offset && o < offset + static_cast<int64_t>(length)) return true;
    return false;
}

// One block missing is enough to charge the whole transfer to the medium. The last block is that
// of the last byte: 200 bytes at 4000 end at 4199 and so need blocks 0 and 1.
bool all_cached(const File* f, int64_t offset, std::size_t length)
{
    if (drive.model.read_cache_bytes <= 0) return false;
    for (int64_t b = offset / CACHE_BLOCK_BYTES; b <= (offset + static_cast<int64_t>(length) - 1) / CACHE_BLOCK_BYTES; ++b)
        if (!drive.cached.count(cache_key(f, b))) return false;
    return true;
}

// Makes the blocks of a transfer the most recently used. Capacity counts whole blocks: 10000 bytes
// hold two, and less than 4096 hold none.
void remember(const File* f, int64_t offset, std::size_t length)
{
    int64_t capacity = drive.model.read_cache_bytes / CACHE_BLOCK_BYTES;
    if (capacity <= 0) return;
    for (int64_t b = offset / CACHE_BLOCK_BYTES; b <= (offset + static_cast<int64_t>(length) - 1) / CACHE_BLOCK_BYTES; ++b) {
        int64_t key = cache_key(f, b);
        auto it = drive.cached.find(key);
        // A block already cached leaves its old place first, so that each key stands in the list
        // once and the list's size is the number of blocks held.
        if (it != drive.cached.end()) drive.lru.erase(it->second);
        drive.lru.push_front(key);
        drive.cached[key] = drive.lru.begin();
        if (static_cast<int64_t>(drive.lru.size()) > capacity) {
            // The map entry goes first, because its key is read from the list node that the next
            // line destroys.
            drive.cached.erase(drive.lru.back());
            drive.lru.pop_back();
        }
    }
}

// A time from the exponential distribution of the mean (0: none), from the
// drive's generator, seeded anew when the model's seed changes.
double jitter_of_mean(double mean_seconds)
{
    // The same seed carries on the running sequence; only a different one restarts it.
    if (drive.model.jitter_seed != drive.jitter_seeded_with) {
        drive.jitter.seed(drive.model.jitter_seed);
        drive.jitter_seeded_with = drive.model.jitter_seed;
    }
    // The distribution takes a rate, so a mean of 0.002 s becomes 500. A mean of 0 draws nothing
    // and leaves the sequence where it was.
    return mean_seconds > 0.0 ? std::exponential_distribution<double>(1.0 / mean_seconds)(drive.jitter) : 0.0;
}

// Positioning cost: none when the transfer continues the previous one.
double access_cost(const File* f, int64_t offset)
{
    // Returns before the pattern is touched, so a continuing transfer uses up none of its entries.
    if (f->id == drive.last_file && offset == drive.last_end) return 0.0;
    const std::vector<double>& pattern = drive.model.access_pattern_seconds;
    // A pattern replaces the whole model of access time, far extra and jitter included. With costs
    // of 0.01 and 0.02, the third access that has to position costs 0.01 again.
    if (!pattern.empty()) return pattern[drive.pattern_next++ % pattern.size()];
    double cost = drive.model.access_seconds;
    int64_t size = static_cast<int64_t>(f->data.size());
    // Far begins at a quarter of the file's present size: in a file of 4000 bytes, from offset
    // 1000 on. An empty file has no far part.
    if (size > 0 && offset >= size / 4) cost += drive.model.far_extra_seconds;
    return cost + jitter_of_mean(drive.model.access_jitter_seconds);
}

// A transfer from or to the medium itself.
double medium_seconds(const File* f, int64_t offset, std::size_t length)
{
    return access_cost(f, offset) + static_cast<double>(length) / drive.model.bytes_per_second +
           jitter_of_mean(drive.model.transfer_jitter_seconds);
}

// The end time starts out equal to the start and is set by served(). A transfer that fails never
// gets there, so it keeps equal times.
void note(int64_t offset, std::size_t length, bool write)
{
    SimTransfer t{offset, static_cast<int64_t>(length), write, sim_time(), sim_time()};
    if (drive.recent.size() < RECENT_TRANSFERS) drive.recent.push_back(t);
    else drive.recent[drive.recent_next] = t;
    // While the ring fills, this is the next free slot; once it is full, it is the slot of the
    // oldest transfer, which the next one replaces.
    drive.recent_next = (drive.recent_next + 1) % RECENT_TRANSFERS;
}

// The transfer noted last has been served.
void served()
{
    std::size_t last = (drive.recent_next + RECENT_TRANSFERS - 1) % RECENT_TRANSFERS;
    // After the ring was emptied, last is 255 and the size 0, so the test keeps the index inside
    // the vector.
    if (last < drive.recent.size()) drive.recent[last].ended = sim_time();
}

// A write into a write-back cache that drains at the medium's rate.
void write_into_draining_cache(std::size_t length)
{
    const SimDriveModel& m = drive.model;
    // First credits what drained since the last write. At 1000 bytes a second with a cache of
    // 4000, 3500 dirty bytes are 2500 one second later. A write of 2000 is then 500 over, waits
    // 0.5 s for room and leaves the cache full at 4000.
    double drained = (sim_time() - drive.drained_at) * m.bytes_per_second;
    drive.dirty_bytes = std::max<int64_t>(0, drive.dirty_bytes - static_cast<int64_t>(drained));
    int64_t over = drive.dirty_bytes + static_cast<int64_t>(length) - m.write_cache_bytes;
    if (over > 0) {
        sim_advance(static_cast<double>(over) / m.bytes_per_second);
        // May go below zero for a write larger than the cache; adding the length below then brings
        // it to exactly the cache's size.
        drive.dirty_bytes -= over;
    }
    // Taken after the wait, whose draining is already counted, but before the copy into the cache,
    // so that the next write credits the draining during the copy.
    drive.drained_at = sim_time();
    drive.dirty_bytes += static_cast<int64_t>(length);
    sim_advance(static_cast<double>(length) / m.write_cache_bytes_per_second);
}

// Like a device under direct I/O, the drive refuses a transfer of part units.
bool whole_units(int64_t offset, std::size_t length)
{
    // The unit must not be 0, as both tests divide by it. With 512, offset 1024 and length 1536
    // pass, and length 1000 is refused.
    int64_t unit = drive.model.direct_io_unit;
    return offset % unit == 0 && static_cast<int64_t>(length) % unit == 0;
}

// A stall is other work taking the processor: the time passes and the host
// load shows it, as the measuring thread's wait for a processor or as steal;
// or it takes the drive's own helper's, which the thread's counters miss.
void stall(int64_t offset, std::size_t length)
{
    if (!covers(drive.model.stall_at, offset, length)) return;
    double seconds = drive.model.stall_seconds;
    if (drive.model.stall_is_stop) {
        // This advances the time and counts the switch itself, so going on from here would charge
        // the stall twice.
        sim_stop_program(seconds);
        return;
    }
    sim_advance(seconds);
    if (drive.model.stall_is_drive) return;
    HostLoad& load = sim_host_load();
    if (drive.model.stall_is_steal) {
        load.steal_nanos += std::llround(seconds * 1e9);
    } else {
        load.run_queue_nanos += std::llround(seconds * 1e9);
        load.involuntary_switches += 1;
    }
}

// Called for transfers that succeed only. After a failure, the next one is still judged against
// the end of the last good one.
void moved(const File* f, int64_t offset, std::size_t length)
{
    drive.last_file = f->id;
    drive.last_end = offset + static_cast<int64_t>(length);
}
}  // namespace

namespace sim_drive_detail {
File* open_file(const std::string& host_name, bool create);
void remove_file(const std::string& host_name);
bool read(File* file, int64_t offset, void* buffer, std::size_t length);
bool write(File* file, int64_t offset, const void* buffer, std::size_t length);
int64_t length(const File* file);
void truncate(File* file, int64_t length);
const DriveEngine& engine();
}  // namespace sim_drive_detail

// Streams opened before this hold pointers to files it destroys and must not be used afterwards.
int sim_drive_install(const SimDriveModel& model)
{
    drive.files.clear();
    drive.model = model;
    drive.last_file = -1;
    drive.last_end = -1;
    drive.dirty_bytes = 0;
    drive.drained_at = 0.0;
    drive.lru.clear();
    drive.cached.clear();
    drive.reads = drive.writes = 0;
    drive.pattern_next = 0;
    // Seeded even if the seed is unchanged, since jitter_of_mean would then carry on the old
    // sequence and a repeated run would get other times.
    drive.jitter.seed(drive.model.jitter_seed);
    drive.jitter_seeded_with = drive.model.jitter_seed;
    sim_drive_forget_transfers();
    return drives_add_engine(&sim_drive_detail::engine(), drive.model.filesystem.c_str(), "sim:");
}

// Changes take effect from the next transfer. The filesystem name is handed over at installation
// and the unit when a stream opens, so changing those here does not reach what is already set up.
SimDriveModel& sim_drive_model() { return drive.model; }

const std::vector<uint8_t>* sim_drive_file(const std::string& host_name)
{
    auto it = drive.files.find(host_name);
    return it == drive.files.end() ? nullptr : &it->second->data;
}

bool sim_drive_file_exists(const char* dos_name)
{
    char host[HOST_PATH_CHARS];
    dos_to_host(dos_name, host, sizeof host);
    return sim_drive_file(host) != nullptr;
}

std::vector<SimTransfer> sim_drive_recent_transfers()
{
    std::vector<SimTransfer> out;
    std::size_t n = drive.recent.size();
    // Returns the oldest first. After 300 transfers, counted from 0, recent_next is 44 and slot 44
    // holds transfer 44, the oldest kept; slots 0 to 43 hold 256 to 299.
    std::size_t start = n < RECENT_TRANSFERS ? 0 : drive.recent_next;
    for (std::size_t i = 0; i < n; ++i) out.push_back(drive.recent[(start + i) % n]);
    return out;
}

void sim_drive_forget_transfers()
{
    drive.recent.clear();
    drive.recent_next = 0;
}

int64_t sim_drive_reads() { return drive.reads; }
int64_t sim_drive_writes() { return drive.writes; }

namespace sim_drive_detail {

File* open_file(const std::string& host_name, bool create)
{
    const std::string& refused = drive.model.refuse_creating;
    // Matches the end of the host name, so a bare file name refuses creation in every directory.
    // The sizes are compared first because the subtraction would wrap for a shorter name. Opening
    // without create is not refused.
    if (create && !refused.empty() && host_name.size() >= refused.size() &&
        host_name.compare(host_name.size() - refused.size(), refused.size(), refused) == 0)
        return nullptr;
    auto it = drive.files.find(host_name);
    if (it == drive.files.end()) {
        if (!create) return nullptr;
        it = drive.files.emplace(host_name, std::make_unique<File>()).first;
        it->second->id = drive.next_id++;
    } else if (create) {
        // Emptied in place, so the id and the pointers held by open streams stay good.
        it->second->data.clear();
    }
    return it->second.get();
}

void remove_file(const std::string& host_name) { drive.files.erase(host_name); }

bool read(File* f, int64_t offset, void* buffer, std::size_t length)
{
    // Succeeds at no cost in time: nothing is counted or noted, and the buffer is left as it was.
    if (drive.model.null_engine) return true;
    // Counted and noted before the checks, so refused transfers show up too.
    ++drive.reads;
    note(offset, length, false);
    const SimDriveModel& m = drive.model;
    if (m.fail_every_transfer || !whole_units(offset, length) || covers(m.fail_reads_at, offset, length) ||
        offset + static_cast<int64_t>(length) > static_cast<int64_t>(f->data.size())) {
        // A failure still costs the positioning, which may use up an entry of the access pattern,
        // but moves no data and leaves cache and position alone.
        sim_advance(access_cost(f, offset));
        return false;
    }
    stall(offset, length);
    // Must come before remember(), which would make every read look cached. A cached read pays no
    // positioning and takes no pattern entry.
    if (all_cached(f, offset, length)) {
        sim_advance(static_cast<double>(length) / m.cache_bytes_per_second);
    } else {
        sim_advance(medium_seconds(f, offset, length));
    }
    remember(f, offset, length);
    moved(f, offset, length);
    std::memcpy(buffer, f->data.data() + offset, length);
    // Only the caller's copy is altered, so the file stays intact and each read of that offset is
    // wrong in the same way: 0xFF arrives as 0xA5.
    for (int64_t o : m.corrupt_reads_at)
        if (o >= offset && o < offset + static_cast<int64_t>(length)) static_cast<uint8_t*>(buffer)[o - offset] ^= 0x5A;
    served();
    return true;
}

bool write(File* f, int64_t offset, const void* buffer, std::size_t length)
{
    if (drive.model.null_engine) return true;
    ++drive.writes;
    note(offset, length, true);
    const SimDriveModel& m = drive.model;
    if (m.fail_every_transfer || !whole_units(offset, length) || covers(m.fail_writes_at, offset, length)) {
        sim_advance(access_cost(f, offset));
        return false;
    }
    stall(offset, length);
    if (m.write_cache_drains) {
        write_into_draining_cache(length);
    } else if (drive.dirty_bytes + static_cast<int64_t>(length) <= m.write_cache_bytes) {
        drive.dirty_bytes += static_cast<int64_t>(length);
        sim_advance(static_cast<double>(length) / m.write_cache_bytes_per_second);
    } else {
        // Charged before the file grows, so the far part is judged by the old size and the first
        // write to an empty file pays no far extra.
        sim_advance(medium_seconds(f, offset, length));
    }
    std::size_t end = static_cast<std::size_t>(offset) + length;
    // A write beyond the end fills the gap with zeros.
    if (f->data.size() < end) f->data.resize(end);
    std::memcpy(f->data.data() + offset, buffer, length);
    remember(f, offset, length);
    moved(f, offset, length);
    served();
    return true;
}

int64_t length(const File* f) { return static_cast<int64_t>(f->data.size()); }

void truncate(File* f, int64_t length) { f->data.resize(static_cast<std::size_t>(length)); }

}  // namespace sim_drive_detail

namespace {
using namespace sim_drive_detail;

// Borrows the file and does not own it: the contents outlive the stream, but the stream must not
// be used after the file is removed.
class SimStream final : public DriveStream {
public:
    explicit SimStream(File* file) : file_(file) { size = length(file); }
    const char* mode() const override { return "simulated"; }

protected:
    int64_t read_at(void* buffer, std::size_t bytes, int64_t offset) override
    {
        // As a file does, the drive ends a read at the file's end.
        int64_t held = length(file_) - offset;
        // In a file of 1536 bytes, 1024 asked for at 1024 become 512. At or past the end the full
        // count is passed on, so the read fails instead of returning 0; with null_engine it
        // reports the full count even though the file never grew.
        std::size_t n = held <= 0 ? bytes : std::min(bytes, static_cast<std::size_t>(held));
        if (!sim_drive_detail::read(file_, offset, buffer, n)) return drive_stream_failed(EIO), -1;
        return static_cast<int64_t>(n);
    }
    bool write_at(const void* buffer, std::size_t bytes, int64_t offset) override
    {
        return sim_drive_detail::write(file_, offset, buffer, bytes) || drive_stream_failed(EIO);
    }
    bool truncate_to(int64_t bytes) override
    {
        truncate(file_, bytes);
        return true;
    }

private:
    File* file_;
};

// The drive states its unit, or like a filesystem that does not, has only
// its block size to go by.
DirectIoFacts sim_facts()
{
    // Used both when opening a stream and when reporting the I/O mode, so the two work from the
    // same unit.
    const SimDriveModel& m = drive.model;
    if (m.states_unit) return {m.direct_io_unit, 1, 0, 0};
    return {0, 0, m.block_bytes, 0};
}

DriveStream* sim_open(const char* host, StreamOpen how)
{
    File* f = open_file(host, how == StreamOpen::create);
    // A refused creation ends here as well and gives the same error as a missing file.
    if (!f) return drive_stream_failed(ENOENT), nullptr;
    auto* stream = new SimStream(f);
    int64_t unit = direct_io_unit_for(sim_facts());
    stream->set_unit(unit, drive.model.states_unit ? 1 : unit);
    return stream;
}

// The identity is ignored, and a name that does not exist counts as removed.
bool sim_remove_own(const char* host, FileIdentity)
{
    remove_file(host);
    return true;
}

bool sim_free_bytes(const char*, const char*, uint64_t* bytes)
{
    *bytes = drive.model.free_bytes;
    return true;
}

const char* sim_io_mode(const char*, int64_t* unit)
{
    *unit = direct_io_unit_for(sim_facts());
    return "simulated";
}

// One simulated drive, one test at a time: nothing to keep out.
DirectoryLock sim_lock(const char*, int*) { return DirectoryLock::locked; }

// Nothing moves the simulated drive's directories.
bool sim_replaced(const char*) { return false; }

// The drive's directories are no host directories to enter.
bool sim_enter(const char*) { return true; }

void sim_device_name(const MountEntry& mount, const char*, char* out, std::size_t size)
{
    std::snprintf(out, size, "%s", mount.device);
}

// The entries are matched by position, so their order must follow the members of DriveEngine.
const DriveEngine sim_engine = {sim_open, sim_remove_own, sim_free_bytes, sim_io_mode,
                                sim_lock, sim_replaced,   sim_enter,      sim_device_name};
}  // namespace

// Installation registers this object's address, which stays valid because the object is static.
const DriveEngine& sim_drive_detail::engine() { return sim_engine; }
