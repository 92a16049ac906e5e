// Drives of the emulated PC: mounted filesystems under letters from C, each
// with its own current directory, DOS names translated to host paths, and
// free space in 64 bits.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/drive_types.h"

constexpr int DRIVE_COUNT = 26;  // A to Z
constexpr int FIRST_DRIVE_LETTER_INDEX = 2;  // C: A and B stay without a medium

// The filesystems of a mount-table text that get letters, in order: kernel
// pseudo filesystems left out, a mount point mounted twice kept once (its
// last mount, at the place of its first). Returns the count (at most max).
int parse_mount_table(const char* text, MountEntry* out, int max);

// Builds the drive table from /proc/self/mounts and the start directory:
// C is the root filesystem, the others follow the table's order.
void drives_load();
// The same from a mount-table text and a start directory.
void drives_load_from(const char* mounts_text, const char* start_dir);
// An empty table (tests build their own).
void drives_clear();
// Adds a host filesystem to the mount table and, while letters are free,
// under the next free letter; returns its drive number or -1.
int drives_add_host(const char* mount_point, const char* fs_type, const char* device);
// Makes the drive holding host_dir current with host_dir as its current directory.
void drives_set_start(const char* host_dir);

// How many filesystems of the mount table have no letter (the letters ran
// out at Z); a directory on one is tested all the same.
int drives_without_letter();

bool drive_present(int n);
int drive_current();
// Makes drive n current (changing the working directory to its current
// directory); an absent drive leaves everything unchanged. Returns the current drive.
int drive_select(int n);
// Current directory of the current drive below its mount point, "\" separated,
// without leading or closing backslash ("" at the root).
void drive_current_directory(char* out, std::size_t size);
// Drive holding a host directory, which becomes that drive's current
// directory; -1 when it is no directory on any drive.
int drive_for_host_directory(const char* host_dir);
// The same without making it the current directory: resolved
// (HOST_PATH_CHARS long) receives the directory's resolved path.
int drive_of_host_directory(const char* host_dir, char* resolved);
// Free space of drive n in bytes; false when it cannot be read.
bool drive_free_bytes(int n, uint64_t* bytes);
// Mount point, filesystem type and device of drive n (a drive that is no
// mounted filesystem has its root as mount point and no device).
const MountEntry* drive_mount(int n);
// The device that holds drive n's current directory: the block device of its
// device number ("/dev/sdb1"), "memory" on a filesystem in memory, else the
// mount's source.
void drive_device_name(int n, char* out, std::size_t size);
// Does drive n keep its files in memory (tmpfs, ramfs)?
bool drive_is_memory(int n);
// Host path of drive n's current directory.
const char* drive_host_directory(int n);

// Takes the lock of drive n's current directory, where the scratch files go;
// could_not_lock with the system's reason in *error.
DirectoryLock drive_lock_directory(int n, int* error);
// Whether drive n's current directory, held since it was locked, now stands
// elsewhere and another directory has taken its name.
bool drive_directory_replaced(int n);

// A block device as /sys/dev/block tells it: its name and logical sector (a
// partition's from its disk).
struct BlockDevice {
    char name[64];
    int64_t logical_sector;
};
// False for a device number that is no block device (memory filesystems,
// btrfs's and overlay's own device numbers).
bool block_device_of(unsigned major, unsigned minor, BlockDevice* out);

// The device that holds a directory of the mount, as the report names it:
// "memory" for a filesystem in memory, else the block device of its device
// number (an overlay's upper directory's), else the mount's source. The host
// engine's, it lives with the drive table, which reads the mount table.
void host_device_name(const MountEntry& mount, const char* directory, char* out, std::size_t size);

// Translates a DOS name into a host path: "X:\rest" starts at X's root,
// "X:rest" at X's current directory, "\rest" at the current drive's root,
// "/..." is a host path, anything else is relative to the current directory
// of the current drive. Returns the drive number the name lies on, or -1 when
// it names a drive without a medium (out is then empty). Never overflows out.
int dos_to_host(const char* dos_name, char* out, std::size_t size);
