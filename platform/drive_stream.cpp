// Drive streams: the transfers in whole units that every drive's engine
// carries out, and the stream routines, which reach the file's engine
// through the drive that the name lies on.
#include "platform/drive_stream.h"
#include "platform/drive_engine.h"
#include "platform/drives.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
// A DOS name is resolved to a drive and a host path, and that drive's engine opens the stream and
// supplies the raw read_at, write_at and truncate_to. Above them, read and write pass a transfer
// of whole, aligned units straight through and cut any other into windows that go by way of the
// bounce buffer. set_unit has to run before transfers in units above 1, since it allocates that
// buffer. The failure reason is one pointer shared by all streams, so it tells only of the latest
// failure.
const char* last_failure = nullptr;  // why the last transfer or open failed
constexpr int64_t MAX_RECORD_BYTES = 32768;

// The drive a DOS name lies on and its host path; -1 for none.
int name_on_drive(const char* dos_name, char* host, std::size_t size)
{
    int drive = dos_to_host(dos_name, host, size);
    // A name whose host path came out empty counts as lying on no drive.
    return drive >= 0 && host[0] != '\0' ? drive : -1;
}
}  // namespace

bool drive_stream_failed(int error)
{
    last_failure = std::strerror(error != 0 ? error : EIO);
    return false;
}

void DriveStream::Freer::operator()(uint8_t* p) const { std::free(p); }

bool DriveStream::read(void* buffer, std::size_t length)
{
    last_failure = nullptr;
    bool ok = fits(buffer, length) ? read_at(buffer, length, position) == static_cast<int64_t>(length)
                                   : bounced_read(static_cast<uint8_t*>(buffer), length);
    // The position moves only after a full transfer, so a failed read can be repeated from the
    // same place. The end-of-file text fills in only where no system error was recorded.
    if (ok) position += static_cast<int64_t>(length);
    else if (!last_failure) last_failure = "the file ends before the record";
    return ok;
}

bool DriveStream::write(const void* buffer, std::size_t length)
{
    last_failure = nullptr;
    bool ok = fits(buffer, length) ? write_at(buffer, length, position)
                                   : bounced_write(static_cast<const uint8_t*>(buffer), length);
    // A write that fails without a recorded reason is reported as EIO.
    if (!ok) return last_failure ? false : drive_stream_failed(EIO);
    position += static_cast<int64_t>(length);
    if (position > size) size = position;
    return true;
}

bool DriveStream::set_unit(int64_t offset_unit, int64_t memory_unit)
{
    unit = offset_unit;
    memory_alignment = memory_unit;
    if (unit == 1) return true;
    // The two extra units hold the partly covered units at both ends, so a record of
    // MAX_RECORD_BYTES fits in one window wherever it starts.
    bounce_bytes_ = static_cast<std::size_t>(MAX_RECORD_BYTES + 2 * unit);
    std::size_t alignment = static_cast<std::size_t>(std::max(unit, memory_alignment));
    bounce_.reset(static_cast<uint8_t*>(std::aligned_alloc(alignment, bounce_bytes_)));
    return bounce_ != nullptr;
}

bool DriveStream::fits(const void* buffer, std::size_t length) const
{
    // Position, length and buffer address must all be aligned; one miss sends the whole transfer
    // through the bounce buffer.
    return position % unit == 0 && static_cast<int64_t>(length) % unit == 0 &&
           reinterpret_cast<uintptr_t>(buffer) % static_cast<uintptr_t>(memory_alignment) == 0;
}

// One window of a transfer: the units [first, first + span) that hold piece
// bytes starting lead bytes into them.
struct DriveStream::Window {
    // Bytes of the caller's buffer that earlier windows have dealt with.
    std::size_t done;
    int64_t first;
    std::size_t lead;
    std::size_t piece;
    std::size_t span;
};

// Calls step for one window after another and stops at the first that fails. With unit 4096,
// position 5000 and length 6000, first is 4096, lead 904, piece 6000 and the end 11000 rounds up
// to 12288, so span is 8192.
template <typename Step>
bool DriveStream::each_window(std::size_t length, Step step)
{
    std::size_t done = 0;
    while (done < length) {
        int64_t start = position + static_cast<int64_t>(done);
        int64_t first = start - start % unit;
        std::size_t lead = static_cast<std::size_t>(start - first);
        // One unit is held back because rounding the end up can add nearly a unit to the span,
        // which must still fit in the buffer.
        std::size_t piece = std::min(length - done, bounce_bytes_ - lead - static_cast<std::size_t>(unit));
        int64_t end = start + static_cast<int64_t>(piece);
        int64_t last = (end + unit - 1) / unit * unit;
        if (!step(Window{done, first, lead, piece, static_cast<std::size_t>(last - first)})) return false;
        done += piece;
    }
    return true;
}

// Reads the units [offset, offset + length) as far as the file holds them;
// the rest reads as zeros.
bool DriveStream::read_units(uint8_t* buffer, std::size_t length, int64_t offset)
{
    int64_t held = std::min<int64_t>(static_cast<int64_t>(length), std::max<int64_t>(size - offset, 0));
    // The request is rounded up to whole units, but a short answer is enough once it covers the
    // held bytes: with 5000 held and unit 4096, 8192 are asked for and 5000 suffice. Wholly past
    // the end nothing is read.
    int64_t wanted = (held + unit - 1) / unit * unit;
    int64_t got = wanted > 0 ? read_at(buffer, static_cast<std::size_t>(wanted), offset) : 0;
    if (got < std::min(held, wanted)) return false;
    // Clearing the rest keeps bytes of an earlier window out of what bounced_write later puts in
    // the file.
    std::memset(buffer + held, 0, length - static_cast<std::size_t>(held));
    return true;
}

bool DriveStream::bounced_read(uint8_t* buffer, std::size_t length)
{
    // This must be checked first, because read_units fills the space past the end with zeros and
    // would pass them off as data.
    if (position + static_cast<int64_t>(length) > size) return false;
    return each_window(length, [&](const Window& w) {
        if (!read_units(bounce_.get(), w.span, w.first)) return false;
        std::memcpy(buffer + w.done, bounce_.get() + w.lead, w.piece);
        return true;
    });
}

// Read-modify-write: only a unit that the record covers in part is read.
bool DriveStream::bounced_write(const uint8_t* buffer, std::size_t length)
{
    uint8_t* b = bounce_.get();
    bool ok = each_window(length, [&](const Window& w) {
        std::size_t tail_start = w.span - static_cast<std::size_t>(unit);
        bool head_partial = w.lead != 0;
        bool tail_partial = (w.lead + w.piece) % static_cast<std::size_t>(unit) != 0;
        if (head_partial && !read_units(b, static_cast<std::size_t>(unit), w.first)) return false;
        // When the window is a single unit, tail_start is 0 and a partial head has already loaded
        // that unit, so it is not read twice.
        if (tail_partial && (tail_start > 0 || !head_partial) &&
            !read_units(b + tail_start, static_cast<std::size_t>(unit), w.first + static_cast<int64_t>(tail_start)))
            return false;
        // The new bytes go in after both reads, which would otherwise overwrite them.
        std::memcpy(b + w.lead, buffer + w.done, w.piece);
        return write_at(b, w.span, w.first);
    });
    // Whole units may have carried the file past its real end.
    int64_t end = position + static_cast<int64_t>(length);
    // With unit 4096 and size 10000, writing 100 bytes at 10000 writes the unit from 8192 to
    // 12288, and the file is then cut to 10100. After a failed write the old size is the target
    // instead.
    int64_t new_size = std::max(size, ok ? end : size);
    int64_t written_end = (end + unit - 1) / unit * unit;
    if (written_end > new_size && !truncate_to(new_size)) ok = false;
    if (ok) size = new_size;
    return ok;
}

DriveStream* drive_stream_open(const char* dos_name, StreamOpen how)
{
    char host[HOST_PATH_CHARS];
    int drive = name_on_drive(dos_name, host, sizeof host);
    // The comma records the reason first and then yields null.
    if (drive < 0) return drive_stream_failed(ENODEV), nullptr;
    return drive_engine(drive).open(host, how);
}

void drive_stream_close(DriveStream* stream) { delete stream; }

int drive_stream_seek(DriveStream* stream, int64_t offset)
{
    if (offset < 0) return -1;
    // A position past the end is accepted here and leaves size alone; a read there fails, while a
    // write extends the file.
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
    int drive = name_on_drive(dos_name, host, sizeof host);
    // A name on no drive has no file to remove, which counts as success.
    if (drive < 0) return true;
    return drive_engine(drive).remove_own(host, own);
}

const char* drive_io_mode(const char* dos_scratch_name, int64_t* unit)
{
    *unit = 0;
    char host[HOST_PATH_CHARS];
    int drive = name_on_drive(dos_scratch_name, host, sizeof host);
    // The unit stays 0 in this case.
    if (drive < 0) return "unknown";
    return drive_engine(drive).io_mode(host, unit);
}

int64_t drive_stream_unit(const DriveStream* stream) { return stream->unit; }

// Each read or write clears the reason as it starts, so fetch it before the next transfer on any
// stream.
const char* drive_stream_failure() { return last_failure ? last_failure : "no failure"; }
