// Read-cache size detection: 64 KB reads from the end of the freshly written
// test file towards its start, watching for the collapse of the read rate.
#pragma once
#include <cstdint>

// The estimated read-cache size in bytes, 0 when none was detected, -1 when
// the user broke the probe (Escape_Test set).
int64_t check_read_cache();
// The rate of the blocks the last probe read before the rate collapsed, in
// bytes a second (0 before a probe or when it read none).
extern double Read_Cache_Bytes_Per_Second;
