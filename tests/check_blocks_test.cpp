// Check-block protocol: stamping, shifting, verification, empty texts.
#include "tests/sim_fixture.h"

#include "file_io/check_blocks.h"
#include "common/text.h"
#include "data/window_records.h"
#include "random/random.h"
#include "windows/windows.h"

#include <cstring>
#include <vector>

namespace {
// Tests the check-block routines on a record buffer built afresh for each test and stamped for
// file offset 0. Tests move the stamp with update_checksum, take it back with restore_checksum or
// flip a bit, then read verify_record's answer, 0 for good and 1 for bad. The last test needs no
// buffer and covers empty_string.
class CheckBlockTest : public SimTest {
protected:
    std::vector<uint8_t> buffer = std::vector<uint8_t>(RECORD_BUFFER_BYTES);
    void SetUp() override
    {
        SimTest::SetUp();
        build_predef(buffer.data());
        insert_check_block(0, buffer.data());
    }
};
}  // namespace

TEST_F(CheckBlockTest, BufferHoldsTheFirstGeneratorValuesLittleEndian)
{
    // Word 1 of block 0 is the second generator value (word 0 is the check word).
    EXPECT_EQ(buffer[4] | buffer[5] << 8 | buffer[6] << 16 | static_cast<uint32_t>(buffer[7]) << 24, 2992552869u);
    // Word 2 starts at byte 8; its low byte alone, 104, is compared.
    EXPECT_EQ(buffer[8], 248481640u & 0xFF);
}

TEST_F(CheckBlockTest, StampedBufferVerifiesAtOffsetZeroOnly)
{
    EXPECT_EQ(verify_record(buffer.data(), 0, RECORD_BUFFER_BYTES), 0);
    EXPECT_EQ(verify_record(buffer.data(), 64, RECORD_BUFFER_BYTES), 1);
}

TEST_F(CheckBlockTest, ShiftMakesTheBufferValidAtTheNewOffset)
{
    update_checksum(8192 * 5, buffer.data());
    EXPECT_EQ(verify_record(buffer.data(), 8192 * 5, RECORD_BUFFER_BYTES), 0);
    // A piece taken from the middle verifies at its own file offset.
    EXPECT_EQ(verify_record(buffer.data() + 640, 8192 * 5 + 640, 512), 0);
}

TEST_F(CheckBlockTest, ShiftAndRestoreAreExactInverses)
{
    std::vector<uint8_t> before = buffer;
    update_checksum(0xFFFFFFC0u, buffer.data());  // wraps modulo 2^32
    update_checksum(12345 * 64, buffer.data());
    // The shifts are undone last one first, and the comparison covers check words as well as data.
    restore_checksum(12345 * 64, buffer.data());
    restore_checksum(0xFFFFFFC0u, buffer.data());
    EXPECT_EQ(buffer, before);
}

TEST_F(CheckBlockTest, UnalignedOffsetFails)
{
    update_checksum(4096, buffer.data());
    // 4128 is no multiple of 64, so the block fails although it is stamped for 4096.
    EXPECT_EQ(verify_record(buffer.data(), 4096 + 32, 64), 1);
}

TEST_F(CheckBlockTest, OnlyWholeBlocksAreVerified)
{
    buffer[70] ^= 0x01;  // inside the second block
    // 100 bytes hold one whole block, so damaged byte 70 goes unseen; 128 reach it; 63 hold none
    // and pass.
    EXPECT_EQ(verify_record(buffer.data(), 0, 100), 0);
    EXPECT_EQ(verify_record(buffer.data(), 0, 128), 1);
    EXPECT_EQ(verify_record(buffer.data(), 0, 63), 0);
}

TEST_F(CheckBlockTest, FailureIsReportedInTheResultWindow)
{
    // Another window is active first, so finding result active afterwards shows the switch.
    set_active_window(&progress);
    buffer[0] ^= 0x01;
    EXPECT_EQ(verify_record(buffer.data(), 0, 64), 1);
    EXPECT_EQ(active_window, &result);
    EXPECT_EQ(screen_text(result.top + 1, result.left + 1, 6), "Sum = ");
}

TEST(EmptyString, BlanksOnly)
{
    struct Case { const char* text; int expected; };
    // A tab is not a blank here, while the empty text counts as blank.
    const Case cases[] = {{"", 1}, {"   ", 1}, {" a", 0}, {"\tx", 0}, {"\t", 0}, {"x  ", 0}};
    for (const Case& c : cases) EXPECT_EQ(empty_string(c.text), c.expected) << '"' << c.text << '"';
}
