// Check-block stamping, shifting and verification. Words are little-endian.
#include "file_io/check_blocks.h"
#include "data/window_records.h"
#include "message/output.h"
#include "random/random.h"

#include <cstring>

namespace {
// Gives each 64-byte block a first word that makes its sixteen words and its file offset add up to
// zero in wrapping 32-bit arithmetic. A buffer is filled, stamped for a base offset, then shifted
// cheaply from offset to offset by changing only those first words; verification adds everything
// up again.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "check words are stored little-endian");

uint32_t load_word(const uint8_t* p)
{
    uint32_t w;
    // Copying bytes avoids any alignment or aliasing demand on the buffer.
    std::memcpy(&w, p, sizeof w);
    return w;
}

void store_word(uint8_t* p, uint32_t w) { std::memcpy(p, &w, sizeof w); }

uint32_t block_sum(const uint8_t* block)
{
    uint32_t sum = 0;
    for (int i = 0; i < CHECK_BLOCK_WORDS; ++i) sum += load_word(block + 4 * i);
    return sum;
}
}  // namespace

void build_predef(uint8_t* buffer)
{
    for (int i = 0; i < RECORD_BUFFER_BYTES / 4; ++i) store_word(buffer + 4 * i, long_random());
}

void insert_checksum(uint8_t* block, uint32_t offset)
{
    uint32_t sum = offset;
    // Starts at 1 because word 0 is about to be replaced. With words adding to 100 and offset 64,
    // word 0 becomes -164.
    for (int i = 1; i < CHECK_BLOCK_WORDS; ++i) sum += load_word(block + 4 * i);
    store_word(block, 0u - sum);
}

void insert_check_block(uint32_t base, uint8_t* buffer)
{
    for (int i = 0; i < BUFFER_CHECK_BLOCKS; ++i)
        insert_checksum(buffer + i * CHECK_BLOCK_BYTES, base + static_cast<uint32_t>(i * CHECK_BLOCK_BYTES));
}

void update_checksum_blocks(uint32_t delta, uint8_t* buffer, int blocks)
{
    for (int i = 0; i < blocks; ++i) {
        uint8_t* block = buffer + i * CHECK_BLOCK_BYTES;
        // The offset grows by delta, so word 0 must shrink by it to keep the total zero.
        store_word(block, load_word(block) - delta);
    }
}

void update_checksum(uint32_t delta, uint8_t* buffer) { update_checksum_blocks(delta, buffer, BUFFER_CHECK_BLOCKS); }

// Shifting by the wrapped negative undoes update_checksum exactly.
void restore_checksum(uint32_t delta, uint8_t* buffer) { update_checksum(0u - delta, buffer); }

int verify_record(const uint8_t* buffer, uint32_t offset, uint32_t size)
{
    // A tail shorter than 64 bytes is not checked: 100 bytes give one block.
    uint32_t blocks = size / CHECK_BLOCK_BYTES;
    uint32_t position = offset;
    for (uint32_t b = 0; b < blocks; ++b) {
        // Including the position makes intact data from a wrong offset fail too.
        uint32_t sum = block_sum(buffer + b * CHECK_BLOCK_BYTES) + position;
        if (sum != 0) {
            set_active_window(&result);
            // Printed as the signed 32-bit numbers they are.
            long signed_sum = static_cast<int32_t>(sum);
            print_in_window("Sum = %ld\n", signed_sum);
            print_to_log("Verify!  RecordBuf = %p  Offset = %ld   BufferSize = %ld Sum = %ld\n",
                         static_cast<const void*>(buffer), static_cast<long>(static_cast<int32_t>(position)),
                         static_cast<long>(static_cast<int32_t>(size)), signed_sum);
            return 1;
        }
        position += CHECK_BLOCK_BYTES;
    }
    return 0;
}
