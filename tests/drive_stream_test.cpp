// Drive streams on real host directories: direct I/O with read-modify-write
// of partial blocks, the fallback to ordinary I/O, and no symbolic links.
#include "tests/sim_fixture.h"

#include "cache/cache_fill.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "platform/host_drive.h"
#include "platform/drive_stream.h"
#include "platform/drives.h"
#include "platform/page_cache.h"
#include "windows/windows.h"

#include <fcntl.h>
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

TEST_F(RunTest, ScratchFilesNeverWriteThroughAnotherName)
{
    // A symbolic link and a hard link under the scratch file's name: the
    // name gets a new file of its own, the linked files keep their data.
    std::string target = path("precious.txt");
    {
        std::FILE* f = std::fopen(target.c_str(), "w");
        std::fputs("keep", f);
        std::fclose(f);
    }
    ASSERT_EQ(symlink(target.c_str(), path("Quorvane.tst").c_str()), 0);
    ASSERT_EQ(link(target.c_str(), path("Cachfill.qvx").c_str()), 0);
    for (const char* name : {"C:\\Quorvane.tst", "C:\\Cachfill.qvx"}) {
        DriveStream* s = drive_stream_open(name, StreamOpen::create);
        ASSERT_NE(s, nullptr) << name;
        ASSERT_TRUE(drive_stream_write(s, temp_write0, 4096));
        FileIdentity own = drive_stream_identity(s);
        drive_stream_close(s);
        EXPECT_TRUE(drive_stream_remove_own(name, own)) << name;
    }
    struct stat st;
    EXPECT_NE(lstat(path("Quorvane.tst").c_str(), &st), 0);
    EXPECT_NE(lstat(path("Cachfill.qvx").c_str(), &st), 0);
    EXPECT_EQ(read_text_file(target), "keep");
    // Reopening an existing file never follows a link either.
    ASSERT_EQ(symlink(target.c_str(), path("Quorvane.tst").c_str()), 0);
    EXPECT_EQ(drive_stream_open("C:\\Quorvane.tst", StreamOpen::existing), nullptr);
}

// Another run (or the user) may have put a file of its own under a scratch
// name since this run made its own: only this run's file is ever removed.
TEST_F(RunTest, OnlyThisRunsScratchFileIsRemoved)
{
    DriveStream* s = drive_stream_open("C:\\Quorvane.tst", StreamOpen::create);
    ASSERT_NE(s, nullptr);
    FileIdentity own = drive_stream_identity(s);
    // Replaced while this run still has it open, as another run would.
    ASSERT_EQ(unlink(path("Quorvane.tst").c_str()), 0);
    {
        std::FILE* f = std::fopen(path("Quorvane.tst").c_str(), "w");
        std::fputs("the other run's", f);
        std::fclose(f);
    }
    drive_stream_close(s);
    EXPECT_TRUE(drive_stream_remove_own("C:\\Quorvane.tst", own));
    EXPECT_EQ(read_text_file(path("Quorvane.tst")), "the other run's");
    // The run's own file goes; a missing one is no failure.
    s = drive_stream_open("C:\\Cachfill.qvx", StreamOpen::create);
    ASSERT_NE(s, nullptr);
    own = drive_stream_identity(s);
    drive_stream_close(s);
    EXPECT_TRUE(drive_stream_remove_own("C:\\Cachfill.qvx", own));
    struct stat st;
    EXPECT_NE(lstat(path("Cachfill.qvx").c_str(), &st), 0);
    EXPECT_TRUE(drive_stream_remove_own("C:\\Cachfill.qvx", own));
}

TEST_F(RunTest, FallbackToOrdinaryIoWhereDirectIoIsRefused)
{
    // ramfs refuses O_DIRECT; mounting one needs root.
    std::string mount_point = path("ram");
    ASSERT_EQ(mkdir(mount_point.c_str(), 0755), 0);
    if (geteuid() != 0 || mount("ramfs", mount_point.c_str(), "ramfs", 0, nullptr) != 0)
        GTEST_SKIP() << "cannot mount a ramfs here";
    int64_t unit = -1;
    EXPECT_STREQ(drive_io_mode((mount_point + "/fallback.bin").c_str(), &unit), "buffered I/O");
    EXPECT_EQ(unit, 1);
    exercise_stream(mount_point + "/fallback.bin", mount_point + "/fallback.bin");
    DriveStream* s = drive_stream_open((mount_point + "/fallback.bin").c_str(), StreamOpen::existing);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(drive_stream_mode(s), "buffered I/O");
    drive_stream_close(s);
    umount(mount_point.c_str());
}

// In the buffered fallback every cache flush writes the test file back and
// drops its pages, so that the next measurement reads the drive and not
// memory: a file of an ordinary filesystem put in the fallback shows it, its
// pages dirty after writes and clean after reads.
TEST_F(RunTest, BufferedFallbackLeavesNothingOfTheTestFileInThePageCache)
{
    constexpr int64_t FILE_BYTES = 8 * 32768;
    int fd = open(path("Quorvane.tst").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    fp0 = host_stream_over(fd, false);
    ASSERT_NE(fp0, nullptr);
    EXPECT_STREQ(drive_stream_mode(fp0), "buffered I/O");
    EXPECT_EQ(drive_stream_unit(fp0), 1);
    for (int64_t done = 0; done < FILE_BYTES; done += 32768) ASSERT_TRUE(drive_stream_write(fp0, temp_write0, 32768));
    const int64_t pages = FILE_BYTES / page_bytes();
    int64_t dirty = cached_pages(fd, 0, FILE_BYTES);
    if (dirty < 0) GTEST_SKIP() << "the page cache cannot be read here";
    EXPECT_EQ(dirty, pages);

    // The run's flush: the fill file, then the test file's pages dropped.
    draw_window(progress);
    set_active_window(&progress);
    Cache_File_Size = 2 * 32768;
    fill_cache();
    EXPECT_EQ(cached_pages(fd, 0, FILE_BYTES), 0);

    // Clean pages that reads brought in go the same way.
    ASSERT_EQ(drive_stream_seek(fp0, 0), 0);
    ASSERT_TRUE(drive_stream_read(fp0, temp_read0, 32768));
    EXPECT_GT(cached_pages(fd, 0, FILE_BYTES), 0);
    drive_stream_drop_cache(fp0);
    EXPECT_EQ(cached_pages(fd, 0, FILE_BYTES), 0);
    remove_cache_file();
}

namespace {
struct UnitCase {
    int64_t unit;
    bool write;
    int64_t offset;
    std::size_t length;
    std::vector<SimTransfer> transfers;  // what reaches the drive
};
}  // namespace

TEST_F(RunTest, TransfersReachTheDriveInWholeUnits)
{
    constexpr int64_t FILE_BYTES = 65536;
    const UnitCase cases[] = {
        {1, true, 1088, 64, {{1088, 64, true}}},
        {512, true, 1024, 512, {{1024, 512, true}}},
        {512, true, 1088, 64, {{1024, 512, false}, {1024, 512, true}}},
        {512, false, 1088, 64, {{1024, 512, false}}},
        {512, true, 1536, 8192, {{1536, 8192, true}}},
        {4096, true, 1024, 512, {{0, 4096, false}, {0, 4096, true}}},
        // Only the two part units are read; the whole ones between are not.
        {4096, true, 100, 32768, {{0, 4096, false}, {32768, 4096, false}, {0, 36864, true}}},
        // Past the end nothing is there to read; the file ends where the record does.
        {512, true, FILE_BYTES, 100, {{FILE_BYTES, 512, true}}},
    };
    for (const UnitCase& c : cases) {
        SimDriveModel m;
        m.direct_io_unit = c.unit;
        use_drive(m);
        DriveStream* s = drive_stream_open("D:\\unit.bin", StreamOpen::create);
        ASSERT_NE(s, nullptr);
        std::vector<uint8_t> expected = pattern(FILE_BYTES, 3);
        std::memcpy(temp_write0, expected.data(), 32768);
        ASSERT_TRUE(drive_stream_write(s, temp_write0, 32768));
        std::memcpy(temp_write0, expected.data() + 32768, 32768);
        ASSERT_TRUE(drive_stream_write(s, temp_write0, 32768));
        sim_drive_forget_transfers();

        std::vector<uint8_t> record = pattern(c.length, 77);
        ASSERT_EQ(drive_stream_seek(s, c.offset), 0);
        if (c.write) {
            std::memcpy(temp_write0, record.data(), c.length);
            ASSERT_TRUE(drive_stream_write(s, temp_write0, c.length)) << c.unit << " " << c.offset;
            if (expected.size() < c.offset + c.length) expected.resize(c.offset + c.length);
            std::memcpy(expected.data() + c.offset, record.data(), c.length);
        } else {
            ASSERT_TRUE(drive_stream_read(s, temp_read0, c.length)) << c.unit << " " << c.offset;
            EXPECT_EQ(std::memcmp(temp_read0, expected.data() + c.offset, c.length), 0);
        }
        EXPECT_EQ(drive_stream_tell(s), c.offset + static_cast<int64_t>(c.length));
        std::vector<SimTransfer> got = sim_drive_recent_transfers();
        ASSERT_EQ(got.size(), c.transfers.size()) << c.unit << " " << c.offset;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].offset, c.transfers[i].offset) << c.unit << " " << c.offset << " #" << i;
            EXPECT_EQ(got[i].length, c.transfers[i].length) << c.unit << " " << c.offset << " #" << i;
            EXPECT_EQ(got[i].write, c.transfers[i].write) << c.unit << " " << c.offset << " #" << i;
        }
        drive_stream_close(s);
        char host[HOST_PATH_CHARS];
        dos_to_host("D:\\unit.bin", host, sizeof host);
        const std::vector<uint8_t>* on_drive = sim_drive_file(host);
        ASSERT_NE(on_drive, nullptr);
        EXPECT_EQ(*on_drive, expected) << c.unit << " " << c.offset;
    }
}

TEST_F(RunTest, HostFilesGetTheUnitTheirFilesystemTakes)
{
    // Whatever the filesystem, the unit divides 4096 and the probe agrees
    // with the stream that a file made there gets. The probe leaves nothing
    // behind: no file of its own, nor the scratch file it was made in.
    int64_t probed = 0;
    const char* mode = drive_io_mode("C:\\unit.bin", &probed);
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + start_dir + "')\"").c_str()), 0);
    DriveStream* s = drive_stream_open("C:\\unit.bin", StreamOpen::create);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(mode, drive_stream_mode(s));
    EXPECT_EQ(probed, drive_stream_unit(s));
    EXPECT_GE(probed, 1);
    EXPECT_EQ(4096 % probed, 0) << probed;
    drive_stream_close(s);
    struct stat st;
    EXPECT_EQ(stat(path("unit.bin").c_str(), &st), 0);
}

// The unit probe on a page of known behaviour: which direct reads and writes
// it accepts, which of them go through the page cache, and whether the page
// stays cached whatever is done.
TEST(DirectIoUnit, ProbeTakesTheSmallestThatReachesTheDevice)
{
    struct Case {
        const char* what;
        int64_t smallest_accepted;  // smaller transfers are refused
        int64_t reads_cached_below;  // direct reads smaller than this go through the page cache
        int64_t writes_cached_below;
        bool always_cached;  // a filesystem in memory
        bool page_written;
        int64_t unit;
    };
    const Case cases[] = {
        {"a disk taking 512", 512, 0, 0, false, true, 512},
        {"a 4K-sector disk", 4096, 0, 0, false, true, 4096},
        {"1024 and up accepted", 1024, 0, 0, false, true, 1024},
        {"btrfs: small reads through memory", 512, 4096, 0, false, true, 4096},
        {"reads below 2048 through memory", 512, 2048, 0, false, true, 2048},
        {"writes below 2048 through memory", 512, 0, 2048, false, true, 2048},
        {"tmpfs: cached whatever is done", 512, 0, 0, true, true, 0},
        {"the page cannot be written", 512, 0, 0, false, false, 0},
        {"nothing accepted", 8192, 0, 0, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool in_cache = false;
        UnitProbe probe;
        probe.write_page = [&] {
            in_cache = true;
            return c.page_written;
        };
        probe.drop = [&] { in_cache = c.always_cached; };
        probe.cached = [&] { return in_cache; };
        probe.read = [&](int64_t n) {
            if (n < c.smallest_accepted) return false;
            if (n < c.reads_cached_below) in_cache = true;
            return true;
        };
        // A direct write that reaches the device drops the page's cached
        // copy, as the kernel does: only the check right after the read
        // sees a read taken through memory.
        probe.write = [&](int64_t n) {
            if (n < c.smallest_accepted) return false;
            in_cache = n < c.writes_cached_below || c.always_cached;
            return true;
        };
        EXPECT_EQ(smallest_direct_unit(probe), c.unit);
    }
}

// Where the filesystem states no alignment and no probe can tell, the unit is
// never below its block size or the device's sector, so that no record is
// served from memory.
TEST(DirectIoUnit, StatedElseBlockSizeAndSector)
{
    struct Case { DirectIoFacts facts; int64_t unit; };
    const Case cases[] = {
        {{512, 512, 4096, 512}, 512},     // stated (ext4, xfs): as stated
        {{4096, 512, 4096, 4096}, 4096},  // stated on a 4K-sector device
        {{0, 0, 4096, 512}, 4096},        // btrfs: no statement, 4096-byte blocks
        {{0, 0, 1024, 4096}, 4096},       // no statement, the sector above the block size
        {{0, 0, 4096, 0}, 4096},          // FUSE, tmpfs: no block device
        {{0, 0, 0, 0}, 4096},             // nothing known
        {{0, 0, 3000, 0}, 4096},          // not a power of two
        {{0, 0, 4 << 20, 0}, 4096},       // beyond any sensible unit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(direct_io_unit_for(c.facts), c.unit)
            << c.facts.stated_offset_align << " " << c.facts.block_size << " " << c.facts.device_sector;
    }
}
