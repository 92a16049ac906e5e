// Record check blocks: every 64-byte block of data written to the test file
// sums, with its file offset, to zero, so a record read back can be verified
// at any offset that is a multiple of 64.
#pragma once
#include <cstdint>

constexpr int CHECK_BLOCK_BYTES = 64;
constexpr int CHECK_BLOCK_WORDS = CHECK_BLOCK_BYTES / 4;
constexpr int RECORD_BUFFER_BYTES = 32768;
constexpr int BUFFER_CHECK_BLOCKS = RECORD_BUFFER_BYTES / CHECK_BLOCK_BYTES;

// Fills a 32 KB buffer with 8192 numbers from the generator, in order.
void build_predef(uint8_t* buffer);
// Stamps one block for the file offset: word 0 = -(words 1..15 + offset).
void insert_checksum(uint8_t* block, uint32_t offset);
// Stamps the 512 blocks of a 32 KB buffer, block i for base + 64 i.
void insert_check_block(uint32_t base, uint8_t* buffer);
// Blocks valid for offset P become valid for P + delta.
void update_checksum(uint32_t delta, uint8_t* buffer);
void restore_checksum(uint32_t delta, uint8_t* buffer);
// The same for the first blocks of the buffer only: a transfer that moves
// fewer bytes than the buffer holds needs only the blocks it writes shifted,
// and a shift there and back leaves every other block as it was.
void update_checksum_blocks(uint32_t delta, uint8_t* buffer, int blocks);
// 0 when every whole block of the data read at the offset passes; 1 at the
// first that fails, after reporting it in the Result window and the log.
int verify_record(const uint8_t* buffer, uint32_t offset, uint32_t size);
