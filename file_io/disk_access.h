// The record buffers every transfer uses: writes come from temp_write0,
// reads land in temp_read0. Both are aligned for direct I/O.
#pragma once
#include <cstdint>

#include "bench/check_blocks.h"

constexpr int DIRECT_IO_ALIGNMENT = 4096;

alignas(DIRECT_IO_ALIGNMENT) extern uint8_t temp_write0[RECORD_BUFFER_BYTES];
alignas(DIRECT_IO_ALIGNMENT) extern uint8_t temp_read0[RECORD_BUFFER_BYTES];
