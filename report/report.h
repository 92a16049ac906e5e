// The run's figures at full precision, recorded by the calls that print them,
// for the JSON report and for comparisons. A figure that was not measured (or
// whose accesses failed) is absent, never 0.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/time_line.h"

// A measurement is marked when its figure may not be the drive's alone:
// its processor was shared or the program was stopped. The bounds of the
// causes, each marked only beyond it:
// the time other work took that stayed in its figure (waits for a processor
// that could not be left out of the time line), as a share of the run;
constexpr double DISTURBANCE_BOUND_FRACTION = 0.01;
constexpr double WAKEUP_ALLOWANCE_SECONDS = static_cast<double>(WAKEUP_ALLOWANCE_NANOS) * 1e-9;
// the measuring thread put off its processor while it could run, a second
// of the measurement (a quiet processor: 0 to 3; one shared with a busy
// process: 230 and more), and at least this many times;
constexpr double PREEMPTION_BOUND_PER_SECOND = 25.0;
constexpr int64_t PREEMPTION_LEAST_COUNT = 3;
// or, for a thread that sleeps in its accesses and so is seldom preempted,
// other work's busy time on the processor it stayed on (the processor's
// busy time less the program's own), as a share of the measurement, given
// only over enough of the 10 ms ticks that count it (both under the same
// cause);
constexpr double OTHER_WORK_BOUND_FRACTION = 0.10;
constexpr double OTHER_WORK_LEAST_SECONDS = 0.2;
// the hypervisor's steal on the processors the thread ran on, as a share of
// the measurement;
constexpr double STEAL_BOUND_FRACTION = 0.01;
// the waits for a processor that the time line left out, as a share of the
// timed work (a figure mostly made of what was left out rests on it);
constexpr double LEFT_OUT_BOUND_FRACTION = 0.05;
// the samples of the machine's runnable tasks that found more of them than
// processors, as a share of the samples: a drive's own helpers (a FUSE
// daemon, a network filesystem's threads) may have waited for a processor
// then, and a probe decided by one slow step is misjudged by a burst of
// load too short to move the average;
constexpr double BUSY_SAMPLE_BOUND_FRACTION = 0.01;
// and beyond any bound: more runnable tasks on the machine, on average, than
// processors, or a stop of the program.

// The causes of a mark, as bits of Disturbance::marks, in the order they are named.
enum MarkCause : unsigned {
    MARK_PREEMPTED = 1u << 0,
    MARK_STEAL = 1u << 1,
    MARK_MACHINE_BUSY = 1u << 2,
    MARK_STOPPED = 1u << 3,
    MARK_LEFT_OUT = 1u << 4,
    MARK_NOT_LEFT_OUT = 1u << 5,
};
constexpr int MARK_CAUSES = 6;
// What the processor's other users took from the measuring thread while a
// run was timed, and the causes of its mark.
struct Disturbance {
    double run_seconds = 0.0;  // the run's time by the interval timer
    int64_t involuntary_switches = 0, voluntary_switches = 0;
    double run_queue_seconds = 0.0, steal_seconds = 0.0, stall_seconds = 0.0;
    // The run-queue wait beyond the wake-ups' allowance, the steal and the stalls.
    double taken_seconds = 0.0;
    // The timed work on the wall clock, what the time line left out of it
    // (its waits for a processor and stops) and what other work took that
    // stayed in (the waits that could not be left out, and the steal).
    double wall_seconds = 0.0, left_out_seconds = 0.0, remaining_seconds = 0.0, unattributed_seconds = 0.0;
    // The measurement on the wall clock, from its first reading to its last.
    double elapsed_seconds = 0.0;
    int processor = -1, processors = 0;  // the thread's last processor; the machine's
    // Other work's share of the processor the thread stayed on (-1: unknown:
    // it moved, or the measurement was too short for the ticks).
    double other_work_share = -1.0;
    double runnable_tasks = 0.0;         // the machine's runnable tasks on average (0: not sampled)
    // The share of those samples with more runnable tasks than processors.
    double busy_sample_share = 0.0;
    int64_t stops = 0;
    double stopped_seconds = 0.0;
    unsigned marks = 0;  // MarkCause bits
    bool disturbed = false;  // marked for any cause
};

// The causes of a mark for the figures (the rules above).
unsigned disturbance_marks(const Disturbance& d);
// A cause's short name, as the JSON's "cause" and the batch run's count give it.
const char* mark_cause_name(int cause_index);
// One cause of a mark with its figures ("shared processor: 251 preemptions a
// second") into text.
void mark_text(const Disturbance& d, int cause_index, char* text, std::size_t size);
// Every cause of the mark, "; " between them.
std::string marks_text(const Disturbance& d);

struct AccessBucketCount {
    int64_t lower_nanos, upper_nanos;  // the bucket holds times from lower to before upper
    int64_t count;
};

// One measurement's distribution of access times, in seconds.
struct AccessTimesReport {
    std::string key;    // which measurement (the keys below)
    std::string label;  // its name in the log section
    int64_t count = 0;
    double min_seconds = 0.0, mean_seconds = 0.0, stddev_seconds = 0.0, max_seconds = 0.0;
    double p50_seconds = 0.0, p90_seconds = 0.0, p99_seconds = 0.0, p99_9_seconds = 0.0, p99_99_seconds = 0.0;
    // The 95 % intervals of the median and the 99th percentile (from the
    // ranks, see histogram_percentile_interval).
    double p50_low_seconds = 0.0, p50_high_seconds = 0.0, p99_low_seconds = 0.0, p99_high_seconds = 0.0;
    std::vector<AccessBucketCount> buckets;  // the non-empty ones, shortest times first
    Disturbance disturbance;
    // The half-width of the 95 % interval of the mean (and of the
    // measurement's figure, the timer's time an access), from this run's
    // accesses and the means of the measurement's runs; 0 when unknown.
    double interval_half_seconds = 0.0;
    int runs = 0;  // the measurement's runs
};

// The distribution of a measurement among those kept, or null.
const AccessTimesReport* find_access_times(const std::vector<AccessTimesReport>& kept, const std::string& key);

// Keys: a raw measurement (kind 0 read, 1 write), one half of a FAT latency
// (first or last quarter of the file), a built-in mix, a user case by its
// place in the report's list.
std::string raw_times_key(int kind, int32_t record_bytes);
std::string fat_times_key(int write, bool last_quarter);
std::string application_times_key(int index);
std::string user_times_key(std::size_t index);

struct CacheVerdict {
    std::string verdict;  // "none", "between", "about" or "larger"; empty until known
    std::optional<int64_t> lower_bytes, upper_bytes;
    std::string text;  // the verdict as the log prints it
};

struct RawRowReport {
    int32_t record_bytes = 0;
    std::optional<double> read_seconds, write_seconds;
};

struct RawOverheadReport {
    std::optional<double> read_seconds, write_seconds;
    std::optional<double> read_accesses_per_second, write_accesses_per_second;
    bool plausible = false;
    // The raw rows whose times the overheads come from (-1: none).
    int read_row = -1, write_row = -1;
};

struct ApplicationReport {
    std::string name;
    std::optional<double> io_per_second, relative;
    bool failed = false;  // its accesses failed; without a rate and not failed, the FAT time exceeded its time
};

struct UserCaseReport {
    std::string name;
    std::optional<double> io_per_second;
    bool cancelled = false;
    std::string reason;
};

// A measurement that ran without its cache flush (the cache fill file could
// not be made): its figure may have come from the drive's caches.
struct UnflushedMeasurement {
    std::string measurement;  // its name, as the log names it
    std::string figure;       // where its figure lies in the JSON report (a JSON pointer)
};

// The check of the clock at the start of the run: the interval timer's error
// (its time less the work's own: the access clock's less the waits for a
// processor left out, which are given too) on spin_seconds of busy work and
// on blocking_seconds of sleeps, one access clock reading's cost and one
// polling pass of the timer, and what the check took.
struct ClockCheck {
    bool checked = false;
    double spin_seconds = 0.0, spin_error_seconds = 0.0, spin_left_out_seconds = 0.0;
    double blocking_seconds = 0.0, blocking_error_seconds = 0.0, blocking_left_out_seconds = 0.0;
    double reading_seconds = 0.0, polling_pass_seconds = 0.0, check_seconds = 0.0;
};

// Every raw row and every mix is in the record from the start of the run;
// one that did not run has no figures.
struct RunReport {
    std::string started;  // ISO 8601
    std::vector<std::string> options;
    std::string drive_letter, host_directory, filesystem, device, io_mode;
    std::optional<int64_t> direct_io_unit_bytes;
    std::optional<int64_t> test_file_bytes;
    int duration_minutes = 0;
    ClockCheck clock_check;
    CacheVerdict deferred_write_cache, read_cache;
    std::optional<double> write_rate_bytes_per_second, read_rate_bytes_per_second;
    // The half-widths of their 95 % intervals in seconds a byte, from the
    // spread of the creation's steps and of the probe's reads; none from
    // fewer than two.
    std::optional<double> write_rate_half_seconds_per_byte, read_rate_half_seconds_per_byte;
    // The time lines of the creation's steps, the read-cache probe's blocks
    // and the read-rate probe's reads, each over the probe's timed work.
    std::optional<Disturbance> creation_time_line, read_cache_time_line, read_rate_time_line;
    std::optional<double> fat_read_latency_seconds, fat_write_latency_seconds;
    std::vector<RawRowReport> raw;
    std::optional<RawOverheadReport> raw_overhead;
    std::vector<ApplicationReport> applications;
    std::vector<UserCaseReport> user_cases;
    std::vector<AccessTimesReport> access_times;  // by key, in the order measured
    std::vector<std::string> warnings;
    std::string raw_suite = "not run", applications_suite = "not run", user_suite = "not run";
    int exit_status = 0;
    std::vector<UnflushedMeasurement> cache_not_flushed;
    int interrupted_by_signal = 0;  // the signal that ended the run, 0 for none
    // The results data file written last, by its full host path; empty while
    // none (the JSON report does not carry it).
    std::string results_file_path;
};

extern RunReport Run_Report;
// An empty report, as before any run.
void reset_report_state();

// A fresh report for a new run: the start time and the options as given.
void start_run_report(int argc, char** argv);

// The schema version of the JSON report: 2 added the access time
// distributions, 3 the causes of their marks, 4 the probes' intervals.
constexpr int REPORT_SCHEMA_VERSION = 4;

// How a figure is shown: its unit against the record's (MILLISECONDS_PER_SECOND
// for seconds shown in milliseconds), the width and the decimals of its text.
struct FigureShape {
    double shown_per_unit;
    int width;
    int decimals;
};

// One figure of the run: the value goes into its slot of the record at full
// precision, and its text (figure_text of the stored value in the shape) is
// printed with the format (one %s) to the active window and the log.
void report_figure(std::optional<double>* slot, double value, FigureShape shape, const char* format);
// The same with a format of its own for the window and for the log.
void report_figure(std::optional<double>* slot, double value, FigureShape shape, const char* window_format,
                   const char* log_format);

// Writes a cache verdict (the text after its line's label, formatted once)
// with a line end to the Result window and the log, and keeps it as printed
// in the run's report with its kind and bounds.
void report_cache_verdict(CacheVerdict* verdict, const char* kind, std::optional<int64_t> lower_bytes,
                          std::optional<int64_t> upper_bytes, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Notes a warning shown to the user (numbered message text, without its line end).
void report_warning(const char* text);
// A signal's name as the report and standard error give it ("SIGTERM");
// empty for a number without one.
std::string signal_name(int sig);
