// The member names of the JSON report: the writer, the comparison's reader
// and the schema test all take them from here, so that none can spell one
// another way. A new member is a constant below and an entry in the list of
// its object (REPORT_OBJECTS); the schema test then asks
// docs/report.schema.json to describe it.
#pragma once
#include <cstddef>

namespace report_key {
// The report itself.
inline constexpr char SCHEMA_VERSION[] = "schema_version";
inline constexpr char VERSION[] = "version";
inline constexpr char STARTED[] = "started";
inline constexpr char OPTIONS[] = "options";
inline constexpr char DRIVE[] = "drive";
inline constexpr char TEST_FILE_BYTES[] = "test_file_bytes";
inline constexpr char DURATION_MINUTES[] = "duration_minutes";
inline constexpr char DEFERRED_WRITE_CACHE[] = "deferred_write_cache";
// Spelled once for two places, a cache verdict in the report itself and a time line within
// PROBE_TIME_LINES, so changing the text renames both members.
inline constexpr char READ_CACHE[] = "read_cache";
inline constexpr char WRITE_RATE_BYTES_PER_SECOND[] = "write_rate_bytes_per_second";
inline constexpr char READ_RATE_BYTES_PER_SECOND[] = "read_rate_bytes_per_second";
// The record holds this half-width in seconds a byte, but the name's unit is bytes a second. A
// bound is therefore the reciprocal of a time, and the two are not evenly spaced: 10 ns a byte
// with a half-width of 1 ns is 100 million bytes a second, between about 90.9 and 111 million.
inline constexpr char INTERVAL_WRITE_RATE_BYTES_PER_SECOND[] = "interval_write_rate_bytes_per_second";
inline constexpr char INTERVAL_READ_RATE_BYTES_PER_SECOND[] = "interval_read_rate_bytes_per_second";
inline constexpr char PROBE_TIME_LINES[] = "probe_time_lines";
inline constexpr char FAT_READ_LATENCY_SECONDS[] = "fat_read_latency_seconds";
inline constexpr char FAT_WRITE_LATENCY_SECONDS[] = "fat_write_latency_seconds";
inline constexpr char FAT_ACCESS_TIMES[] = "fat_access_times";
inline constexpr char RAW[] = "raw";  // also the raw suite's state in SUITES
inline constexpr char RAW_OVERHEAD[] = "raw_overhead";
inline constexpr char APPLICATIONS[] = "applications";  // also the application suite's state
inline constexpr char USER_CASES[] = "user_cases";
inline constexpr char WARNINGS[] = "warnings";
inline constexpr char SUITES[] = "suites";
inline constexpr char EXIT_STATUS[] = "exit_status";
inline constexpr char CACHE_NOT_FLUSHED[] = "cache_not_flushed";
inline constexpr char INTERRUPTED[] = "interrupted";

// An entry of CACHE_NOT_FLUSHED.
inline constexpr char MEASUREMENT[] = "measurement";
// The value is itself a JSON pointer into the report, made of member names, so renaming a member
// also changes what such pointers have to say.
inline constexpr char FIGURE[] = "figure";

// INTERRUPTED (besides NAME)
inline constexpr char SIGNAL[] = "signal";

// DRIVE
inline constexpr char LETTER[] = "letter";
inline constexpr char HOST_DIRECTORY[] = "host_directory";
inline constexpr char FILESYSTEM[] = "filesystem";
inline constexpr char DEVICE[] = "device";
inline constexpr char IO_MODE[] = "io_mode";
inline constexpr char DIRECT_IO_UNIT_BYTES[] = "direct_io_unit_bytes";

// DEFERRED_WRITE_CACHE and READ_CACHE
inline constexpr char VERDICT[] = "verdict";
// Either bound may be missing: the record keeps both as optionals, and an absent bound is not the
// same as 0 bytes.
inline constexpr char LOWER_BYTES[] = "lower_bytes";
inline constexpr char UPPER_BYTES[] = "upper_bytes";
inline constexpr char TEXT[] = "text";
inline constexpr char INTERVAL_BYTES[] = "interval_bytes";

// PROBE_TIME_LINES (besides READ_CACHE)
inline constexpr char CREATION[] = "creation";
inline constexpr char READ_RATE[] = "read_rate";

// FAT_ACCESS_TIMES: the four measurements the FAT latencies come from.
inline constexpr char READ_FIRST_QUARTER[] = "read_first_quarter";
// The record keeps this distribution under fat_times_key(0, true), which is fat.read.last. The two
// spellings are independent, and a change to one leaves the other as it was.
inline constexpr char READ_LAST_QUARTER[] = "read_last_quarter";
inline constexpr char WRITE_FIRST_QUARTER[] = "write_first_quarter";
inline constexpr char WRITE_LAST_QUARTER[] = "write_last_quarter";

// A row of RAW, and RAW_OVERHEAD.
inline constexpr char RECORD_BYTES[] = "record_bytes";
inline constexpr char READ_SECONDS[] = "read_seconds";
inline constexpr char WRITE_SECONDS[] = "write_seconds";
inline constexpr char READ_ACCESS_TIMES[] = "read_access_times";
inline constexpr char WRITE_ACCESS_TIMES[] = "write_access_times";
inline constexpr char READ_ACCESSES_PER_SECOND[] = "read_accesses_per_second";
inline constexpr char WRITE_ACCESSES_PER_SECOND[] = "write_accesses_per_second";
inline constexpr char PLAUSIBLE[] = "plausible";

// An entry of APPLICATIONS or USER_CASES.
inline constexpr char NAME[] = "name";
inline constexpr char IO_PER_SECOND[] = "io_per_second";
// A member of APPLICATION alone, as CANCELLED and REASON are of USER_CASE; NAME, IO_PER_SECOND and
// ACCESS_TIMES serve both.
inline constexpr char RELATIVE[] = "relative";
inline constexpr char CANCELLED[] = "cancelled";
inline constexpr char REASON[] = "reason";
inline constexpr char ACCESS_TIMES[] = "access_times";

// SUITES (besides RAW and APPLICATIONS)
inline constexpr char USER[] = "user";

// A distribution of access times.
inline constexpr char COUNT[] = "count";
inline constexpr char MIN_SECONDS[] = "min_seconds";
inline constexpr char MEAN_SECONDS[] = "mean_seconds";
inline constexpr char STDDEV_SECONDS[] = "stddev_seconds";
inline constexpr char P50_SECONDS[] = "p50_seconds";
inline constexpr char P90_SECONDS[] = "p90_seconds";
inline constexpr char P99_SECONDS[] = "p99_seconds";
// The underscore stands for the decimal point: the 99.9th percentile here and the 99.99th next.
inline constexpr char P99_9_SECONDS[] = "p99_9_seconds";
inline constexpr char P99_99_SECONDS[] = "p99_99_seconds";
inline constexpr char MAX_SECONDS[] = "max_seconds";
inline constexpr char BUCKETS[] = "buckets";
// Listed in a distribution and again in TIME_LINE, which the probes share, so a probe's time line
// carries the flag without a distribution around it.
inline constexpr char DISTURBED[] = "disturbed";
inline constexpr char DISTURBANCE[] = "disturbance";

// A distribution's DISTURBANCE.
inline constexpr char RUN_SECONDS[] = "run_seconds";
inline constexpr char INVOLUNTARY_CONTEXT_SWITCHES[] = "involuntary_context_switches";
inline constexpr char VOLUNTARY_CONTEXT_SWITCHES[] = "voluntary_context_switches";
inline constexpr char RUN_QUEUE_SECONDS[] = "run_queue_seconds";
inline constexpr char STEAL_SECONDS[] = "steal_seconds";
inline constexpr char STALL_SECONDS[] = "stall_seconds";
inline constexpr char TAKEN_SECONDS[] = "taken_seconds";
// Shares its identifier with a number in report.h, as do the keys for the preemption, steal,
// left-out, other-work and busy-sample bounds. Only the namespace keeps the text apart from the
// value: where both headers are included, a using directive for report_key at file level makes the
// bare name ambiguous.
inline constexpr char WAKEUP_ALLOWANCE_SECONDS[] = "wakeup_allowance_seconds";
inline constexpr char BOUND_FRACTION[] = "bound_fraction";
inline constexpr char ELAPSED_SECONDS[] = "elapsed_seconds";
// Disturbance has no field for this: it is involuntary_switches over elapsed_seconds, such as 251
// a second for 502 switches in 2 s, the quotient that disturbance_marks holds against the bound.
inline constexpr char PREEMPTIONS_PER_SECOND[] = "preemptions_per_second";
inline constexpr char PREEMPTION_BOUND_PER_SECOND[] = "preemption_bound_per_second";
inline constexpr char STEAL_BOUND_FRACTION[] = "steal_bound_fraction";
inline constexpr char LEFT_OUT_BOUND_FRACTION[] = "left_out_bound_fraction";
inline constexpr char PROCESSOR[] = "processor";
inline constexpr char PROCESSORS[] = "processors";
// The record uses -1 for an unknown share, which is no fraction, so it has to be kept apart from
// 0, a processor without other work.
inline constexpr char OTHER_WORK_SHARE[] = "other_work_share";
inline constexpr char OTHER_WORK_BOUND_FRACTION[] = "other_work_bound_fraction";
inline constexpr char RUNNABLE_TASKS[] = "runnable_tasks";
inline constexpr char BUSY_SAMPLE_SHARE[] = "busy_sample_share";
inline constexpr char BUSY_SAMPLE_BOUND_FRACTION[] = "busy_sample_bound_fraction";
inline constexpr char STOPS[] = "stops";
inline constexpr char STOPPED_SECONDS[] = "stopped_seconds";

// A measured time's TIME_LINE (besides DISTURBED), in a distribution and in
// PROBE_TIME_LINES.
inline constexpr char TIME_LINE[] = "time_line";
inline constexpr char WALL_SECONDS[] = "wall_seconds";
// Includes the stops, which STOPPED_SECONDS gives separately, so adding the two would count them
// twice; waits_left_out subtracts them for its bound.
inline constexpr char LEFT_OUT_SECONDS[] = "left_out_seconds";
inline constexpr char REMAINING_SECONDS[] = "remaining_seconds";
// A list of objects with CAUSE and TEXT, whereas the record packs the causes into bits: a marks
// value of 9 stands for two causes, "shared processor" and "stopped".
inline constexpr char MARKS[] = "marks";
// The heading's CLOCK_CHECK.
inline constexpr char CLOCK_CHECK[] = "clock_check";
inline constexpr char SPIN_SECONDS[] = "spin_seconds";
inline constexpr char SPIN_ERROR_SECONDS[] = "spin_error_seconds";
inline constexpr char BLOCKING_SECONDS[] = "blocking_seconds";
inline constexpr char BLOCKING_ERROR_SECONDS[] = "blocking_error_seconds";
inline constexpr char SPIN_LEFT_OUT_SECONDS[] = "spin_left_out_seconds";
inline constexpr char BLOCKING_LEFT_OUT_SECONDS[] = "blocking_left_out_seconds";
inline constexpr char READING_SECONDS[] = "reading_seconds";
inline constexpr char POLLING_PASS_SECONDS[] = "polling_pass_seconds";
inline constexpr char CHECK_SECONDS[] = "check_seconds";
// Intervals: [low, high] of a figure's 95 % interval, beside the figure.
inline constexpr char INTERVAL_MEAN_SECONDS[] = "interval_mean_seconds";
// The record keeps the mean's interval as one half-width, but this one as separate low and high
// values, so it need not be centred on the median.
inline constexpr char INTERVAL_P50_SECONDS[] = "interval_p50_seconds";
inline constexpr char INTERVAL_P99_SECONDS[] = "interval_p99_seconds";
inline constexpr char INTERVAL_READ_SECONDS[] = "interval_read_seconds";
inline constexpr char INTERVAL_WRITE_SECONDS[] = "interval_write_seconds";
inline constexpr char INTERVAL_IO_PER_SECOND[] = "interval_io_per_second";
inline constexpr char INTERVAL_RELATIVE[] = "interval_relative";
inline constexpr char INTERVAL_READ_ACCESSES_PER_SECOND[] = "interval_read_accesses_per_second";
inline constexpr char INTERVAL_WRITE_ACCESSES_PER_SECOND[] = "interval_write_accesses_per_second";
inline constexpr char INTERVAL_FAT_READ_LATENCY_SECONDS[] = "interval_fat_read_latency_seconds";
inline constexpr char INTERVAL_FAT_WRITE_LATENCY_SECONDS[] = "interval_fat_write_latency_seconds";
inline constexpr char RUNS[] = "runs";
// One of a TIME_LINE's MARKS (besides TEXT).
inline constexpr char CAUSE[] = "cause";
}  // namespace report_key

// One kind of object in the report and all its members: where the schema
// describes it (a JSON pointer to its "properties"), and its member names.
struct ReportObject {
    // Leads into the schema, not into a report: the path passes through "definitions" for shapes
    // described once for several places, and through "items" for the entries of a list.
    const char* schema_properties;
    // Borrowed, not owned: the array must outlive this object, as the lists below do by having
    // static storage.
    const char* const* members;
    // Needed for walking the list, which has no null entry at its end.
    std::size_t member_count;
};

// The members of each object, in the order the schema lists them.
namespace report_key::lists {
// The lists hold pointers to the key constants and no spelling of their own, so a key whose text
// changes above changes here too. Being nested in report_key, they can name the keys without a
// qualifier.
inline constexpr const char* REPORT[] = {
    SCHEMA_VERSION, VERSION, STARTED, OPTIONS, DRIVE, CLOCK_CHECK, TEST_FILE_BYTES, DURATION_MINUTES, DEFERRED_WRITE_CACHE,
    READ_CACHE, WRITE_RATE_BYTES_PER_SECOND, READ_RATE_BYTES_PER_SECOND, INTERVAL_WRITE_RATE_BYTES_PER_SECOND,
    INTERVAL_READ_RATE_BYTES_PER_SECOND, PROBE_TIME_LINES, FAT_READ_LATENCY_SECONDS,
    FAT_WRITE_LATENCY_SECONDS, INTERVAL_FAT_READ_LATENCY_SECONDS, INTERVAL_FAT_WRITE_LATENCY_SECONDS,
    FAT_ACCESS_TIMES, RAW, RAW_OVERHEAD, APPLICATIONS, USER_CASES, WARNINGS, SUITES,
    EXIT_STATUS, CACHE_NOT_FLUSHED, INTERRUPTED};
inline constexpr const char* UNFLUSHED[] = {MEASUREMENT, FIGURE};
inline constexpr const char* INTERRUPTION[] = {SIGNAL, NAME};
// The suffix keeps the list apart from the key DRIVE: a list called DRIVE in this inner namespace
// would hide the key from the lists after it. The same holds for CLOCK_CHECK_MEMBERS,
// TIME_LINE_MEMBERS and DISTURBANCE_MEMBERS.
inline constexpr const char* DRIVE_MEMBERS[] = {LETTER, HOST_DIRECTORY, FILESYSTEM, DEVICE, IO_MODE, DIRECT_IO_UNIT_BYTES};
// One list for both DEFERRED_WRITE_CACHE and READ_CACHE, which share the schema's
// /definitions/cache, so a member added here belongs to both.
inline constexpr const char* CACHE[] = {VERDICT, LOWER_BYTES, UPPER_BYTES, TEXT, INTERVAL_BYTES};
inline constexpr const char* FAT_TIMES[] = {READ_FIRST_QUARTER, READ_LAST_QUARTER, WRITE_FIRST_QUARTER,
                                            WRITE_LAST_QUARTER};
inline constexpr const char* RAW_ROW[] = {RECORD_BYTES, READ_SECONDS, WRITE_SECONDS, INTERVAL_READ_SECONDS,
                                          INTERVAL_WRITE_SECONDS, READ_ACCESS_TIMES, WRITE_ACCESS_TIMES};
// Unlike a raw row it has no RECORD_BYTES and no distributions. The rows the overheads come from,
// read_row and write_row in RawOverheadReport, have no member here.
inline constexpr const char* OVERHEAD[] = {READ_SECONDS,
                                           WRITE_SECONDS,
                                           READ_ACCESSES_PER_SECOND,
                                           WRITE_ACCESSES_PER_SECOND,
                                           PLAUSIBLE,
                                           INTERVAL_READ_SECONDS,
                                           INTERVAL_WRITE_SECONDS,
                                           INTERVAL_READ_ACCESSES_PER_SECOND,
                                           INTERVAL_WRITE_ACCESSES_PER_SECOND};
inline constexpr const char* APPLICATION[] = {NAME, IO_PER_SECOND, RELATIVE, INTERVAL_IO_PER_SECOND, INTERVAL_RELATIVE,
                                             ACCESS_TIMES};
inline constexpr const char* USER_CASE[] = {NAME, IO_PER_SECOND, INTERVAL_IO_PER_SECOND, CANCELLED, REASON, ACCESS_TIMES};
inline constexpr const char* SUITE_STATES[] = {RAW, APPLICATIONS, USER};
// A nested object appears here by its name only: the members of DISTURBANCE and TIME_LINE are in
// lists of their own, each with its own entry in REPORT_OBJECTS.
inline constexpr const char* TIMES[] = {COUNT,          MIN_SECONDS, MEAN_SECONDS, STDDEV_SECONDS, P50_SECONDS,
                                        P90_SECONDS,    P99_SECONDS, P99_9_SECONDS, P99_99_SECONDS, MAX_SECONDS,
                                        BUCKETS,        DISTURBED,   DISTURBANCE,  TIME_LINE, INTERVAL_MEAN_SECONDS, RUNS,
                                        INTERVAL_P50_SECONDS, INTERVAL_P99_SECONDS};
inline constexpr const char* PROBES[] = {CREATION, READ_CACHE, READ_RATE};
// The record's unattributed_seconds has no key here; mark_text gives it as a share of the run in
// the text of its mark.
inline constexpr const char* TIME_LINE_MEMBERS[] = {WALL_SECONDS, LEFT_OUT_SECONDS, REMAINING_SECONDS, DISTURBED,
                                                    MARKS};
inline constexpr const char* MARK[] = {CAUSE, TEXT};
inline constexpr const char* CLOCK_CHECK_MEMBERS[] = {
    SPIN_SECONDS,          SPIN_ERROR_SECONDS,        SPIN_LEFT_OUT_SECONDS, BLOCKING_SECONDS, BLOCKING_ERROR_SECONDS,
    BLOCKING_LEFT_OUT_SECONDS, READING_SECONDS,       POLLING_PASS_SECONDS,  CHECK_SECONDS};
// The bare names mean the text keys, because lookup reaches report_key before the global
// namespace, where report.h has numbers of the same names. PREEMPTION_LEAST_COUNT has no key, so a
// rate above the listed bound does not prove a mark: 2 switches in 0.05 s exceed it and set none.
inline constexpr const char* DISTURBANCE_MEMBERS[] = {
    RUN_SECONDS,   INVOLUNTARY_CONTEXT_SWITCHES, VOLUNTARY_CONTEXT_SWITCHES, RUN_QUEUE_SECONDS,
    STEAL_SECONDS, STALL_SECONDS,                TAKEN_SECONDS,              WAKEUP_ALLOWANCE_SECONDS,
    BOUND_FRACTION, ELAPSED_SECONDS, PREEMPTIONS_PER_SECOND, PREEMPTION_BOUND_PER_SECOND, STEAL_BOUND_FRACTION,
    LEFT_OUT_BOUND_FRACTION, PROCESSOR, PROCESSORS, OTHER_WORK_SHARE, OTHER_WORK_BOUND_FRACTION, RUNNABLE_TASKS,
    BUSY_SAMPLE_SHARE, BUSY_SAMPLE_BOUND_FRACTION, STOPS, STOPPED_SECONDS};
}  // namespace report_key::lists

// The array is taken by reference so that it keeps its length and N can be deduced; as a plain
// pointer it would lose it. MARK gives 2 and PROBES 3, and a name added to a list raises its count
// with no other change.
template <std::size_t N>
constexpr ReportObject report_object(const char* schema_properties, const char* const (&members)[N])
{
    return {schema_properties, members, N};
}

// Every kind of object the report holds.
inline constexpr ReportObject REPORT_OBJECTS[] = {
    report_object("/properties", report_key::lists::REPORT),
    report_object("/properties/drive/properties", report_key::lists::DRIVE_MEMBERS),
    report_object("/properties/clock_check/properties", report_key::lists::CLOCK_CHECK_MEMBERS),
    report_object("/definitions/cache/properties", report_key::lists::CACHE),
    report_object("/properties/fat_access_times/properties", report_key::lists::FAT_TIMES),
    report_object("/properties/raw/items/properties", report_key::lists::RAW_ROW),
    report_object("/properties/raw_overhead/properties", report_key::lists::OVERHEAD),
    report_object("/properties/applications/items/properties", report_key::lists::APPLICATION),
    report_object("/properties/user_cases/items/properties", report_key::lists::USER_CASE),
    report_object("/properties/suites/properties", report_key::lists::SUITE_STATES),
    report_object("/properties/cache_not_flushed/items/properties", report_key::lists::UNFLUSHED),
    report_object("/properties/interrupted/properties", report_key::lists::INTERRUPTION),
    report_object("/definitions/access_times/properties", report_key::lists::TIMES),
    report_object("/definitions/access_times/properties/disturbance/properties", report_key::lists::DISTURBANCE_MEMBERS),
    report_object("/properties/probe_time_lines/properties", report_key::lists::PROBES),
    report_object("/definitions/time_line/properties", report_key::lists::TIME_LINE_MEMBERS),
    report_object("/definitions/time_line/properties/marks/items/properties", report_key::lists::MARK),
};
