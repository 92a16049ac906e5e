// Drive streams on real host directories: direct I/O with read-modify-write
// of partial blocks, the fallback to ordinary I/O, and no symbolic links.
#include "tests/sim_fixture.h"

#include "file_io/disk_access.h"
#include "platform/drive_stream.h"
#include "platform/drives.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
std::vector<uint8_t> pattern(std::size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// Writes, overwrites and extends a file through the stream and checks every
// byte and the file's length against what was written.
void exercise_stream(const std::string& dos_name, const std::string& host_name)
{
    DriveStream* s = drive_stream_open(dos_name.c_str(), StreamOpen::create);
    ASSERT_NE(s, nullptr);
    std::vector<uint8_t> expected(32768);
    std::memcpy(temp_write0, pattern(32768, 1).data(), 32768);
    ASSERT_TRUE(drive_stream_write(s, temp_write0, 32768));
    std::memcpy(expected.data(), temp_write0, 32768);
    EXPECT_EQ(drive_stream_tell(s), 32768);

    // A record inside the file, not on block boundaries.
    std::vector<uint8_t> middle = pattern(1000, 99);
    ASSERT_EQ(drive_stream_seek(s, 100), 0);
    std::memcpy(temp_write0, middle.data(), middle.size());
    ASSERT_TRUE(drive_stream_write(s, temp_write0, middle.size()));
    std::memcpy(expected.data() + 100, middle.data(), middle.size());

    // A record past the end: the file grows to its end exactly.
    std::vector<uint8_t> tail = pattern(100, 200);
    ASSERT_EQ(drive_stream_seek(s, 40000), 0);
    std::memcpy(temp_write0, tail.data(), tail.size());
    ASSERT_TRUE(drive_stream_write(s, temp_write0, tail.size()));
    expected.resize(40100, 0);
    std::memcpy(expected.data() + 40000, tail.data(), tail.size());

    // Reads: a partial block, and one that would pass the end.
    ASSERT_EQ(drive_stream_seek(s, 40095), 0);
    EXPECT_FALSE(drive_stream_read(s, temp_read0, 10));
    ASSERT_EQ(drive_stream_seek(s, 90), 0);
    ASSERT_TRUE(drive_stream_read(s, temp_read0, 1020));
    EXPECT_EQ(std::memcmp(temp_read0, expected.data() + 90, 1020), 0);
    EXPECT_EQ(drive_stream_tell(s), 1110);
    drive_stream_drop_cache(s);
    drive_stream_close(s);

    std::string on_disk = read_text_file(host_name);
    ASSERT_EQ(on_disk.size(), expected.size());
    EXPECT_EQ(std::memcmp(on_disk.data(), expected.data(), expected.size()), 0);
}
}  // namespace

TEST_F(RunTest, DirectStreamsMovePartialBlocksExactly)
{
    exercise_stream("C:\\direct.bin", path("direct.bin"));
    DriveStream* s = drive_stream_open("C:\\direct.bin", StreamOpen::existing);
    ASSERT_NE(s, nullptr);
    std::string mode = drive_stream_mode(s);
    EXPECT_TRUE(mode == "direct I/O" || mode == "buffered I/O") << mode;
    drive_stream_close(s);
    EXPECT_EQ(drive_stream_open("C:\\missing.bin", StreamOpen::existing), nullptr);
}

TEST_F(RunTest, ScratchFilesAreNeverOpenedThroughALink)
{
    std::string target = path("precious.txt");
    {
        std::FILE* f = std::fopen(target.c_str(), "w");
        std::fputs("keep", f);
        std::fclose(f);
    }
    ASSERT_EQ(symlink(target.c_str(), path("Quorvane.tst").c_str()), 0);
    EXPECT_EQ(drive_stream_open("C:\\Quorvane.tst", StreamOpen::create), nullptr);
    drive_stream_remove("C:\\Quorvane.tst");
    struct stat st;
    EXPECT_NE(lstat(path("Quorvane.tst").c_str(), &st), 0);  // the link is gone
    EXPECT_EQ(read_text_file(target), "keep");               // its target is not
}

TEST_F(RunTest, FallbackToOrdinaryIoWhereDirectIoIsRefused)
{
    // ramfs refuses O_DIRECT; mounting one needs root.
    std::string mount_point = path("ram");
    ASSERT_EQ(mkdir(mount_point.c_str(), 0755), 0);
    if (geteuid() != 0 || mount("ramfs", mount_point.c_str(), "ramfs", 0, nullptr) != 0)
        GTEST_SKIP() << "cannot mount a ramfs here";
    EXPECT_STREQ(drive_io_mode_for_directory(mount_point.c_str()), "buffered I/O");
    exercise_stream(mount_point + "/fallback.bin", mount_point + "/fallback.bin");
    DriveStream* s = drive_stream_open((mount_point + "/fallback.bin").c_str(), StreamOpen::existing);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(drive_stream_mode(s), "buffered I/O");
    drive_stream_close(s);
    umount(mount_point.c_str());
}
