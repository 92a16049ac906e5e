// The cache fill file that overflows the drive's caches before each measurement.
#pragma once
#include <cstdint>

// Size of the cache fill file in bytes (64-bit: a forced size may pass 2 GiB).
extern int64_t Cache_File_Size;
// Its fixed name, relative to the current directory of the drive under test.
extern const char Cache_File_Name[];
