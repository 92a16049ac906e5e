// A drive's engine: the table of operations of one kind of drive, chosen once
// when the drive gets its letter, and the stream that every engine's files
// are. The drive table and the drive streams go through the table and never
// ask which kind of drive they have. Only platform/, the engines and their
// tests see this.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/drive_types.h"

// An open file of a drive. The stream keeps the position and the file's
// length itself; the engine moves the bytes. A transfer that is not made of
// whole units is carried out on the units that contain it.
class DriveStream {
public:
    virtual ~DriveStream() = default;
    virtual void drop_cache() {}
    virtual const char* mode() const = 0;

    // Exactly length bytes at the position, or failure.
    bool read(void* buffer, std::size_t length);
    bool write(const void* buffer, std::size_t length);
    // Sets the transfer unit and the buffer alignment; false when no bounce
    // buffer for them can be had.
    bool set_unit(int64_t offset_unit, int64_t memory_unit);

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
    struct Window;
    template <typename Step>
    bool each_window(std::size_t length, Step step);
    bool fits(const void* buffer, std::size_t length) const;
    bool read_units(uint8_t* buffer, std::size_t length, int64_t offset);
    bool bounced_read(uint8_t* buffer, std::size_t length);
    bool bounced_write(const uint8_t* buffer, std::size_t length);

    struct Freer {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, Freer> bounce_;
    std::size_t bounce_bytes_ = 0;
};

struct DriveEngine {
    // Opens the file at the host path (never through a symbolic link; to
    // create, an old file of the name is removed first). Null when it cannot.
    DriveStream* (*open)(const char* host, StreamOpen how);
    // Removes the file at the host path while it is still the file own; a
    // missing or replaced one is left alone. False when the removal failed.
    bool (*remove_own)(const char* host, FileIdentity own);
    // Free space of the filesystem holding the directory (its mount point
    // where the directory cannot be read).
    bool (*free_bytes)(const char* directory, const char* mount_point, uint64_t* bytes);
    // The I/O mode and unit that the scratch file at the host path will get,
    // found before it exists and leaving no file behind.
    const char* (*io_mode)(const char* scratch_host, int64_t* unit);
    // Holds the directory open for the rest of the process (the scratch
    // files made in it are reached through it) and takes its lock.
    DirectoryLock (*lock)(const char* directory, int* error);
    // Whether the directory's name now leads to another directory than the
    // one held (removed or moved away, and another made in its place).
    bool (*replaced)(const char* directory);
    // Makes the directory the process's working directory, where the drive
    // has one; false when it cannot be entered.
    bool (*enter)(const char* directory);
    // The device that holds the directory, as the report names it.
    void (*device_name)(const MountEntry& mount, const char* directory, char* out, std::size_t size);
};


// The engine of the host's mounted filesystems (platform/host_drive.cpp):
// the drive table gives it to every drive of the mount table.
extern const DriveEngine host_drive_engine;

// The engine of drive n (the host's for a drive without a medium).
const DriveEngine& drive_engine(int n);

// Puts a drive of the engine under the next free letter: its root, and its
// current directory at the start, are root_prefix followed by the letter and
// a colon, a name no host path can be. Returns its drive number or -1.
int drives_add_engine(const DriveEngine* engine, const char* fs_type, const char* root_prefix);

// Records why an open or a transfer failed (errno, EIO for 0); always false.
bool drive_stream_failed(int error);
