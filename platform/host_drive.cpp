// The engine of the host's mounted filesystems: files opened with O_DIRECT,
// or ordinary I/O where the filesystem refuses it, free space from statvfs,
// the directory lock, and the unit a file takes.
#include "platform/drive_engine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int64_t FALLBACK_UNIT = 4096;
constexpr int64_t LARGEST_UNIT = 1 << 20;

int lock_fd = -1;  // the test directory's, open (and locked) for the rest of the run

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

// The unit a file takes for direct I/O, decided without a single transfer (a
// read on an empty file succeeds whatever its alignment, and a read on data
// puts that data in the drive's cache before it is measured). What the
// filesystem states holds. Where it states nothing, a filesystem can take a
// smaller transfer and serve it from memory instead of the device, so the
// unit is never smaller than its block size or the device's logical sector.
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

    void drop_cache() override
    {
        if (direct_) return;
        fdatasync(fd_);
        posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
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
int open_measured(const char* host, int flags, bool* direct)
{
    int fd = open(host, flags, 0644);
    *direct = fd >= 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_DIRECT) == 0;
    return fd;
}

HostStream* host_stream(int fd, bool direct)
{
    auto* stream = new HostStream(fd, direct);
    Unit unit = direct ? choose_unit(host_facts(fd)) : Unit{1, 1};
    if (!stream->set_unit(unit.offset, unit.memory)) {
        delete stream;
        return nullptr;
    }
    return stream;
}

DriveStream* host_open(const char* host, StreamOpen how)
{
    int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
    if (how == StreamOpen::create) {
        // A new file every time: an old one, or another file's hard link
        // under this name, is removed, never written through.
        if (unlink(host) != 0 && errno != ENOENT) return drive_stream_failed(errno), nullptr;
        flags |= O_CREAT | O_EXCL;
    }
    bool direct = false;
    int fd = open_measured(host, flags, &direct);
    if (fd < 0) return drive_stream_failed(errno), nullptr;
    return host_stream(fd, direct);
}

bool host_remove_own(const char* host, FileIdentity own)
{
    // lstat: a symbolic link is never this run's file, and never followed.
    struct stat st;
    if (lstat(host, &st) != 0) return errno == ENOENT ? true : drive_stream_failed(errno);
    if (static_cast<uint64_t>(st.st_dev) != own.device || static_cast<uint64_t>(st.st_ino) != own.inode) return true;
    return unlink(host) == 0 || errno == ENOENT || drive_stream_failed(errno);
}

bool host_free_bytes(const char* directory, const char* mount_point, uint64_t* bytes)
{
    // The drive's current directory is on its filesystem for certain; its
    // mount point can be hidden under a later mount.
    struct statvfs vfs;
    if (statvfs(directory, &vfs) != 0 && statvfs(mount_point, &vfs) != 0) return false;
    *bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
    return true;
}

const char* host_io_mode(const char* scratch_host, int64_t* unit)
{
    char directory[HOST_PATH_CHARS];
    std::snprintf(directory, sizeof directory, "%s", scratch_host);
    char* slash = std::strrchr(directory, '/');
    if (slash == directory) slash[1] = '\0';
    else if (slash) *slash = '\0';
    return drive_io_mode_for_directory(directory, unit);
}

DirectoryLock host_lock(const char* directory)
{
    if (lock_fd >= 0) close(lock_fd);
    lock_fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_fd < 0) return DirectoryLock::could_not_lock;
    if (flock(lock_fd, LOCK_EX | LOCK_NB) == 0) return DirectoryLock::locked;
    DirectoryLock outcome = errno == EWOULDBLOCK ? DirectoryLock::held_by_another_run : DirectoryLock::could_not_lock;
    close(lock_fd);
    lock_fd = -1;
    return outcome;
}

bool host_enter(const char* directory) { return chdir(directory) == 0; }

}  // namespace

const DriveEngine host_drive_engine = {host_open,  host_remove_own, host_free_bytes, host_io_mode,
                                       host_lock, host_enter,      host_device_name};

const char* drive_io_mode_for_directory(const char* host_dir, int64_t* unit)
{
    *unit = 0;
    // An unnamed file where the filesystem has them, else a file of this
    // process's own name, removed at once.
    bool direct = false;
    int fd = open_measured(host_dir, O_TMPFILE | O_RDWR | O_CLOEXEC, &direct);
    if (fd < 0) {
        char probe[HOST_PATH_CHARS];
        int n = std::snprintf(probe, sizeof probe, "%s/.quorvane-probe-%ld", host_dir, static_cast<long>(getpid()));
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof probe) return "unknown";
        fd = open_measured(probe, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, &direct);
        if (fd < 0) return "unknown";
        unlink(probe);
    }
    HostStream* stream = host_stream(fd, direct);
    if (!stream) return "unknown";
    *unit = stream->unit;
    const char* mode = stream->mode();
    delete stream;
    return mode;
}

int64_t direct_io_unit_for(const DirectIoFacts& facts) { return choose_unit(facts).offset; }
