// Raw access suite and its summary.
#include "bench/raw_figures.h"
#include "bench/report.h"
#include "bench/run.h"
#include "data/messages.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "message/dialogs.h"
#include "message/output.h"

#include <cmath>
#include <cstdio>
#include <string>

RawResults our_computer_raw = {};
RawResults PS2_raw_results = {};
const char* const access_name[3] = {"Read", "Write", "Update"};

namespace {
constexpr double LOWEST_PLAUSIBLE_RATE = 0.1;
constexpr double LOWEST_PLAUSIBLE_ACCESSES = 5.0;
constexpr const char* NOT_AVAILABLE_OVERHEAD = "  N/A         ";
constexpr const char* NOT_AVAILABLE_RATE = " N/A ";
constexpr const char* FAILED_TEXT = "failed";
}  // namespace

double calc_seek_ov(const RawAccessRow* rows, int kind, double rate)
{
    double smallest = 0.0;
    for (int k = 0; k < RAW_ROWS; ++k) {
        double t = kind == RAW_READ ? rows[k].read_time : rows[k].write_time;
        double overhead = t - rows[k].record_size / rate / 1048576.0;
        if (k == 0 || overhead < smallest) smallest = overhead;
    }
    return smallest * 1000.0;
}

void output_average(const RawAccessRow* rows, double read_rate, double write_rate)
{
    bool plausible = true;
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

    RunReport& report = Run_Report;
    report.raw.clear();
    for (int k = 0; k < RAW_ROWS; ++k) {
        RawRowReport row{rows[k].record_size, {}, {}};
        if (rows[k].read_time != FAILED_TIME) row.read_seconds = rows[k].read_time;
        if (rows[k].write_time != FAILED_TIME) row.write_seconds = rows[k].write_time;
        report.raw.push_back(row);
    }
    RawOverheadReport overhead;
    for (int kind = RAW_READ; kind <= RAW_WRITE; ++kind) {
        std::optional<double>& overhead_seconds = kind == RAW_READ ? overhead.read_seconds : overhead.write_seconds;
        print_in_window("\n%-6s  ", access_name[kind]);
        print_to_log("%-6s  ", access_name[kind]);
        bool kind_failed = false;
        for (int k = 0; k < RAW_ROWS; ++k) {
            double t = kind == RAW_READ ? rows[k].read_time : rows[k].write_time;
            if (t == FAILED_TIME) {
                kind_failed = true;
                print_to_both("%6s  ", FAILED_TEXT);
            } else {
                print_to_both("%s  ", figure_text(t * 1000.0, 6, 1).c_str());
            }
        }
        double rate = kind == RAW_READ ? read_rate : write_rate;
        double fat_ms = (kind == RAW_READ ? FAT_read_latency : FAT_write_latency) * 1000.0;
        char overhead_text[64];
        char transfer_text[64];
        RawFigure& figure = our_computer_raw.figure[kind];
        // Without a positive rate no transfer time can be taken off: the
        // overhead is unknown, and so are the figures built on it. Failed
        // accesses leave no figure at all.
        if (kind_failed || std::isnan(rate)) {
            plausible = false;
            std::snprintf(overhead_text, sizeof overhead_text, "%s", NOT_AVAILABLE_OVERHEAD);
            figure.accesses_per_second = FAILED_FIGURE;
        } else if (rate > 0.0) {
            double ov = calc_seek_ov(rows, kind, rate);
            if (rate < LOWEST_PLAUSIBLE_RATE || ov <= 0.0 || 1.0 / ov * 1000.0 < LOWEST_PLAUSIBLE_ACCESSES)
                plausible = false;
            ov -= fat_ms;
            if (ov < 0.0) std::snprintf(overhead_text, sizeof overhead_text, "%s", NOT_AVAILABLE_OVERHEAD);
            else
                std::snprintf(overhead_text, sizeof overhead_text, "%s %s", figure_text(ov, 6, 2).c_str(),
                              figure_text(fat_ms, 6, 2).c_str());
            if (ov > 0.0) overhead_seconds = ov / 1000.0;
            // An overhead of exactly 0 gives no access rate rather than an infinite one.
            figure.accesses_per_second = ov != 0.0 ? 1.0 / ov * 1000.0 : 0.0;
            if (ov == 0.0) std::snprintf(overhead_text, sizeof overhead_text, "%s", NOT_AVAILABLE_OVERHEAD);
        } else {
            plausible = false;
            std::snprintf(overhead_text, sizeof overhead_text, "%s", NOT_AVAILABLE_OVERHEAD);
            figure.accesses_per_second = 0.0;
        }
        figure.megabytes_per_second = rate;
        if (std::isnan(rate)) std::snprintf(transfer_text, sizeof transfer_text, "%s", FAILED_TEXT);
        else if (rate <= 0.0) std::snprintf(transfer_text, sizeof transfer_text, "%s", NOT_AVAILABLE_RATE);
        else std::snprintf(transfer_text, sizeof transfer_text, "%s MB/sec", figure_text(rate, 6, 2).c_str());
        print_in_window("  %6s    %6s", overhead_text, transfer_text);
        print_to_log("  %6s    %6s\n", overhead_text, transfer_text);
        // Only an overhead the summary shows gives an access rate.
        if (overhead_seconds) {
            (kind == RAW_READ ? overhead.read_accesses_per_second : overhead.write_accesses_per_second) =
                figure.accesses_per_second;
        }
    }
    overhead.plausible = plausible;
    report.raw_overhead = overhead;
    print_in_window("\n");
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
    if (completed) output_average(rows, read_rate, write_rate);
    return completed;
}
