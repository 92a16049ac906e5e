// Drive streams on a host filesystem (O_DIRECT, or ordinary I/O where that is
// refused) and on the simulated drive.
#include "platform/drive_stream.h"
#include "platform/drives.h"
#include "platform/sim_drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

class DriveStream {
public:
    virtual ~DriveStream() = default;
    virtual bool read(void* buffer, std::size_t length) = 0;
    virtual bool write(const void* buffer, std::size_t length) = 0;
    virtual void drop_cache() {}
    virtual const char* mode() const = 0;
    int64_t position = 0;
};

namespace {

constexpr int64_t DIRECT_BLOCK = 4096;
constexpr std::size_t BOUNCE_BYTES = 32768 + 2 * DIRECT_BLOCK;

// Aligned blocks for transfers whose offset or length is not block-aligned.
alignas(DIRECT_BLOCK) uint8_t bounce[BOUNCE_BYTES];

bool aligned(int64_t value) { return value % DIRECT_BLOCK == 0; }

// Reads or writes exactly length bytes at offset, retrying short transfers.
bool full_pread(int fd, void* buffer, std::size_t length, int64_t offset)
{
    auto* p = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        ssize_t got = pread(fd, p, length, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        length -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

bool full_pwrite(int fd, const void* buffer, std::size_t length, int64_t offset)
{
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (length > 0) {
        ssize_t put = pwrite(fd, p, length, offset);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        length -= static_cast<std::size_t>(put);
        offset += put;
    }
    return true;
}

// Reads what exists of an aligned range; the part beyond the end of the file
// reads as zeros. Returns the bytes that came from the file, or -1.
int64_t read_blocks(int fd, uint8_t* buffer, std::size_t length, int64_t offset)
{
    std::size_t done = 0;
    while (done < length) {
        ssize_t got = pread(fd, buffer + done, length - done, offset + static_cast<int64_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    std::memset(buffer + done, 0, length - done);
    return static_cast<int64_t>(done);
}

class HostStream final : public DriveStream {
public:
    HostStream(int fd, bool direct) : fd_(fd), direct_(direct)
    {
        struct stat st;
        size_ = fstat(fd, &st) == 0 ? st.st_size : 0;
    }
    ~HostStream() override { close(fd_); }

    bool read(void* buffer, std::size_t length) override
    {
        bool ok = direct_ && !fits_direct(buffer, length) ? bounced_read(static_cast<uint8_t*>(buffer), length)
                                                         : full_pread(fd_, buffer, length, position);
        if (ok) position += static_cast<int64_t>(length);
        return ok;
    }

    bool write(const void* buffer, std::size_t length) override
    {
        bool ok = direct_ && !fits_direct(buffer, length)
                      ? bounced_write(static_cast<const uint8_t*>(buffer), length)
                      : full_pwrite(fd_, buffer, length, position);
        if (!ok) return false;
        position += static_cast<int64_t>(length);
        if (position > size_) size_ = position;
        return true;
    }

    void drop_cache() override
    {
        if (direct_) return;
        fdatasync(fd_);
        posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
    }

    const char* mode() const override { return direct_ ? "direct I/O" : "buffered I/O"; }

private:
    bool fits_direct(const void* buffer, std::size_t length) const
    {
        return aligned(position) && aligned(static_cast<int64_t>(length)) &&
               reinterpret_cast<uintptr_t>(buffer) % DIRECT_BLOCK == 0;
    }

    // The aligned blocks that hold [position, position + length), a bounce
    // buffer's worth at a time.
    template <typename Step>
    bool each_window(std::size_t length, Step step)
    {
        std::size_t done = 0;
        while (done < length) {
            int64_t start = position + static_cast<int64_t>(done);
            int64_t block_start = start - start % DIRECT_BLOCK;
            std::size_t lead = static_cast<std::size_t>(start - block_start);
            std::size_t piece = std::min(length - done, BOUNCE_BYTES - lead - DIRECT_BLOCK);
            int64_t end = start + static_cast<int64_t>(piece);
            int64_t block_end = (end + DIRECT_BLOCK - 1) / DIRECT_BLOCK * DIRECT_BLOCK;
            if (!step(done, block_start, lead, piece, static_cast<std::size_t>(block_end - block_start))) return false;
            done += piece;
        }
        return true;
    }

    bool bounced_read(uint8_t* buffer, std::size_t length)
    {
        return each_window(length, [&](std::size_t done, int64_t block_start, std::size_t lead, std::size_t piece,
                                       std::size_t span) {
            int64_t got = read_blocks(fd_, bounce, span, block_start);
            if (got < static_cast<int64_t>(lead + piece)) return false;
            std::memcpy(buffer + done, bounce + lead, piece);
            return true;
        });
    }

    // Read-modify-write of the blocks around the record.
    bool bounced_write(const uint8_t* buffer, std::size_t length)
    {
        bool ok = each_window(length, [&](std::size_t done, int64_t block_start, std::size_t lead, std::size_t piece,
                                          std::size_t span) {
            if (read_blocks(fd_, bounce, span, block_start) < 0) return false;
            std::memcpy(bounce + lead, buffer + done, piece);
            return full_pwrite(fd_, bounce, span, block_start);
        });
        // Whole blocks may have carried the file past its real end.
        int64_t end = position + static_cast<int64_t>(length);
        int64_t new_size = std::max(size_, ok ? end : size_);
        struct stat st;
        if (fstat(fd_, &st) == 0 && st.st_size > new_size && ftruncate(fd_, new_size) != 0) ok = false;
        return ok;
    }

    int fd_;
    bool direct_;
    int64_t size_;
};

class SimStream final : public DriveStream {
public:
    explicit SimStream(sim_drive_detail::File* file) : file_(file) {}
    bool read(void* buffer, std::size_t length) override
    {
        if (!sim_drive_detail::read(file_, position, buffer, length)) return false;
        position += static_cast<int64_t>(length);
        return true;
    }
    bool write(const void* buffer, std::size_t length) override
    {
        if (!sim_drive_detail::write(file_, position, buffer, length)) return false;
        position += static_cast<int64_t>(length);
        return true;
    }
    const char* mode() const override { return "simulated"; }

private:
    sim_drive_detail::File* file_;
};

}  // namespace

DriveStream* drive_stream_open(const char* dos_name, StreamOpen how)
{
    char host[HOST_PATH_CHARS];
    int drive = dos_to_host(dos_name, host, sizeof host);
    if (drive < 0 || host[0] == '\0') return nullptr;
    if (drive_is_simulated(drive)) {
        sim_drive_detail::File* f = sim_drive_detail::open_file(host, how == StreamOpen::create);
        return f ? new SimStream(f) : nullptr;
    }
    int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (how == StreamOpen::create ? O_CREAT | O_TRUNC : 0);
    int fd = open(host, flags | O_DIRECT, 0644);
    bool direct = fd >= 0;
    if (fd < 0 && errno == EINVAL) fd = open(host, flags, 0644);  // the filesystem refuses O_DIRECT
    if (fd < 0) return nullptr;
    return new HostStream(fd, direct);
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

void drive_stream_remove(const char* dos_name)
{
    char host[HOST_PATH_CHARS];
    int drive = dos_to_host(dos_name, host, sizeof host);
    if (drive < 0 || host[0] == '\0') return;
    if (drive_is_simulated(drive)) sim_drive_detail::remove_file(host);
    else unlink(host);  // a symbolic link is removed itself, never its target
}

const char* drive_io_mode_for_directory(const char* host_dir)
{
    int fd = open(host_dir, O_TMPFILE | O_RDWR | O_DIRECT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
        return "direct I/O";
    }
    fd = open(host_dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
        return "buffered I/O";
    }
    return "unknown";
}
