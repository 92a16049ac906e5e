// Drive letters on Linux, DOS names, volume selection and free space.
#include "tests/sim_fixture.h"

#include "bench/run.h"
#include "data/window_records.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "platform/drives.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// Checks how mount tables become drive letters, how DOS names turn into host paths, and how
// get_volume_info picks a volume. The letters, each drive's current directory and Volume_Info are
// shared state, so a test sets up the table first, then fills Volume_Info or queues keys, and
// after that calls get_volume_info and reads the results. Several tables are made-up text over
// real directories, because a mount point that cannot be entered gets no letter. Where the result
// and progress windows matter they are drawn beforehand, since the messages are checked through
// screen_dump.
TEST(MountTable, LettersFromC)
{
    const char* sample =
        "/dev/sdb2 /usr ext4 rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "sysfs /sys sysfs rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
        "/dev/sdc1 /mnt/no\\040such\\040place ext4 rw 0 0\n"
        "/dev/sdd1 /tmp xfs rw 0 0\n";
    MountEntry entries[8];
    // Eight lines give four entries: proc, sysfs and cgroup2 are dropped, and the second mount on
    // /tmp replaces the first in its slot, so /tmp stays ahead of the later /mnt entry. The octal
    // escape \040 is decoded to a space.
    ASSERT_EQ(parse_mount_table(sample, entries, 8), 4);
    EXPECT_STREQ(entries[0].mount_point, "/usr");
    EXPECT_STREQ(entries[2].mount_point, "/tmp");
    EXPECT_STREQ(entries[2].fs_type, "xfs");  // mounted twice: the last mount counts
    EXPECT_STREQ(entries[3].mount_point, "/mnt/no such place");

    // The root takes C although it stands second in the table; the others keep table order after
    // it.
    drives_load_from(sample, "/tmp");
    EXPECT_FALSE(drive_present(0));
    EXPECT_FALSE(drive_present(1));
    EXPECT_STREQ(drive_mount(2)->mount_point, "/");     // C: the root filesystem
    EXPECT_STREQ(drive_mount(3)->mount_point, "/usr");  // D, E follow the table
    EXPECT_STREQ(drive_mount(4)->mount_point, "/tmp");
    EXPECT_FALSE(drive_present(5));                     // cannot be entered
    EXPECT_EQ(drive_current(), 4);                      // the start directory's drive
    drives_clear();
}

// Far more filesystems than letters: a directory on the fortieth mount (a
// real tmpfs, /dev/shm) is attributed to that mount by its device, for -D and
// for the start directory alike, with that mount's type, device and free space.
TEST_F(SimTest, FortiethMountKeepsItsOwnFilesystem)
{
    // Attribution goes by device number, so the test means something only where /dev/shm and /tmp
    // lie on different devices.
    struct stat shm, tmp;
    if (stat("/dev/shm", &shm) != 0 || stat("/tmp", &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "no /dev/shm filesystem apart from /tmp";
    char base[] = "/tmp/qv-mounts-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    std::string table = "/dev/root / ext4 rw 0 0\n";
    // With the root ahead of them, these 38 lines (k from 2 to 39) put /dev/shm in fortieth place.
    // C to Z are just 24 letters, so they are used up long before its line.
    for (int k = 2; k < 40; ++k) {
        std::string mp = std::string(base) + "/m" + std::to_string(k);
        ASSERT_EQ(mkdir(mp.c_str(), 0755), 0);
        table += "/dev/fake" + std::to_string(k) + " " + mp + " ext4 rw 0 0\n";
    }
    table += "shm40 /dev/shm tmpfs rw 0 0\n";
    char on_shm[] = "/dev/shm/qv-dir-XXXXXX";
    ASSERT_NE(mkdtemp(on_shm), nullptr);

    drives_load_from(table.c_str(), base);
    int start = drive_current();
    ASSERT_GE(start, 2);
    EXPECT_STREQ(drive_mount(start)->fs_type, "ext4");
    draw_window(progress);
    draw_window(result);
    // A directory in volume_id selects the filesystem it lies on, and Volume_ID_Passed makes
    // get_volume_info take it instead of asking.
    std::snprintf(Volume_Info.volume_id, sizeof Volume_Info.volume_id, "%s", on_shm);
    Volume_ID_Passed = 1;
    Volume_Info.file_size = 1;
    get_volume_info();
    // All letters were taken, so this mount can get one only at the cost of another mount, which
    // must not be the start directory's.
    int n = Volume_Info.volume_number;
    ASSERT_TRUE(drive_present(n));
    EXPECT_STREQ(drive_mount(n)->fs_type, "tmpfs");
    EXPECT_STREQ(drive_mount(n)->device, "shm40");
    EXPECT_STREQ(drive_host_directory(n), on_shm);
    EXPECT_TRUE(drive_present(start)) << "the start directory's drive gave up its letter";
    struct statvfs vfs;
    ASSERT_EQ(statvfs(on_shm, &vfs), 0);
    double expected_kb = static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize) / 1024.0;
    // Other processes may use the filesystem between the two measurements, hence the slack of one
    // percent plus 1024 KB.
    EXPECT_NEAR(static_cast<double>(Volume_Info.free_kilobytes), expected_kb, expected_kb * 0.01 + 1024.0);

    // The start directory on the fortieth mount makes that mount current.
    drives_load_from(table.c_str(), on_shm);
    ASSERT_TRUE(drive_present(drive_current()));
    EXPECT_STREQ(drive_mount(drive_current())->device, "shm40");
    EXPECT_STREQ(drive_host_directory(drive_current()), on_shm);
    drives_clear();
    // get_volume_info enters the directory it selects, so step out before removing it; otherwise
    // later tests could start in a deleted working directory.
    ASSERT_EQ(chdir("/"), 0);
    rmdir(on_shm);
    EXPECT_EQ(std::system((std::string("rm -rf '") + base + "'").c_str()), 0);
}

TEST_F(RunTest, DosNamesBecomeHostPaths)
{
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    ASSERT_GE(drive_for_host_directory(path("sub").c_str()), 0);  // C's current directory is sub
    ASSERT_EQ(drive_select(2), 2);
    struct Case { std::string dos; std::string host; int drive; };
    // A backslash after the colon starts at the drive's root, while C:x and plain x start at C's
    // current directory, sub. A result of -1 means no drive: the host text is then empty for a DOS
    // name, but a host path still comes through unchanged.
    const Case cases[] = {
        {"C:\\x", path("x"), 2},
        {"C:\\a\\b.txt", path("a/b.txt"), 2},
        {"C:x", path("sub/x"), 2},
        {"c:x", path("sub/x"), 2},
        {"\\x", path("x"), 2},
        {"x", path("sub/x"), 2},
        {"dir/x", path("sub/dir/x"), 2},
        {"/tmp/x", "/tmp/x", -1},  // a host path on no drive of this table
        {path("h"), path("h"), 2},
        {"D:", "", -1},
        {"A:\\x", "", -1},
    };
    for (const Case& c : cases) {
        char host[HOST_PATH_CHARS];
        EXPECT_EQ(dos_to_host(c.dos.c_str(), host, sizeof host), c.drive) << c.dos;
        EXPECT_EQ(std::string(host), c.host) << c.dos;
    }
    char below[80];
    drive_current_directory(below, sizeof below);
    EXPECT_STREQ(below, "sub");
    char tiny[6];
    // A path too long for the buffer is cut to fit: six bytes hold five characters and the
    // terminating zero.
    dos_to_host("C:\\abcdefgh", tiny, sizeof tiny);
    EXPECT_EQ(std::string(tiny).size(), 5u);
}

TEST_F(RunTest, DrivePromptAnswers)
{
    use_drive(SimDriveModel{});  // D:
    draw_window(progress);
    draw_window(result);
    struct Case { const char* answer; const char* chosen; bool fallback; };
    // A blank answer keeps the current volume silently. An answer that names no present drive also
    // ends on C, but with the fallback message.
    const Case cases[] = {{"d", "D", false},  {"D:", "D", false}, {"  d:\\DATA", "D", false}, {"", "C", false},
                          {"   ", "C", false}, {":", "C", true},   {"1", "C", true},          {"q", "C", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // An earlier answer may have left D current and Volume_Info filled, so each case starts
        // again from C and an empty configuration.
        set_current_volume(2);
        Volume_Info = TestConfig{};
        // The keys must be queued before get_volume_info runs, because it reads the answer during
        // the call.
        sim_type_text(c.answer);
        sim_type_key('\r');
        set_active_window(&result);
        // Wipes the previous case's output, so that an old fallback message cannot satisfy this
        // case.
        clear_window();
        get_volume_info();
        EXPECT_STREQ(Volume_Info.volume_id, c.chosen);
        EXPECT_EQ(current_volume_number(), c.chosen[0] - 'A');
        bool fell_back = screen_dump().find("Could not access specified volume. Using C instead") != std::string::npos;
        EXPECT_EQ(fell_back, c.fallback);
    }
}

TEST_F(RunTest, SelectionFillsTheConfiguration)
{
    SimDriveModel model;
    // The odd 5 KB shows the rounding: 314572805 KB is reported exactly, while the megabytes round
    // down to 307200.
    model.free_bytes = 300ull * 1024 * 1024 * 1024 + 5 * 1024;  // 300 GiB and 5 KB
    use_drive(model);
    draw_window(progress);
    draw_window(result);
    std::snprintf(Volume_Info.volume_id, sizeof Volume_Info.volume_id, " d");
    Volume_ID_Passed = 1;
    get_volume_info();
    EXPECT_STREQ(Volume_Info.volume_id, "D");
    EXPECT_EQ(Volume_Info.volume_number, 3);
    EXPECT_EQ(Volume_Info.free_kilobytes, 300ull * 1024 * 1024 + 5);
    EXPECT_EQ(Volume_Info.free_megabytes, 300 * 1024);
    // Half the free space would be 153600 MB, so the default stops at its upper limit of 128.
    EXPECT_EQ(Volume_Info.file_size, 128);
    EXPECT_STREQ(Volume_Info.test_file_name, "D:\\Quorvane.tst");
    // The original names must hold the place the run started from, C and its root, not the newly
    // selected D.
    EXPECT_STREQ(original_volume_name, "C");
    EXPECT_STREQ(original_directory, "\\");
    EXPECT_STREQ(original_path, "C:\\");
    EXPECT_NE(screen_dump().find("Free space on volume D : 314572805 kilobytes (307200 MB)"), std::string::npos);
    EXPECT_NE(screen_dump().find("Testing volume D"), std::string::npos);
    // A named drive is neither listed nor asked for.
    EXPECT_EQ(screen_dump().find("Available Volumes"), std::string::npos);
    EXPECT_EQ(active_window, &progress);
}

TEST_F(RunTest, HostDirectoryAsDrive)
{
    ASSERT_EQ(mkdir(path("bench").c_str(), 0755), 0);
    draw_window(progress);
    draw_window(result);
    std::snprintf(Volume_Info.volume_id, sizeof Volume_Info.volume_id, "%s", path("bench").c_str());
    Volume_ID_Passed = 1;
    Volume_Info.file_size = 4;
    get_volume_info();
    // The directory is reduced to its drive letter; the rest of the path survives as C's current
    // directory and in the test file name.
    EXPECT_STREQ(Volume_Info.volume_id, "C");
    EXPECT_STREQ(Volume_Info.test_file_name, "C:\\bench\\Quorvane.tst");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), path("bench"));
    EXPECT_EQ(Volume_Info.file_size, 4);  // a given size stays
}

TEST_F(RunTest, DeepDirectoryKeepsTheTestFileInIt)
{
    // Seventy characters are enough: C:\, the directory, a backslash and the 12-character file
    // name make 86, over the limit of 79.
    std::string deep = path(std::string(70, 'd'));
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    ASSERT_EQ(drive_for_host_directory(deep.c_str()), 2);
    draw_window(progress);
    draw_window(result);
    std::snprintf(Volume_Info.volume_id, sizeof Volume_Info.volume_id, "C");
    Volume_ID_Passed = 1;
    get_volume_info();
    // The full path does not fit 79 characters: the drive-relative name does.
    EXPECT_STREQ(Volume_Info.test_file_name, "C:Quorvane.tst");
    char host[HOST_PATH_CHARS];
    // The short name depends on C's current directory, so it must still resolve to the file inside
    // the deep one.
    dos_to_host(Volume_Info.test_file_name, host, sizeof host);
    EXPECT_EQ(std::string(host), deep + "/Quorvane.tst");
}

TEST_F(RunTest, ListWrapsAfterEighteenDrives)
{
    // Adding the same directory again still takes a new letter each time: with C already there, 20
    // more reach W.
    for (int i = 0; i < 20; ++i) drives_add_host(start_dir.c_str(), "testfs", "testdev");
    draw_window(result);
    list_volumes();
    std::string s = screen_dump();
    EXPECT_NE(s.find("Available Volumes :"), std::string::npos);
    EXPECT_NE(s.find("C   D   E   F   G   H   I   J   K   L   M   N   O   P   Q   R   S   T"),
              std::string::npos);
    // Byte B3 is the vertical line of code page 437, here the window's border, so U is shown to
    // begin a new row.
    EXPECT_NE(s.find("\xB3U   V   W         "), std::string::npos);
    EXPECT_NE(s.find("Current volume is C"), std::string::npos);
}

TEST(DefaultFileSize, HalfTheFreeSpaceWithinLimits)
{
    struct Case { int64_t free_mb; int16_t size; };
    // Halves round down (257 gives 128) but never below 1. The last case halves to 2500000, too
    // large for int16_t, so the limit has to apply before the value is narrowed.
    const Case cases[] = {{0, 1}, {3, 1}, {4, 2}, {100, 50}, {256, 128}, {257, 128}, {5000000, 128}};
    for (const Case& c : cases) EXPECT_EQ(default_file_size(c.free_mb), c.size) << c.free_mb;
}

TEST(VolumeNumber, FromText)
{
    EXPECT_EQ(convert_to_volume_number("  d:"), 3);
    EXPECT_EQ(convert_to_volume_number("C"), 2);
    // The conversion does not check its range: a colon gives 58 - 65 = -7, so callers must test
    // that the drive exists.
    EXPECT_EQ(convert_to_volume_number(":"), ':' - 'A');
}

TEST(DriveTable, ListsEveryLetterAndSaysHowManyFilesystemsHaveNone)
{
    char base[] = "/tmp/qv-letters-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    std::string table = "/dev/root / ext4 rw 0 0\n";
    // C for the root and D to Z for 23 of these: 7 have no letter.
    for (int k = 0; k < 30; ++k) {
        std::string mp = std::string(base) + "/m" + std::to_string(k);
        ASSERT_EQ(mkdir(mp.c_str(), 0755), 0);
        table += "dev" + std::to_string(k) + " " + mp + " xfs rw 0 0\n";
    }
    drives_load_from(table.c_str(), base);
    EXPECT_EQ(drives_without_letter(), 7);
    char* text = nullptr;
    std::size_t length = 0;
    // The stream allocates the buffer; text and length are valid once it is flushed or closed, so
    // the listing is copied after fclose and the buffer then freed.
    std::FILE* out = open_memstream(&text, &length);
    print_drive_table(out);
    std::fclose(out);
    std::string listed(text, length);
    std::free(text);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // listing begins with the heading and C.
    EXPECT_EQ(listed.rfind("Drive  Free space   Filesystem  Mount point\nC:     ", 0), 0u) << listed;
    EXPECT_NE(listed.find("xfs         " + std::string(base) + "/m0\nE:"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Z:"), std::string::npos);
    EXPECT_NE(listed.find("7 more filesystems have no letter: name one by a directory, -D/its/mount/point.\n"),
              std::string::npos)
        << listed;
    EXPECT_NE(listed.find("The current drive is C:, its directory " + std::string(base) + ".\n"), std::string::npos)
        << listed;
    // rmdir takes only empty directories, so the mount points go before their parent.
    for (int k = 0; k < 30; ++k) rmdir((std::string(base) + "/m" + std::to_string(k)).c_str());
    rmdir(base);
}
