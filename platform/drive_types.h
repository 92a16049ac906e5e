// The plain records that the drive table, the drive streams and the
// drives' engines share; nothing here does anything.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr std::size_t HOST_PATH_CHARS = 4096;

struct MountEntry {
    char mount_point[HOST_PATH_CHARS];
    char fs_type[64];
    char device[256];
};

enum class StreamOpen {
    create,   // "w+b": created or truncated, reading and writing
    existing  // "r+b": an existing file, reading and writing
};

// Which file a stream has open on its filesystem (zeros where the drive
// has no such numbers).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
};

// The lock that keeps two runs out of one directory, held until the process
// ends.
enum class DirectoryLock {
    locked,
    held_by_another_run,
    could_not_lock  // a filesystem without locks, or a directory that cannot be opened
};
