// Volume selection and free space.
#include "file_io/volume.h"
#include "common/text.h"
#include "state/run_state.h"
#include "data/window_records.h"
#include "input/keyboard.h"
#include "input/options.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "common/byte_text.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

// Settles which drive is tested and what the test file on it is called. get_volume_info notes
// where the run started, takes the drive from the command line or asks for it, selects it, reads
// its free space and fills in Volume_Info, which file creation and the rate probe use later. The
// smaller functions convert between drive numbers (0 is A), letters and paths, or print the
// drives. Selecting a drive changes the current one for everything that follows, so a mere probe
// has to switch back.
TestConfig Volume_Info = {};
char original_volume_name[TEXT_BUFFER_CHARS] = "";
char original_directory[TEXT_BUFFER_CHARS] = "";
char original_path[TEXT_BUFFER_CHARS] = "";

void reset_volume_state()
{
    Volume_Info = TestConfig{};
    original_volume_name[0] = original_directory[0] = original_path[0] = '\0';
}

namespace {
constexpr int DRIVES_PER_LIST_LINE = 18;
constexpr int16_t MAX_DEFAULT_FILE_MB = 128;
constexpr const char* TEST_FILE_NAME = "Quorvane.tst";
constexpr int DRIVE_ANSWER_CHARS = 256;
constexpr int FREE_SPACE_UNREADABLE_STATUS = 1;
constexpr int BATCH_USAGE_STATUS = 2;

// Drive letter, ":", the directory, a closing backslash, then the file name.
// A path too long for the 80-character text would name another file; the
// name relative to the drive's current directory is used then, which names
// the same place.
void form_path(char* out, const char* drive_text, const char* directory, const char* file_name)
{
    std::size_t len = std::strlen(directory);
    // The root "\" already ends in a separator and gives "C:\Quorvane.tst"; "\WORK" needs one
    // added and gives "C:\WORK\Quorvane.tst".
    bool closed = len > 0 && (directory[len - 1] == '\\' || directory[len - 1] == '/');
    int n = std::snprintf(out, TEXT_BUFFER_CHARS, "%c:%s%s%s", drive_text[0], directory, closed ? "" : "\\", file_name);
    // snprintf returns the length it wanted, so a value at or above the buffer size means the path
    // was cut.
    if (n >= TEXT_BUFFER_CHARS) std::snprintf(out, TEXT_BUFFER_CHARS, "%c:%s", drive_text[0], file_name);
}
}  // namespace

int16_t current_volume_number() { return static_cast<int16_t>(drive_current()); }

int16_t set_current_volume(int n) { return static_cast<int16_t>(drive_select(n)); }

// Tests a drive by selecting it, seeing whether it became the current one, and going back. Returns
// null for an unusable drive. The text sits in a static buffer that the next successful call
// overwrites, so copy it to keep it.
const char* volume_name(int n)
{
    static char letter[2];
    int c = current_volume_number();
    set_current_volume(n);
    bool usable = current_volume_number() == n;
    set_current_volume(c);
    if (!usable) return nullptr;
    letter[0] = static_cast<char>('A' + n);
    letter[1] = '\0';
    return letter;
}

// "c", " C" and "C:" all give 2. Nothing checks the range: an empty text gives -65, so the caller
// has to test the number, as get_volume_info does with volume_name.
int16_t convert_to_volume_number(const char* text)
{
    while (*text == ' ') ++text;
    return static_cast<int16_t>(std::toupper(static_cast<unsigned char>(*text)) - 'A');
}

void list_volumes()
{
    set_active_window(&result);
    print_in_window("\nAvailable Volumes :\n");
    int count = 0;
    for (int n = 0; n < 26; ++n) {
        const char* name = volume_name(n);
        if (!name) continue;
        print_in_window("%-3s ", name);
        // Starts a new line after 18 letters; resetting the count spares the closing newline below
        // when the last line is exactly full.
        if (++count == DRIVES_PER_LIST_LINE) {
            print_in_window("\n");
            count = 0;
        }
    }
    if (count != 0) print_in_window("\n");
    print_in_window("Current volume is %s\n", volume_name(current_volume_number()));
}

int16_t get_test_volume_number()
{
    char current[2] = {static_cast<char>('A' + current_volume_number()), '\0'};
    char prompt[TEXT_BUFFER_CHARS];
    std::snprintf(prompt, sizeof prompt, " Enter which volume to test [%s] ", current);
    char answer[DRIVE_ANSWER_CHARS];
    input_string(prompt, answer);
    // An empty answer takes the current drive shown in the prompt.
    if (empty_string(answer)) std::snprintf(answer, sizeof answer, "%s", current);
    if (char* colon = std::strchr(answer, ':')) *colon = '\0';
    return convert_to_volume_number(answer);
}

// The buffer behind out must hold TEXT_BUFFER_CHARS. The local one is a character shorter to leave
// room for the leading backslash: "WORK" becomes "\WORK" and the root, an empty text, becomes "\".
void get_current_directory(char* out)
{
    char below[TEXT_BUFFER_CHARS - 1];
    drive_current_directory(below, sizeof below);
    std::snprintf(out, TEXT_BUFFER_CHARS, "\\%s", below);
}

uint64_t kilobytes_free_on_volume(int n)
{
    uint64_t bytes;
    if (!drive_free_bytes(n, &bytes)) {
        console_write("Error in getdfree() call\n");
        // bytes has no value when the call fails, so this relies on end_run not returning.
        end_run(FREE_SPACE_UNREADABLE_STATUS);
    }
    return bytes >> 10;
}

// Half the free space, held between 1 and 128: 100 gives 50, 1000 gives 128, and 1 gives 1. With
// nothing free it still gives 1, which create_file then refuses as too large.
int16_t default_file_size(int64_t free_mb)
{
    int64_t half = free_mb / 2;
    if (half < 1) return 1;
    if (half > MAX_DEFAULT_FILE_MB) return MAX_DEFAULT_FILE_MB;
    return static_cast<int16_t>(half);
}

void get_volume_info()
{
    TestConfig& v = Volume_Info;
    set_active_window(&progress);
    // The starting drive and directory must be noted before the selection below changes them; the
    // fallback returns to this drive.
    original_volume = current_volume_number();
    std::snprintf(original_volume_name, sizeof original_volume_name, "%c", 'A' + original_volume);
    get_current_directory(original_directory);
    form_path(original_path, original_volume_name, original_directory, "");

    if (Volume_ID_Passed) {
        // A host directory names the drive that holds it.
        if (!names_drive_letter(v.volume_id)) {
            int n = drive_for_host_directory(v.volume_id);
            // Any negative result becomes -1, which is no drive number and so ends in the refusal
            // below.
            v.volume_number = static_cast<int16_t>(n < 0 ? -1 : n);
        } else {
            v.volume_number = convert_to_volume_number(v.volume_id);
        }
    } else {
        list_volumes();
        print_in_window("Which mount each letter is: quorvane --drives\n");
        v.volume_number = get_test_volume_number();
    }
    // After a break the drive is not selected and the rest of Volume_Info stays as it was.
    if (Escape_Test) return;
    // Worked out now because volume_id is overwritten just below with the letter, after which a
    // host directory could no longer be told from a letter.
    bool letter_given = Volume_ID_Passed && names_drive_letter(v.volume_id);

    set_current_volume(v.volume_number);
    // volume_name switches back to the drive that was current when it was called, so a usable
    // choice stays selected for the directory lookup further down.
    if (const char* name = volume_name(v.volume_number)) {
        std::snprintf(v.volume_id, sizeof v.volume_id, "%s", name);
    } else {
        // Nobody sees a batch run's window: testing another drive than the
        // one named would go unseen. A directory is never replaced by a drive.
        if (Batch_Mode || (Volume_ID_Passed && !names_drive_letter(v.volume_id))) {
            char line[2 * TEXT_BUFFER_CHARS];
            std::snprintf(line, sizeof line, "quorvane: -D%s: no such drive\n", visible_text(v.volume_id).c_str());
            end_run_refused(line, BATCH_USAGE_STATUS);
        }
        // Reached in interactive runs when a letter cannot be used: the run goes on with the drive
        // it started from and says so.
        set_current_volume(original_volume);
        v.volume_number = current_volume_number();
        const char* fallback = volume_name(v.volume_number);
        print_in_window("Could not access specified volume. Using %s instead\n", fallback);
        std::snprintf(v.volume_id, sizeof v.volume_id, "%s", fallback);
    }
    set_active_window(&result);
    print_in_window("Testing volume %s\n", v.volume_id);
    set_active_window(&progress);

    v.free_kilobytes = kilobytes_free_on_volume(v.volume_number);
    v.free_megabytes = static_cast<int64_t>(v.free_kilobytes / 1024);
    // A size of 0 means none was chosen. With 1000000 KB free, that is 976 MB, half is 488 and the
    // limit makes it 128.
    if (v.file_size == 0) v.file_size = default_file_size(v.free_megabytes);
    print_in_window("Free space on volume %s : %llu kilobytes (%lld MB)\n", v.volume_id,
                    static_cast<unsigned long long>(v.free_kilobytes), static_cast<long long>(v.free_megabytes));
    // Nobody reads a batch run's heading before its files are made: a
    // letter is said as the place it is (unless -q asks for errors only).
    if (Batch_Mode && !Quiet_Mode && letter_given) {
        std::string line = std::string("quorvane: drive ") + v.volume_id + ": is " +
                           visible_text(drive_host_directory(v.volume_number)) + " (" +
                           visible_text(drive_mount(v.volume_number)->fs_type) + ", " +
                           binary_size_text(v.free_kilobytes * 1024) + " free)\n";
        console_write(line.c_str());
    }
    char directory[TEXT_BUFFER_CHARS];
    // Gives the directory on the tested drive, since that drive is the current one by now.
    get_current_directory(directory);
    // A "\" inside a host directory's name is a character there, which the
    // DOS form would read as a separator: the name relative to the drive's
    // current directory names the file exactly.
    if (std::strchr(drive_host_directory(v.volume_number), '\\'))
        std::snprintf(v.test_file_name, sizeof v.test_file_name, "%c:%s", v.volume_id[0], TEST_FILE_NAME);
    else form_path(v.test_file_name, v.volume_id, directory, TEST_FILE_NAME);
}

std::string binary_size_text(uint64_t bytes)
{
    constexpr std::array<const char*, 6> UNITS = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // Stops at the last unit instead of running past the table. 1023 stays in bytes, and 1536 is
    // divided once and shown as "1.5 KiB".
    while (value >= 1024.0 && unit + 1 < UNITS.size()) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    if (unit == 0) std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else std::snprintf(text, sizeof text, "%.1f %s", value, UNITS[unit]);
    return text;
}

void print_drive_table(std::FILE* out)
{
    std::fprintf(out, "Drive  Free space   Filesystem  Mount point\n");
    for (int n = 0; n < DRIVE_COUNT; ++n) {
        const MountEntry* mount = drive_mount(n);
        if (!mount) continue;
        uint64_t free_bytes = 0;
        // An unreadable drive gets a word in its row and the table goes on, whereas
        // kilobytes_free_on_volume ends the run.
        std::string free_text = drive_free_bytes(n, &free_bytes) ? binary_size_text(free_bytes) : "unreadable";
        std::fprintf(out, "%c:     %-12s %-11s %s\n", 'A' + n, free_text.c_str(), visible_text(mount->fs_type).c_str(),
                     visible_text(mount->mount_point).c_str());
    }
    // With no unlettered filesystems the count is 0 and the line is left out.
    if (int unlettered = drives_without_letter())
        std::fprintf(out, "%d more filesystem%s no letter: name %s by a directory, -D/its/mount/point.\n", unlettered,
                     unlettered == 1 ? " has" : "s have", unlettered == 1 ? "it" : "one");
    int current = current_volume_number();
    // The current drive may have no entry, and then its directory is not asked for.
    if (drive_present(current))
        std::fprintf(out, "The current drive is %c:, its directory %s.\n", 'A' + current,
                     visible_text(drive_host_directory(current)).c_str());
}
