// The engine of the host's mounted filesystems: files opened with O_DIRECT,
// or ordinary I/O where the filesystem refuses it, free space from statvfs,
// the directory held open with its lock, and the unit a file takes.
#include "platform/host_drive.h"
#include "platform/drive_stream.h"
#include "platform/drives.h"
#include "platform/page_cache.h"
#include "platform/scratch_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int64_t FALLBACK_UNIT = 4096;
constexpr int64_t LARGEST_UNIT = 1 << 20;

// The test directory, held open (and locked) for the rest of the run: the
// scratch files are made and removed relative to it, so that a directory
// renamed during the run keeps none of them.
int held_fd = -1;
std::string held_path;

// A host path as the directory it is reached through and the name in it:
// a file directly in the held directory relative to it, any other by its
// path.
struct At {
    int dir;
    const char* name;
};
At at(const char* host)
{
    std::size_t n = held_path.size();
    if (held_fd < 0 || n == 0 || std::strncmp(host, held_path.c_str(), n) != 0) return {AT_FDCWD, host};
    const char* rest = host + n;
    if (held_path.back() != '/') {
        if (*rest != '/') return {AT_FDCWD, host};
        ++rest;
    }
    if (*rest == '\0' || std::strchr(rest, '/')) return {AT_FDCWD, host};
    return {held_fd, rest};
}

// Reads or writes exactly length bytes at offset, retrying short transfers.
int64_t full_pread(int fd, void* buffer, std::size_t length, int64_t offset)
{
    auto* p = static_cast<uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        ssize_t got = pread(fd, p + done, length - done, offset + static_cast<int64_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return drive_stream_failed(errno), -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<int64_t>(done);
}

bool full_pwrite(int fd, const void* buffer, std::size_t length, int64_t offset)
{
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (length > 0) {
        ssize_t put = pwrite(fd, p, length, offset);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return drive_stream_failed(put < 0 ? errno : ENOSPC);
        p += put;
        length -= static_cast<std::size_t>(put);
        offset += put;
    }
    return true;
}

struct Unit {
    int64_t offset;
    int64_t memory;
};

bool power_of_two(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

// The unit a file takes for direct I/O from what its filesystem and device
// tell: what the filesystem states holds. Where it states nothing and no
// probe could tell (below), a filesystem can take a smaller transfer and
// serve it from memory instead of the device, so the unit is never smaller
// than its block size or the device's logical sector.
Unit choose_unit(const DirectIoFacts& f)
{
    if (f.stated_offset_align > 0 && f.stated_offset_align <= LARGEST_UNIT)
        return {f.stated_offset_align, std::max<int64_t>(f.stated_memory_align, 1)};
    int64_t unit = std::max(f.block_size, f.device_sector);
    if (!power_of_two(unit) || unit > LARGEST_UNIT) unit = FALLBACK_UNIT;
    return {unit, unit};
}

// What the file's filesystem and device say about direct I/O.
DirectIoFacts host_facts(int fd)
{
    DirectIoFacts f{};
    struct statx stx {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN | STATX_BASIC_STATS, &stx) != 0) return f;
    if (stx.stx_mask & STATX_DIOALIGN) {
        f.stated_offset_align = stx.stx_dio_offset_align;
        f.stated_memory_align = stx.stx_dio_mem_align;
    }
    f.block_size = stx.stx_blksize;
    BlockDevice device;
    if (block_device_of(stx.stx_dev_major, stx.stx_dev_minor, &device)) f.device_sector = device.logical_sector;
    return f;
}

// The probe's block: one page, at least as large as the largest candidate.
int64_t probe_page_bytes() { return std::max(page_bytes(), PROBE_UNITS[std::size(PROBE_UNITS) - 1]); }

// The unit probe on one page of the open file at offset (its end, so no data
// of the file is touched; the file is cut back to length afterwards).
int64_t probe_unit(int fd, int64_t offset, int64_t length)
{
    const auto page = static_cast<std::size_t>(probe_page_bytes());
    std::unique_ptr<uint8_t, void (*)(void*)> block(static_cast<uint8_t*>(std::aligned_alloc(page, page)), std::free);
    if (!block) return 0;
    std::memset(block.get(), 0, page);
    auto n_bytes = [](int64_t n) { return static_cast<std::size_t>(n); };
    UnitProbe probe;
    probe.write_page = [&] { return pwrite(fd, block.get(), page, offset) == static_cast<ssize_t>(page); };
    probe.drop = [&] { drop_cached_pages(fd); };
    // A file that cannot be mapped (a FUSE drive mounted direct_io) has no
    // pages in the page cache: every direct transfer it accepts reaches it
    // as it is.
    probe.cached = [&] { return cached_pages(fd, offset, static_cast<int64_t>(page)) > 0; };
    probe.read = [&](int64_t n) { return pread(fd, block.get(), n_bytes(n), offset) == static_cast<ssize_t>(n); };
    probe.write = [&](int64_t n) { return pwrite(fd, block.get(), n_bytes(n), offset) == static_cast<ssize_t>(n); };
    int64_t found = smallest_direct_unit(probe);
    [[maybe_unused]] int ignored = ftruncate(fd, length);
    drop_cached_pages(fd);
    return found;
}

// The units found by probing, one per filesystem: the probe runs once, in
// the first scratch file made there.
struct ProbedUnit {
    uint64_t device;
    int64_t unit;
};
std::vector<ProbedUnit> probed_units;

// The unit of an open direct-I/O file.
Unit unit_of(int fd, int64_t length)
{
    DirectIoFacts facts = host_facts(fd);
    if (facts.stated_offset_align > 0) return choose_unit(facts);
    struct stat st;
    if (fstat(fd, &st) != 0) return choose_unit(facts);
    auto device = static_cast<uint64_t>(st.st_dev);
    for (const ProbedUnit& p : probed_units)
        if (p.device == device) return {p.unit, p.unit};
    int64_t page = probe_page_bytes();
    int64_t probed = probe_unit(fd, (length + page - 1) / page * page, length);
    int64_t unit = probed > 0 ? probed : choose_unit(facts).offset;
    probed_units.push_back({device, unit});
    return {unit, unit};
}

class HostStream final : public DriveStream {
public:
    HostStream(int fd, bool direct) : fd_(fd), direct_(direct)
    {
        struct stat st;
        bool known = fstat(fd, &st) == 0;
        size = known ? st.st_size : 0;
        if (known) identity = FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    }
    ~HostStream() override { close(fd_); }

    // Ordinary I/O must find the drive, not memory, after a cache flush.
    void drop_cache() override
    {
        if (!direct_) drop_cached_pages(fd_);
    }

    const char* mode() const override { return direct_ ? "direct I/O" : "buffered I/O"; }

protected:
    int64_t read_at(void* buffer, std::size_t length, int64_t offset) override
    {
        return full_pread(fd_, buffer, length, offset);
    }
    bool write_at(const void* buffer, std::size_t length, int64_t offset) override
    {
        return full_pwrite(fd_, buffer, length, offset);
    }
    bool truncate_to(int64_t length) override { return ftruncate(fd_, length) == 0 || drive_stream_failed(errno); }

private:
    int fd_;
    bool direct_;
};

// Opens a measured file: O_DIRECT where the filesystem takes it, ordinary
// I/O where it refuses it. Direct I/O is switched on after the open, since
// a refused O_DIRECT open may already have created the file. -1 when it
// cannot be opened.
int open_measured(At place, int flags, bool* direct)
{
    int fd = openat(place.dir, place.name, flags, 0644);
    *direct = fd >= 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_DIRECT) == 0;
    return fd;
}

HostStream* host_stream(int fd, bool direct)
{
    auto* stream = new HostStream(fd, direct);
    Unit unit = direct ? unit_of(fd, stream->size) : Unit{1, 1};
    if (!stream->set_unit(unit.offset, unit.memory)) {
        delete stream;
        return nullptr;
    }
    return stream;
}

// The probe's file where the filesystem would not remove it again (one that
// refuses removals): the creation takes that file, this process's own, in
// place of a new one, so the name it could not give back is no obstacle.
FileIdentity probe_left_behind;

// Opens the probe's own file again under its name, emptied; -1 where the
// name holds any other file.
int reopen_left_behind(At place, bool* direct)
{
    if (probe_left_behind.inode == 0) return -1;
    int fd = open_measured(place, O_RDWR | O_NOFOLLOW | O_CLOEXEC, direct);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_dev) == probe_left_behind.device &&
        static_cast<uint64_t>(st.st_ino) == probe_left_behind.inode && ftruncate(fd, 0) == 0)
        return fd;
    if (fd >= 0) close(fd);
    return -1;
}

DriveStream* host_open(const char* host, StreamOpen how)
{
    At place = at(host);
    int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
    bool direct = false;
    int fd = -1;
    if (how == StreamOpen::create) {
        fd = reopen_left_behind(place, &direct);
        probe_left_behind = FileIdentity{};
        if (fd < 0) {
            // A new file every time: an old one, or another file's hard link
            // under this name, is removed, never written through.
            if (unlinkat(place.dir, place.name, 0) != 0 && errno != ENOENT) return drive_stream_failed(errno), nullptr;
            fd = open_measured(place, flags | O_CREAT | O_EXCL, &direct);
        }
    } else {
        fd = open_measured(place, flags, &direct);
    }
    if (fd < 0) return drive_stream_failed(errno), nullptr;
    HostStream* stream = host_stream(fd, direct);
    // A file made goes at every way out, a fatal signal's too.
    if (stream && how == StreamOpen::create)
        scratch_file_note(place.dir, place.name, stream->identity.device, stream->identity.inode);
    return stream;
}

bool host_remove_own(const char* host, FileIdentity own)
{
    At place = at(host);
    // No symbolic link is this run's file, and none is followed.
    struct stat st;
    if (fstatat(place.dir, place.name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return drive_stream_failed(errno);
        scratch_file_forget(place.dir, place.name);
        return true;
    }
    if (static_cast<uint64_t>(st.st_dev) != own.device || static_cast<uint64_t>(st.st_ino) != own.inode) {
        scratch_file_forget(place.dir, place.name);
        return true;
    }
    if (unlinkat(place.dir, place.name, 0) != 0 && errno != ENOENT) return drive_stream_failed(errno);
    scratch_file_forget(place.dir, place.name);
    return true;
}

bool host_free_bytes(const char* directory, const char* mount_point, uint64_t* bytes)
{
    // The drive's current directory is on its filesystem for certain; its
    // mount point can be hidden under a later mount.
    struct statvfs vfs;
    bool held = held_fd >= 0 && held_path == directory;
    if ((held ? fstatvfs(held_fd, &vfs) : statvfs(directory, &vfs)) != 0 && statvfs(mount_point, &vfs) != 0) return false;
    *bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
    return true;
}

// The scratch file is made as the run will make it, told, and removed: no
// other file appears on the drive.
const char* host_io_mode(const char* scratch_host, int64_t* unit)
{
    DriveStream* stream = host_open(scratch_host, StreamOpen::create);
    if (!stream) return "unknown";
    *unit = stream->unit;
    const char* mode = stream->mode();
    FileIdentity own = stream->identity;
    delete stream;
    if (!host_remove_own(scratch_host, own)) probe_left_behind = own;
    return mode;
}

DirectoryLock host_lock(const char* directory, int* error)
{
    if (held_fd >= 0) close(held_fd);
    held_path.clear();
    held_fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held_fd < 0) {
        *error = errno;
        return DirectoryLock::could_not_lock;
    }
    held_path = directory;
    if (flock(held_fd, LOCK_EX | LOCK_NB) == 0) return DirectoryLock::locked;
    *error = errno;
    if (*error != EWOULDBLOCK) return DirectoryLock::could_not_lock;  // held all the same, without a lock
    close(held_fd);
    held_fd = -1;
    held_path.clear();
    return DirectoryLock::held_by_another_run;
}

bool host_replaced(const char* directory)
{
    if (held_fd < 0 || held_path != directory) return false;
    struct stat now, held;
    if (stat(directory, &now) != 0 || !S_ISDIR(now.st_mode) || fstat(held_fd, &held) != 0) return false;
    return now.st_dev != held.st_dev || now.st_ino != held.st_ino;
}

bool host_enter(const char* directory) { return chdir(directory) == 0; }

}  // namespace

DriveStream* host_stream_over(int fd, bool direct) { return host_stream(fd, direct); }

int64_t smallest_direct_unit(const UnitProbe& probe)
{
    if (!probe.write_page()) return 0;
    for (int64_t candidate : PROBE_UNITS) {
        probe.drop();
        if (probe.cached()) return 0;  // cached whatever is done, or not to be told
        if (probe.read(candidate) && !probe.cached() && probe.write(candidate) && !probe.cached()) return candidate;
    }
    return 0;
}

const DriveEngine host_drive_engine = {host_open, host_remove_own, host_free_bytes, host_io_mode,
                                       host_lock, host_replaced,   host_enter,      host_device_name};

int64_t direct_io_unit_for(const DirectIoFacts& facts) { return choose_unit(facts).offset; }
