// Results data file.
#include "report/results_file.h"
#include "common/files.h"
#include "common/units.h"
#include "common/text.h"
#include "file_io/log_files.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "message/dialogs.h"
#include "windows/windows.h"
#include "state/run_state.h"
#include "message/output.h"
#include "platform/drives.h"
#include "savescr/savescr.h"


#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Gathers a run's figures from its record, turns them into the fixed-size byte image of the
// results file and writes that out; the reverse path turns such an image back into figures. Both
// directions walk the RESULTS_FIELDS table and reach a figure through figure_place, so a change to
// the table changes reader and writer together. save_results drives the writing: it settles the
// name, gathers and encodes the figures, and writes only if no reason against it has turned up. A
// refusal goes to the log, to the run's failure note and to the active window.
constexpr char SIGNATURE[] = "OIS";
constexpr char DEFAULT_EXTENSION[] = ".DAT";
// A name in a message keeps to this length, so that the message and its
// prompt fit in the window.
constexpr std::size_t SHOWN_NAME_CHARS = 44;
constexpr int REPORT_ROW = 6;
constexpr int REPORT_ROWS = 3;

// Goes through an integer and shifts, so the least significant byte comes first whatever the
// host's own byte order. For 1.0, bits 0x3FF0000000000000, out[6] is 0xF0, out[7] is 0x3F and the
// rest are 0.
void store_double(uint8_t* out, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

double load_double(const uint8_t* in)
{
    uint64_t bits = 0;
    // Runs from the highest byte down, because each shift pushes the earlier bytes up; in[0] ends
    // lowest.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | in[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The place of a field's figure in the record (const or not).
template <typename Figures>
auto& figure_place(Figures& figures, const ResultsField& field)
{
    // raw has rows 0 to 2 only, so row 3 must be turned aside before raw is indexed.
    return field.row == RESULTS_MIX_ROW ? figures.applications[field.column] : figures.raw[field.row][field.column];
}

// The first 20 characters, zero-filled; no terminator when 20 or more.
void take_description(char* description, const char* text)
{
    // Copies only the text's own bytes; the zero fill is the caller's, whose buffer must start
    // zeroed.
    std::size_t n = std::strlen(text);
    std::memcpy(description, text, n < RESULTS_DESCRIPTION_BYTES ? n : RESULTS_DESCRIPTION_BYTES);
}

// An optional that holds NaN counts as unmeasured; a held 0 is a measurement.
bool is_measured(const std::optional<double>& value) { return value && !std::isnan(*value); }

bool names_its_own_place(const char* name)
{
    return std::strchr(name, ':') != nullptr || name[0] == '\\' || name[0] == '/';
}

// Shows the problem in the middle of the active window and waits for a key;
// the window is as before afterwards, so the chart under it stays whole.
void report_and_wait(const char* format, const char* name, const char* reason = nullptr)
{
    // Must come before the blanking. There is a single save slot, so a picture saved earlier is
    // lost here.
    save_screen();
    for (int row = REPORT_ROW; row < REPORT_ROW + REPORT_ROWS; ++row) {
        set_window_location(row, 0);
        // An empty string padded to the width blanks the columns strictly between the borders:
        // left 10 and right 70 give 59 blanks.
        print_in_window("%*s", active_window->right - active_window->left - 1, "");
    }
    set_window_location(REPORT_ROW, 1);
    // The format starts with a line end, as the messages always have.
    print_in_window(format + (format[0] == '\n' ? 1 : 0), name);
    set_window_location(REPORT_ROW + 1, 1);
    if (reason) print_in_window("(%s) ", reason);
    print_in_window("Press return");
    int key;
    input_character(&key);
    clear_keyboard();
    restore_screen();
}
}  // namespace

// out needs room for most + 1 characters. Below 5 the dots would leave no character on one side,
// so the text is simply cut. With 50 characters and most 44, head is 41 / 2 = 20 and tail 21, and
// 20 + 3 + 21 = 44.
void shorten_middle(const char* text, std::size_t most, char* out)
{
    std::size_t length = std::strlen(text);
    if (length <= most || most < 5) {
        std::snprintf(out, most + 1, "%s", text);
        return;
    }
    std::size_t head = (most - 3) / 2;
    std::size_t tail = most - 3 - head;
    std::snprintf(out, most + 1, "%.*s...%s", static_cast<int>(head), text, text + length - tail);
}

double results_figure(const ResultsFigures& figures, const ResultsField& field)
{
    return figure_place(figures, field);
}

void encode_results_file(const char* description, const ResultsFigures& figures, uint8_t* bytes)
{
    for (const ResultsField& field : RESULTS_FIELDS) {
        uint8_t* at = bytes + field.offset;
        switch (field.type) {
        // Copies three bytes, so the literal's terminator stays out of the file.
        case ResultsFieldType::SIGNATURE: std::memcpy(at, SIGNATURE, field.bytes); break;
        case ResultsFieldType::DESCRIPTION: std::memcpy(at, description, field.bytes); break;
        case ResultsFieldType::FIGURE: store_double(at, results_figure(figures, field)); break;
        }
    }
}

bool decode_results_file(const uint8_t* bytes, std::size_t size, char (&description)[RESULTS_DESCRIPTION_BYTES + 1],
                         ResultsFigures* figures)
{
    // Every field lies within this size, so this one test bounds all the reads below.
    if (size != static_cast<std::size_t>(RESULTS_FILE_BYTES)) return false;
    *figures = ResultsFigures{};
    for (const ResultsField& field : RESULTS_FIELDS) {
        const uint8_t* at = bytes + field.offset;
        switch (field.type) {
        case ResultsFieldType::SIGNATURE:
            // The signature is the first field, so a foreign file is refused before description is
            // touched; the figures are already zeroed by then.
            if (std::memcmp(at, SIGNATURE, field.bytes) != 0) return false;
            break;
        case ResultsFieldType::DESCRIPTION:
            std::memcpy(description, at, field.bytes);
            description[field.bytes] = '\0';
            break;
        case ResultsFieldType::FIGURE: figure_place(*figures, field) = load_double(at); break;
        }
    }
    return true;
}

ResultsFigures results_figures(const RunReport& r)
{
    ResultsFigures f{};
    // Without a raw overhead the raw figures stay 0, and that alone does not set failed.
    if (r.raw_overhead) {
        const RawOverheadReport& o = *r.raw_overhead;
        for (int kind = 0; kind <= 1; ++kind) {
            bool reads = kind == 0;
            const std::optional<double>& rate = reads ? r.read_rate_bytes_per_second : r.write_rate_bytes_per_second;
            bool measured = is_measured(rate);
            // One row without a time for this kind spoils the rate of the whole kind.
            for (const RawRowReport& row : r.raw) measured = measured && (reads ? row.read_seconds : row.write_seconds);
            if (!measured) {
                f.failed = true;
                continue;
            }
            f.raw[kind][0] = (reads ? o.read_accesses_per_second : o.write_accesses_per_second).value_or(0.0);
            f.raw[kind][1] = *rate > 0.0 ? *rate / BYTES_PER_MEGABYTE : 0.0;
        }
    }
    for (std::size_t k = 0; k < r.applications.size() && k < APPLICATION_TEST_COUNT; ++k) {
        // A missing rate becomes 0 without counting as a failure; only the test's own failed flag
        // does that.
        f.applications[k] = r.applications[k].io_per_second.value_or(0.0);
        if (r.applications[k].failed) f.failed = true;
    }
    return f;
}

bool compose_results_name(const char* name, char* composed)
{
    // Twice the permitted size, so that an overlong name can be measured and refused instead of
    // being cut to a length that looks valid.
    char placed[2 * TEXT_BUFFER_CHARS];
    if (names_its_own_place(name)) std::snprintf(placed, sizeof placed, "%s", name);
    else std::snprintf(placed, sizeof placed, "%s%s", original_path, name);
    if (!std::strchr(placed, '.')) std::strncat(placed, DEFAULT_EXTENSION, sizeof placed - std::strlen(placed) - 1);
    std::size_t length = std::strlen(placed);
    if (length > TEXT_BUFFER_CHARS - 1) {
        composed[0] = '\0';
        return false;
    }
    std::memcpy(composed, placed, length + 1);
    return true;
}

void save_results(RunReport& report, char* name, int16_t interactive)
{
    char description[RESULTS_DESCRIPTION_BYTES] = {};
    if (!empty_string(name)) {
        // Taken now, because name is overwritten with the composed path further down.
        take_description(description, name);
    } else if (interactive) {
        input_string(" Enter filename for report datafile ", name);
        char typed[TEXT_BUFFER_CHARS];
        input_string(" Enter test description (max 20 char) ", typed);
        take_description(description, typed);
    }
    // An empty answer, or no name in a run that may not ask, means no file is wanted; no failure
    // is noted.
    if (empty_string(name)) return;

    char composed[TEXT_BUFFER_CHARS];
    if (!compose_results_name(name, composed)) {
        // A cut name would name another file: refuse it whole.
        constexpr const char* TOO_LONG = "the name with its directory is longer than 79 characters";
        print_to_log("Results data file %s not written: %s\n", name, TOO_LONG);
        note_file_failure("results file", name, "was not written", TOO_LONG);
        report_and_wait("\nResults file name too long: %.50s...\n", name);
        return;
    }
    std::snprintf(name, TEXT_BUFFER_CHARS, "%s", composed);

    ResultsFigures figures = results_figures(report);
    uint8_t bytes[RESULTS_FILE_BYTES];
    encode_results_file(description, figures, bytes);

    char host[HOST_PATH_CHARS];
    const char* reason = nullptr;
    bool measurements_failed = figures.failed;
    // The first obstacle found becomes the reason. After failed measurements host is never filled
    // in, so everything that reads it must stay behind a test of reason.
    if (measurements_failed) reason = "measurements failed";
    else if (dos_to_host(name, host, sizeof host) < 0 || host[0] == '\0') reason = "no such drive";
    // Declared outside the block below because reason may point into it until the report is done.
    char taken[TEXT_BUFFER_CHARS];
    if (!reason) {
        // Keeps the results from overwriting a file the run itself uses, such as its log.
        if (const char* role = run_file_role(host)) {
            std::snprintf(taken, sizeof taken, "it is %s of this run", role);
            reason = taken;
        } else {
            reason = write_whole_file(host, bytes, sizeof bytes);
        }
    }
    if (reason) {
        char shown[TEXT_BUFFER_CHARS];
        // Only the window gets the shortened name; the log and the failure note keep the full one.
        shorten_middle(name, SHOWN_NAME_CHARS, shown);
        print_to_log("Results data file %s not written: %s\n", name, reason);
        note_file_failure("results file", name, "was not written", reason);
        report_and_wait(measurements_failed ? "\nResults not saved to %s\n" : "\nCouldn't open file %s\n", shown,
                        reason);
        return;
    }
    char full[PATH_MAX];
    // If the path cannot be resolved, the host path is recorded as it stands.
    report.results_file_path = realpath(host, full) ? full : host;
    if (interactive) display_message(105);
}
