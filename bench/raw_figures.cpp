// Raw access suite and its summary.
#include "bench/raw_figures.h"
#include "common/units.h"
#include "report/report.h"
#include "state/run_state.h"
#include "data/messages.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "message/dialogs.h"
#include "message/output.h"
#include "common/time_text.h"
#include "bench/fat_latency.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {
// In MB/s, the unit of the rate arguments; a rate below it makes the summary's figures implausible
// but does not suppress them.
constexpr double LOWEST_PLAUSIBLE_RATE = 0.1;
// In accesses per second: 5 corresponds to an overhead of 200 ms, so a longer one counts as
// implausible.
constexpr double LOWEST_PLAUSIBLE_ACCESSES = 5.0;
// Stands in for two numbers, the overhead and the FAT latency beside it, hence the trailing
// blanks.
constexpr const char* NOT_AVAILABLE_OVERHEAD = "  N/A         ";
constexpr const char* NOT_AVAILABLE_RATE = " N/A ";
constexpr const char* FAILED_TEXT = "failed";
}  // namespace

namespace {
// Seconds left of a mean time once the transfer is taken off: a mean of 0.010 s with 0.002 s of
// transfer leaves 0.008 s. The rate must be positive, and the row's time must be a real one, since
// FAILED_TIME would pass through as about -98 s.
double overhead_of(const RawAccessRow& row, int kind, double rate)
{
    double t = kind == RAW_READ ? row.read_time : row.write_time;
    return t - row.record_size / rate / BYTES_PER_MEGABYTE;
}
}  // namespace

// The comparison is strict, so the first of equal rows wins. A row holding FAILED_TIME would win
// over real ones, which is why take_overhead turns back before this call when a row failed.
int smallest_overhead_row(const RawAccessRow* rows, int kind, double rate)
{
    int smallest = 0;
    for (int k = 1; k < RAW_ROWS; ++k)
        if (overhead_of(rows[k], kind, rate) < overhead_of(rows[smallest], kind, rate)) smallest = k;
    return smallest;
}

// The FAT latency is still included here; take_overhead subtracts it afterwards.
double calc_seek_ov(const RawAccessRow* rows, int kind, double rate)
{
    return overhead_of(rows[smallest_overhead_row(rows, kind, rate)], kind, rate) * 1000.0;
}

namespace {
// Leaves the result window active for the lines output_average prints next. The window's last line
// has no line end because output_average starts the line of a kind with one; the log's lines end
// with theirs instead.
void print_summary_heading(const RawAccessRow* rows)
{
    set_active_window(&result);
    print_in_window("Raw Performance Summary (in milliseconds)\n");
    print_in_window("Type  ");
    print_to_log("\nRaw Performance Summary (in milliseconds)\n");
    print_to_log("Type  ");
    for (int k = 0; k < RAW_ROWS; ++k) print_to_both("%8ld", static_cast<long>(rows[k].record_size));
    print_in_window("    Access  Ovrhd     Transfer\n");
    print_in_window("======  ======  ======  ======  ======   ===============   =============");
    print_to_log("    Access  Ovrhd     Transfer\n");
    print_to_log("======  ======  ======  ======  ======   ===============   =============\n");
}

// The mean times of one kind, each into its row of the report; false when
// one of them failed.
bool output_times(const RawAccessRow* rows, int kind)
{
    // A failed row does not stop the loop, so the later columns stay aligned and the remaining
    // times still reach the report.
    bool all_measured = true;
    for (int k = 0; k < RAW_ROWS; ++k) {
        double t = kind == RAW_READ ? rows[k].read_time : rows[k].write_time;
        // Run_Report.raw must already hold RAW_ROWS entries in the order of rows; output_average
        // rebuilds it before calling.
        RawRowReport& row = Run_Report.raw[static_cast<std::size_t>(k)];
        // An exact comparison is right for a marker value that is stored, not calculated. The
        // report's slot stays empty for such a row.
        if (t == FAILED_TIME) {
            all_measured = false;
            print_to_both("%6s  ", FAILED_TEXT);
        } else {
            std::optional<double>* slot = kind == RAW_READ ? &row.read_seconds : &row.write_seconds;
            report_figure(slot, t, {MILLISECONDS_PER_SECOND, 6, 1}, "%s  ");
        }
    }
    return all_measured;
}

// The access overhead of one kind into the figure and the report, and its
// text; false when the figures built on it are not plausible.
bool take_overhead(const RawAccessRow* rows, int kind, double rate, bool measured, RawOverheadReport* overhead,
                   char* text, std::size_t text_size)
{
    std::optional<double>& overhead_seconds = kind == RAW_READ ? overhead->read_seconds : overhead->write_seconds;
    RawFigure& figure = our_computer_raw.figure[kind];
    double fat_ms = (kind == RAW_READ ? FAT_read_latency : FAT_write_latency) * MILLISECONDS_PER_SECOND;
    // Set first, so that the early returns below and an overhead not above 0 leave a printable
    // text.
    std::snprintf(text, text_size, "%s", NOT_AVAILABLE_OVERHEAD);
    // Without a positive rate no transfer time can be taken off: the
    // overhead is unknown, and so are the figures built on it. Failed
    // accesses leave no figure at all.
    if (!measured || std::isnan(rate)) {
        figure.accesses_per_second = FAILED_FIGURE;
        return false;
    }
    if (!(rate > 0.0)) {
        figure.accesses_per_second = 0.0;
        return false;
    }
    double ov = calc_seek_ov(rows, kind, rate);
    // Judged before the FAT latency comes off, so an overhead can pass here and still be shown as
    // N/A. Testing ov <= 0.0 first keeps the division from meeting a zero.
    bool plausible = !(rate < LOWEST_PLAUSIBLE_RATE || ov <= 0.0 || 1.0 / ov * 1000.0 < LOWEST_PLAUSIBLE_ACCESSES);
    // With 12 ms of overhead and 2 ms of FAT latency, 10 ms remain, which gives 100 accesses per
    // second.
    ov -= fat_ms;
    // An overhead of exactly 0 gives no access rate rather than an infinite one.
    figure.accesses_per_second = ov != 0.0 ? 1.0 / ov * 1000.0 : 0.0;
    if (ov > 0.0) {
        // Only an overhead the summary shows gives an access rate.
        overhead_seconds = ov / MILLISECONDS_PER_SECOND;
        // The Access column shows the overhead without the FAT latency, and the Ovrhd column shows
        // the FAT latency itself.
        std::snprintf(text, text_size, "%s %s", figure_text(*overhead_seconds * MILLISECONDS_PER_SECOND, 6, 2).c_str(),
                      figure_text(fat_ms, 6, 2).c_str());
        (kind == RAW_READ ? overhead->read_accesses_per_second : overhead->write_accesses_per_second) =
            figure.accesses_per_second;
        (kind == RAW_READ ? overhead->read_row : overhead->write_row) = smallest_overhead_row(rows, kind, rate);
    }
    return plausible;
}
}  // namespace

void output_average(const RawAccessRow* rows, double read_rate, double write_rate)
{
    print_summary_heading(rows);
    RunReport& report = Run_Report;
    // prepare_report_rows has already put empty rows here; without the clear the new ones would
    // follow them and output_times would fill the wrong entries.
    report.raw.clear();
    for (int k = 0; k < RAW_ROWS; ++k) report.raw.push_back({rows[k].record_size, {}, {}});
    RawOverheadReport overhead;
    bool plausible = true;
    for (int kind = RAW_READ; kind <= RAW_WRITE; ++kind) {
        print_in_window("\n%-6s  ", access_name[kind]);
        print_to_log("%-6s  ", access_name[kind]);
        bool measured = output_times(rows, kind);
        double rate = kind == RAW_READ ? read_rate : write_rate;
        char overhead_text[64];
        char transfer_text[64];
        if (!take_overhead(rows, kind, rate, measured, &overhead, overhead_text, sizeof overhead_text))
            plausible = false;
        our_computer_raw.figure[kind].megabytes_per_second = rate;
        // NaN is tested first: it compares false with 0.0 and would otherwise be printed as a
        // rate.
        if (std::isnan(rate)) std::snprintf(transfer_text, sizeof transfer_text, "%s", FAILED_TEXT);
        else if (rate <= 0.0) std::snprintf(transfer_text, sizeof transfer_text, "%s", NOT_AVAILABLE_RATE);
        else std::snprintf(transfer_text, sizeof transfer_text, "%s MB/sec", figure_text(rate, 6, 2).c_str());
        print_in_window("  %6s    %6s", overhead_text, transfer_text);
        print_to_log("  %6s    %6s\n", overhead_text, transfer_text);
    }
    overhead.plausible = plausible;
    // Stored even when implausible, because overhead_note takes its presence as the sign that the
    // summary was made.
    report.raw_overhead = overhead;
    print_in_window("\n");
    // One warning covers both kinds, and failed accesses raise it as well as odd figures.
    if (!plausible) {
        display_message(3);
        report_warning(message_text(3));
    }
}

int do_raw_access(double read_rate, double write_rate)
{
    set_active_window(&progress);
    clear_window();
    print_in_window("         Raw Access Tests\n");
    RawAccessRow rows[RAW_ROWS] = {};
    for (int k = 0; k < RAW_ROWS; ++k) rows[k].record_size = RAW_RECORD_SIZES[k];
    int completed = get_average(fp0, rows);
    // After a break the rows may be incomplete, so no summary is made and run_suites reports the
    // cancellation from the 0 returned.
    if (completed) output_average(rows, read_rate, write_rate);
    return completed;
}

std::string overhead_note(int kind)
{
    const RunReport& r = Run_Report;
    const std::optional<double>& rate = kind == RAW_READ ? r.read_rate_bytes_per_second : r.write_rate_bytes_per_second;
    // The prepared rows exist before the suite runs, so raw_overhead is what tells that it
    // completed. The last test also turns away a NaN rate.
    if (!r.raw_overhead || r.raw.empty() || !rate || !(*rate > 0.0)) return "";
    if (kind == RAW_READ ? r.raw_overhead->read_seconds : r.raw_overhead->write_seconds) return "";
    double smallest = 0.0;
    bool any = false;
    for (const RawRowReport& row : r.raw) {
        const std::optional<double>& t = kind == RAW_READ ? row.read_seconds : row.write_seconds;
        if (!t) return "";  // a failed row: not an overhead below the method's reach
        // The same subtraction as overhead_of, but with the rate in bytes per second: 0.0004 s for
        // 4096 bytes at 40,960,000 bytes/s leaves 0.0003 s.
        double overhead = *t - row.record_bytes / *rate;
        // The flag makes the first row the starting value; starting from 0.0 would hide overheads
        // that are all positive.
        if (!any || overhead < smallest) smallest = overhead;
        any = true;
    }
    // Absent when the FAT accesses failed; 0 then stands in, as it did in the subtraction.
    const std::optional<double>& fat = kind == RAW_READ ? r.fat_read_latency_seconds : r.fat_write_latency_seconds;
    char text[320];
    std::snprintf(text, sizeof text,
                  "%s overhead N/A: the smallest of the mean %s times less their transfer at %.1f MiB/s is %s, less "
                  "the FAT latency (%s) not above 0: the overhead is below what the method resolves, so raw %s "
                  "accesses per second are not given",
                  kind == RAW_READ ? "Read" : "Write", kind == RAW_READ ? "read" : "write", *rate / BYTES_PER_MEGABYTE,
                  scaled_time(smallest).c_str(), scaled_time(fat.value_or(0.0)).c_str(),
                  kind == RAW_READ ? "read" : "write");
    return text;
}

std::string fat_latency_note(int kind)
{
    const RunReport& r = Run_Report;
    const std::optional<double>& fat = kind == RAW_READ ? r.fat_read_latency_seconds : r.fat_write_latency_seconds;
    // An absent latency means that it failed or was not measured, which is not the same as a
    // measured 0.
    if (!fat || *fat != 0.0) return "";
    const double* quarters = FAT_quarter_seconds[kind == RAW_WRITE ? 1 : 0];
    const char* what = kind == RAW_READ ? "reads" : "writes";
    char text[320];
    // The means are quoted only when both quarters have one; a NaN in either selects the shorter
    // sentence.
    if (!std::isnan(quarters[0]) && !std::isnan(quarters[1]))
        std::snprintf(text, sizeof text,
                      "FAT %s latency 0: the %s in the file's last quarter (mean %s) took no longer than those in its "
                      "first (mean %s): the latency is below what the method resolves",
                      kind == RAW_READ ? "read" : "write", what, scaled_time(quarters[1]).c_str(),
                      scaled_time(quarters[0]).c_str());
    else
        std::snprintf(text, sizeof text,
                      "FAT %s latency 0: the %s in the file's last quarter took no longer than those in its first: "
                      "the latency is below what the method resolves",
                      kind == RAW_READ ? "read" : "write", what);
    return text;
}
