// Results data file.
#include "screen/results_file.h"
#include "bench/check_blocks.h"
#include "file_io/log_files.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "message/dialogs.h"
#include "windows/windows.h"

#include <cstdio>
#include <cstring>

namespace {
// The record starts with these three letters, followed by the description, two doubles for each
// raw figure and one for each application test; save_results copies 3 bytes, so the terminator
// stays out of the file.
constexpr char SIGNATURE[] = "OIS";
constexpr char DEFAULT_EXTENSION[] = ".DAT";

// Shifting the bits out lowest byte first fixes the file's byte order whatever the machine's own.
// 1.0 has the bits 3FF0000000000000 hex, so out[6] gets F0, out[7] gets 3F and the rest get 0.
void store_double(uint8_t* out, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The first 20 characters, zero-filled; no terminator when 20 or more.
void take_description(char* description, const char* text)
{
    std::size_t n = std::strlen(text);
    std::memcpy(description, text, n < RESULTS_DESCRIPTION_BYTES ? n : RESULTS_DESCRIPTION_BYTES);
}

// A drive colon anywhere or a leading slash counts as a place, so "C:RUN" and "\RUN" are kept as
// given, while "SUB\RUN" still gets original_path in front.
bool names_its_own_place(const char* name)
{
    return std::strchr(name, ':') != nullptr || name[0] == '\\' || name[0] == '/';
}

// Shows the problem in the active window and waits for a key, as after a
// file that cannot be opened.
void report_and_wait(const char* format, const char* name)
{
    print_in_window(format, name);
    print_in_window("Press return");
    int key;
    input_character(&key);
    clear_keyboard();
}
}  // namespace

bool compose_results_name(const char* name, char* composed)
{
    // Twice the final size leaves room to join first and measure afterwards. A join cut even here
    // is still longer than TEXT_BUFFER_CHARS - 1, so the length test refuses it too.
    char placed[2 * TEXT_BUFFER_CHARS];
    if (names_its_own_place(name)) std::snprintf(placed, sizeof placed, "%s", name);
    else std::snprintf(placed, sizeof placed, "%s%s", original_path, name);
    if (!std::strchr(placed, '.')) std::strncat(placed, DEFAULT_EXTENSION, sizeof placed - std::strlen(placed) - 1);
    std::size_t length = std::strlen(placed);
    if (length > TEXT_BUFFER_CHARS - 1) {
        composed[0] = '\0';
        return false;
    }
    // The extra byte carries the terminator; composed must hold TEXT_BUFFER_CHARS.
    std::memcpy(composed, placed, length + 1);
    return true;
}

// The name is both input and output: it must point to a buffer of TEXT_BUFFER_CHARS, and it comes
// back as the full composed path once that fits.
void save_results(const RawResults* raw, const ApplicationTest* tests, char* name, int16_t interactive)
{
    char description[RESULTS_DESCRIPTION_BYTES] = {};
    // A name that is already set also serves as the description, taken before composing so that it
    // holds the caller's own wording.
    if (!empty_string(name)) {
        take_description(description, name);
    } else if (interactive) {
        input_string(" Enter filename for report datafile ", name);
        char typed[TEXT_BUFFER_CHARS];
        input_string(" Enter test description (max 20 char) ", typed);
        take_description(description, typed);
    }
    // Still empty here means nothing was entered at the prompt, or a non-interactive call had no
    // name; neither writes a file.
    if (empty_string(name)) return;

    char composed[TEXT_BUFFER_CHARS];
    if (!compose_results_name(name, composed)) {
        // A cut name would name another file: refuse it whole.
        report_and_wait("\nResults file name too long: %.50s...\n", name);
        return;
    }
    std::snprintf(name, TEXT_BUFFER_CHARS, "%s", composed);

    std::FILE* file = open_named_file(name, "wb+");
    if (!file) {
        report_and_wait("\nCouldn't open file %s\n", name);
        return;
    }
    uint8_t bytes[RESULTS_FILE_BYTES] = {};
    std::memcpy(bytes, SIGNATURE, 3);
    std::memcpy(bytes + 3, description, RESULTS_DESCRIPTION_BYTES);
    uint8_t* at = bytes + 3 + RESULTS_DESCRIPTION_BYTES;
    for (const RawFigure& figure : raw->figure) {
        store_double(at, figure.accesses_per_second);
        store_double(at + 8, figure.megabytes_per_second);
        at += 16;
    }
    // The step runs on from the raw figures, so the order of both arrays is part of the file
    // format.
    for (int k = 0; k < APPLICATION_TEST_COUNT; ++k, at += 8) store_double(at, tests[k].io_per_second);
    std::fwrite(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    if (interactive) display_message(105);
}
