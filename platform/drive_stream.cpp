// Drive streams on a host filesystem (O_DIRECT, or ordinary I/O where that is
// refused) and on the simulated drive.
#include "platform/drive_stream.h"
#include "platform/drives.h"
#include "platform/sim_drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
const char* last_failure = nullptr;  // why the last transfer or open failed

bool failed(int error)
{
    last_failure = std::strerror(error != 0 ? error : EIO);
    return false;
}
}  // namespace

class DriveStream {
public:
    virtual ~DriveStream() = default;
    virtual void drop_cache() {}
    virtual const char* mode() const = 0;

    // Exactly length bytes at the position, or failure. Whole units go
    // straight to the file; a transfer that is not made of whole units is
    // carried out on the units that contain it.
    bool read(void* buffer, std::size_t length)
    {
        last_failure = nullptr;
        bool ok = fits(buffer, length) ? read_at(buffer, length, position) == static_cast<int64_t>(length)
                                       : bounced_read(static_cast<uint8_t*>(buffer), length);
        if (ok) position += static_cast<int64_t>(length);
        else if (!last_failure) last_failure = "the file ends before the record";
        return ok;
    }

    bool write(const void* buffer, std::size_t length)
    {
        last_failure = nullptr;
        bool ok = fits(buffer, length) ? write_at(buffer, length, position)
                                       : bounced_write(static_cast<const uint8_t*>(buffer), length);
        if (!ok) return last_failure ? false : failed(EIO);
        position += static_cast<int64_t>(length);
        if (position > size) size = position;
        return true;
    }

    // Sets the transfer unit and the buffer alignment; false when no bounce
    // buffer for them can be had.
    bool set_unit(int64_t offset_unit, int64_t memory_unit)
    {
        unit = offset_unit;
        memory_alignment = memory_unit;
        if (unit == 1) return true;
        bounce_bytes_ = static_cast<std::size_t>(MAX_RECORD_BYTES + 2 * unit);
        std::size_t alignment = static_cast<std::size_t>(std::max(unit, memory_alignment));
        bounce_.reset(static_cast<uint8_t*>(std::aligned_alloc(alignment, bounce_bytes_)));
        return bounce_ != nullptr;
    }

    int64_t position = 0;
    int64_t size = 0;  // the file's length, kept here so no access asks for it
    int64_t unit = 1;
    int64_t memory_alignment = 1;
    FileIdentity identity;

protected:
    // Reads up to length bytes at offset; fewer only at the end of the file.
    // The bytes read, or -1.
    virtual int64_t read_at(void* buffer, std::size_t length, int64_t offset) = 0;
    virtual bool write_at(const void* buffer, std::size_t length, int64_t offset) = 0;
    virtual bool truncate_to(int64_t length) = 0;

private:
    static constexpr int64_t MAX_RECORD_BYTES = 32768;

    struct Freer {
        void operator()(uint8_t* p) const { std::free(p); }
    };

    bool fits(const void* buffer, std::size_t length) const
    {
        return position % unit == 0 && static_cast<int64_t>(length) % unit == 0 &&
               reinterpret_cast<uintptr_t>(buffer) % static_cast<uintptr_t>(memory_alignment) == 0;
    }

    // One window of a transfer: the units [first, first + span) that hold
    // piece bytes starting lead bytes into them.
    struct Window {
        std::size_t done;
        int64_t first;
        std::size_t lead;
        std::size_t piece;
        std::size_t span;
    };

    template <typename Step>
    bool each_window(std::size_t length, Step step)
    {
        std::size_t done = 0;
        while (done < length) {
            int64_t start = position + static_cast<int64_t>(done);
            int64_t first = start - start % unit;
            std::size_t lead = static_cast<std::size_t>(start - first);
            std::size_t piece = std::min(length - done, bounce_bytes_ - lead - static_cast<std::size_t>(unit));
            int64_t end = start + static_cast<int64_t>(piece);
            int64_t last = (end + unit - 1) / unit * unit;
            if (!step(Window{done, first, lead, piece, static_cast<std::size_t>(last - first)})) return false;
            done += piece;
        }
        return true;
    }

    // Reads the units [offset, offset + length) as far as the file holds
    // them; the rest reads as zeros.
    bool read_units(uint8_t* buffer, std::size_t length, int64_t offset)
    {
        int64_t held = std::min<int64_t>(static_cast<int64_t>(length), std::max<int64_t>(size - offset, 0));
        int64_t wanted = (held + unit - 1) / unit * unit;
        int64_t got = wanted > 0 ? read_at(buffer, static_cast<std::size_t>(wanted), offset) : 0;
        if (got < std::min(held, wanted)) return false;
        std::memset(buffer + held, 0, length - static_cast<std::size_t>(held));
        return true;
    }

    bool bounced_read(uint8_t* buffer, std::size_t length)
    {
        if (position + static_cast<int64_t>(length) > size) return false;
        return each_window(length, [&](const Window& w) {
            if (!read_units(bounce_.get(), w.span, w.first)) return false;
            std::memcpy(buffer + w.done, bounce_.get() + w.lead, w.piece);
            return true;
        });
    }

    // Read-modify-write: only a unit that the record covers in part is read.
    bool bounced_write(const uint8_t* buffer, std::size_t length)
    {
        uint8_t* b = bounce_.get();
        bool ok = each_window(length, [&](const Window& w) {
            std::size_t tail_start = w.span - static_cast<std::size_t>(unit);
            bool head_partial = w.lead != 0;
            bool tail_partial = (w.lead + w.piece) % static_cast<std::size_t>(unit) != 0;
            if (head_partial && !read_units(b, static_cast<std::size_t>(unit), w.first)) return false;
            if (tail_partial && (tail_start > 0 || !head_partial) &&
                !read_units(b + tail_start, static_cast<std::size_t>(unit), w.first + static_cast<int64_t>(tail_start)))
                return false;
            std::memcpy(b + w.lead, buffer + w.done, w.piece);
            return write_at(b, w.span, w.first);
        });
        // Whole units may have carried the file past its real end.
        int64_t end = position + static_cast<int64_t>(length);
        int64_t new_size = std::max(size, ok ? end : size);
        int64_t written_end = (end + unit - 1) / unit * unit;
        if (written_end > new_size && !truncate_to(new_size)) ok = false;
        if (ok) size = new_size;
        return ok;
    }

    std::unique_ptr<uint8_t, Freer> bounce_;
    std::size_t bounce_bytes_ = 0;
};

namespace {

constexpr int64_t FALLBACK_UNIT = 4096;
constexpr int64_t LARGEST_UNIT = 1 << 20;

// Reads or writes exactly length bytes at offset, retrying short transfers.
int64_t full_pread(int fd, void* buffer, std::size_t length, int64_t offset)
{
    auto* p = static_cast<uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        ssize_t got = pread(fd, p + done, length - done, offset + static_cast<int64_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failed(errno), -1;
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
        if (put <= 0) return failed(put < 0 ? errno : ENOSPC);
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

// The simulated drive states its unit, or like a filesystem that does not,
// has only its block size to go by.
DirectIoFacts sim_drive_facts()
{
    const SimDriveModel& m = sim_drive_model();
    if (m.states_unit) return {m.direct_io_unit, 1, 0, 0};
    return {0, 0, m.block_bytes, 0};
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
    bool truncate_to(int64_t length) override { return ftruncate(fd_, length) == 0 || failed(errno); }

private:
    int fd_;
    bool direct_;
};

class SimStream final : public DriveStream {
public:
    explicit SimStream(sim_drive_detail::File* file) : file_(file) { size = sim_drive_detail::length(file); }
    const char* mode() const override { return "simulated"; }

protected:
    int64_t read_at(void* buffer, std::size_t length, int64_t offset) override
    {
        // As a file does, the drive ends a read at the file's end.
        int64_t held = sim_drive_detail::length(file_) - offset;
        std::size_t n = held <= 0 ? length : std::min(length, static_cast<std::size_t>(held));
        if (!sim_drive_detail::read(file_, offset, buffer, n)) return failed(EIO), -1;
        return static_cast<int64_t>(n);
    }
    bool write_at(const void* buffer, std::size_t length, int64_t offset) override
    {
        return sim_drive_detail::write(file_, offset, buffer, length) || failed(EIO);
    }
    bool truncate_to(int64_t length) override
    {
        sim_drive_detail::truncate(file_, length);
        return true;
    }

private:
    sim_drive_detail::File* file_;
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

}  // namespace

DriveStream* drive_stream_open(const char* dos_name, StreamOpen how)
{
    char host[HOST_PATH_CHARS];
    int drive = dos_to_host(dos_name, host, sizeof host);
    if (drive < 0 || host[0] == '\0') return failed(ENODEV), nullptr;
    if (drive_is_simulated(drive)) {
        sim_drive_detail::File* f = sim_drive_detail::open_file(host, how == StreamOpen::create);
        if (!f) return failed(ENOENT), nullptr;
        auto* stream = new SimStream(f);
        Unit unit = choose_unit(sim_drive_facts());
        stream->set_unit(unit.offset, unit.memory);
        return stream;
    }
    int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
    if (how == StreamOpen::create) {
        // A new file every time: an old one, or another file's hard link
        // under this name, is removed, never written through.
        if (unlink(host) != 0 && errno != ENOENT) return failed(errno), nullptr;
        flags |= O_CREAT | O_EXCL;
    }
    bool direct = false;
    int fd = open_measured(host, flags, &direct);
    if (fd < 0) return failed(errno), nullptr;
    return host_stream(fd, direct);
}

void drive_stream_close(DriveStream* stream) { delete stream; }

int drive_stream_seek(DriveStream* stream, int64_t offset)
{
    if (offset < 0) return -1;
    stream->position = offset;
    return 0;
}

int64_t drive_stream_tell(DriveStream* stream) { return stream->position; }

bool drive_stream_read(DriveStream* stream, void* buffer, std::size_t length) { return stream->read(buffer, length); }

bool drive_stream_write(DriveStream* stream, const void* buffer, std::size_t length)
{
    return stream->write(buffer, length);
}

void drive_stream_drop_cache(DriveStream* stream) { stream->drop_cache(); }

const char* drive_stream_mode(const DriveStream* stream) { return stream->mode(); }

FileIdentity drive_stream_identity(const DriveStream* stream) { return stream->identity; }

bool drive_stream_remove_own(const char* dos_name, FileIdentity own)
{
    char host[HOST_PATH_CHARS];
    int drive = dos_to_host(dos_name, host, sizeof host);
    if (drive < 0 || host[0] == '\0') return true;
    if (drive_is_simulated(drive)) {
        sim_drive_detail::remove_file(host);
        return true;
    }
    // lstat: a symbolic link is never this run's file, and never followed.
    struct stat st;
    if (lstat(host, &st) != 0) return errno == ENOENT ? true : failed(errno);
    if (static_cast<uint64_t>(st.st_dev) != own.device || static_cast<uint64_t>(st.st_ino) != own.inode) return true;
    return unlink(host) == 0 || errno == ENOENT || failed(errno);
}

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

const char* drive_io_mode(int drive, int64_t* unit)
{
    if (drive_is_simulated(drive)) {
        *unit = direct_io_unit_for(sim_drive_facts());
        return "simulated";
    }
    return drive_io_mode_for_directory(drive_host_directory(drive), unit);
}

int64_t drive_stream_unit(const DriveStream* stream) { return stream->unit; }

int64_t direct_io_unit_for(const DirectIoFacts& facts) { return choose_unit(facts).offset; }

const char* drive_stream_failure() { return last_failure ? last_failure : "no failure"; }
