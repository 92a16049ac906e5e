// Test file creation.
#include "file_io/test_file.h"
#include "common/units.h"
#include "basicui/basicui.h"
#include "common/byte_text.h"
#include "state/run_state.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "message/dialogs.h"
#include "message/output.h"
#include "n_timer/n_timer.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "windows/percent.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

// Makes the test file, fills it and removes it at the end. create_file opens it with open_file,
// writes it through stuff_segment in steps sized by this table, and times each step before handing
// it to the watcher. open_file also records that the file was made and which file it is;
// remove_test_file relies on both to delete that file and no other. Volume_Info must hold the
// name, size and free space before creation starts. The write buffer is shared, and its check
// blocks advance as it is written out.
const int16_t chunk_table[CHUNK_STEPS] = {16, 16, 32, 64, 128, 256, 512, 1024};

namespace {
constexpr int CREATION_BAR = 0;
constexpr int BAR_AND_DIGITS = 43;
// Steps beyond this number are reported to the watcher as step 10, while the written total keeps
// growing.
constexpr int MAX_REPORTED_STEP = 10;
bool test_file_made = false;  // only a test file this run made is ever removed
FileIdentity test_file_identity;
// Keeps the message about a replaced directory to one per run, however often the check is made.
bool replacement_said = false;
}  // namespace

void reset_test_file_state()
{
    test_file_made = false;
    test_file_identity = FileIdentity{};
    replacement_said = false;
}

namespace {

// snprintf returns the length of the text it formed, which for a positive number is its count of
// digits.
int decimal_digits(int value)
{
    char digits[16];
    return std::snprintf(digits, sizeof digits, "%d", value);
}
}  // namespace

std::string shown_host_name(const char* dos_name)
{
    char host[HOST_PATH_CHARS];
    if (dos_to_host(dos_name, host, sizeof host) < 0 || host[0] == '\0') return visible_text(dos_name);
    return visible_text(host);
}

// Step 3 gives 64, and step 7 or 12 gives 1024. There is no lower bound check, so k must not be
// negative.
int16_t current_chunk(int k) { return chunk_table[k < CHUNK_STEPS ? k : CHUNK_STEPS - 1]; }

// A 1024 KB step goes out as 32 full buffers, a 16 KB step as one half buffer. The loop stops at
// the first failed write and reports it here, so the caller need not.
int stuff_segment(DriveStream* stream, int32_t bytes)
{
    int32_t done = 0;
    while (done < bytes) {
        // The two 16 KB steps write half the buffer; its check blocks advance
        // by exactly what was written, so the file verifies at every offset.
        int32_t unit = bytes - done < RECORD_BUFFER_BYTES ? bytes - done : RECORD_BUFFER_BYTES;
        bool ok = drive_stream_write(stream, temp_write0, static_cast<std::size_t>(unit));
        update_checksum(static_cast<uint32_t>(unit), temp_write0);
        if (!ok) {
            print_to_both("\nReturn code from fwrite = %d\n", 0);
            print_to_both("\t - STUFF_SEGMENT failed\n");
            print_to_log("\t   %s\n", drive_stream_failure());
            print_port_line("the test file %s could not be written: %s", shown_host_name(Volume_Info.test_file_name).c_str(),
                            drive_stream_failure());
            return 1;
        }
        done += unit;
    }
    return 0;
}

DriveStream* create_file(WriteStepWatcher watch)
{
    TestConfig& v = Volume_Info;
    // Checked before the file is opened, so a refusal leaves nothing on the drive. A size equal to
    // the free space passes.
    if (v.file_size > v.free_megabytes) {
        display_message(306);
        print_port_line("the test file needs %d MiB; the drive has %lld MiB free (%llu KiB)", v.file_size,
                        static_cast<long long>(v.free_megabytes), static_cast<unsigned long long>(v.free_kilobytes));
        return nullptr;
    }
    DriveStream* stream = open_file(v.test_file_name);
    if (!stream) {
        display_message(304);
        return nullptr;
    }
    // The size is printed in front of the bar and takes its digits from the bar's cells: 8 leaves
    // 42 cells and 128 leaves 40, so the bar ends in the same column.
    int bar_length = BAR_AND_DIGITS - decimal_digits(v.file_size);
    print_in_window("Creating %d megabyte testfile : ", v.file_size);
    // Read after the text is printed, so that the bar starts right behind it.
    int bar_row = active_window->cursor_row;
    int bar_col = active_window->cursor_col;
    init_percentage_window(CREATION_BAR, 0, bar_row, bar_col, 1, bar_length, default_bar_fg, default_bar_bg,
                           FRAME_BLANK, LIGHT_SHADE);
    show_percentage(CREATION_BAR, 0);

    int32_t written = 0;
    int16_t step = 0;
    bool failed = false;
    // The product is held in 32 bits, which limits the file size this loop can handle.
    const int32_t file_bytes = static_cast<int32_t>(v.file_size) * BYTES_PER_MEGABYTE;
    do {
        // Dividing before multiplying by 100 keeps the product small. With 3.5 of 8 megabytes
        // written this shows 100 * 3 / 8 = 37.
        show_percentage(CREATION_BAR, static_cast<int16_t>(100 * (written / BYTES_PER_MEGABYTE) / v.file_size));
        int k = step < MAX_REPORTED_STEP ? step : MAX_REPORTED_STEP;
        // The table makes the total double from the second step on: 16, 32, 64 KB and so on up to
        // 2048 KB after eight steps, then 1024 KB more each time. Sizes in whole megabytes are
        // therefore met exactly.
        int32_t step_bytes = static_cast<int32_t>(current_chunk(k)) * 1024;
        int32_t mark;
        // Just the writing lies between the two timer calls; the bar, the watcher and the key
        // check stay outside the measured time.
        n_start_timer(&mark);
        int status = stuff_segment(stream, step_bytes);
        double seconds = n_latch_timer(&mark, &time_per_loop);
        if (status != 0) {
            failed = true;
            break;
        }
        written += step_bytes;
        if (watch) watch(stream, static_cast<int16_t>(k), written, seconds);
        ++step;
        // Looked at between steps, so a break leaves the last step complete.
        if (escape_key_is_pressed()) {
            Escape_Test = 1;
            break;
        }
    } while (written < file_bytes);

    show_percentage(CREATION_BAR, 100);
    // Drawing the bar again with the window's background as both colours wipes it before the
    // outcome is printed.
    init_percentage_window(CREATION_BAR, 0, bar_row, bar_col, 1, bar_length, active_window->bg, active_window->bg,
                           FRAME_BLANK, LIGHT_SHADE);
    if (Escape_Test) {
        print_in_window("Cancelled\n");
        close_file(stream);
        return nullptr;
    }
    // Takes the total of the completed steps, matching the advances stuff_segment made through
    // update_checksum.
    restore_checksum(static_cast<uint32_t>(written), temp_write0);
    if (failed) {
        print_in_window("Error\n");
        // Closing leaves the file on the drive; remove_test_file can still delete it because
        // open_file has marked it as made.
        close_file(stream);
        return nullptr;
    }
    print_in_window("Done\n");
    return stream;
}

DriveStream* open_file(const char* path)
{
    print_in_window("Test file is %s\n", path);
    DriveStream* stream = drive_stream_open(path, StreamOpen::create);
    if (!stream) {
        print_in_window("Can not open file %s\n", path);
        print_to_log("Can not open file %s: %s\n", path, drive_stream_failure());
        print_port_line("the test file %s could not be made: %s", shown_host_name(path).c_str(), drive_stream_failure());
        return nullptr;
    }
    // Set after the open has succeeded, so a failed open does not lead to the removal of a file by
    // that name.
    test_file_made = true;
    test_file_identity = drive_stream_identity(stream);
    print_in_window("Measured through %s\n", drive_stream_mode(stream));
    return stream;
}

// Opens the file as existing and leaves the made flag and identity alone, so removal still refers
// to the file first created.
DriveStream* reopen_file()
{
    DriveStream* stream = drive_stream_open(Volume_Info.test_file_name, StreamOpen::existing);
    if (!stream) {
        set_active_window(&result);
        print_in_window("Couldn't re-open file %s\n", Volume_Info.test_file_name);
        print_to_log("Couldn't re-open file %s: %s\n", Volume_Info.test_file_name, drive_stream_failure());
        print_port_line("the test file %s could not be reopened: %s", shown_host_name(Volume_Info.test_file_name).c_str(),
                        drive_stream_failure());
    }
    return stream;
}

void close_file(DriveStream* stream)
{
    if (stream) drive_stream_close(stream);
}

void remove_scratch_file(const char* dos_name, FileIdentity own)
{
    if (drive_stream_remove_own(dos_name, own)) return;
    char line[2 * TEXT_BUFFER_CHARS + 64];
    std::snprintf(line, sizeof line, "quorvane: the scratch file %s could not be removed: %s\n",
                  shown_host_name(dos_name).c_str(), drive_stream_failure());
    console_write(line);
    note_run_failure();
}

bool test_directory_replaced()
{
    int n = Volume_Info.volume_number;
    // Later calls still return true after a replacement but skip the messages and the failure
    // note.
    if (!drive_directory_replaced(n)) return false;
    if (replacement_said) return true;
    replacement_said = true;
    char line[MESSAGE_LINE_CHARS];
    std::snprintf(line, sizeof line,
                  "the test directory %s was replaced by another of its name during the run: nothing is made in "
                  "the new one, and the run ends\n",
                  visible_text(drive_host_directory(n)).c_str());
    print_to_log("%s", line);
    std::string said = std::string("quorvane: ") + line;
    console_write(said.c_str());
    note_run_failure();
    return true;
}

void remove_test_file()
{
    // The files go from the directory they are in, wherever it now stands.
    test_directory_replaced();
    if (!test_file_made) return;
    // Cleared before the attempt, so a second call does not try again even when the removal
    // failed.
    test_file_made = false;
    remove_scratch_file(Volume_Info.test_file_name, test_file_identity);
}
