// The JSON report, written with nlohmann-json.
#include "report/json_report.h"
#include "state/run_state.h"
#include "common/byte_text.h"
#include "report/report_keys.h"
#include "common/interval.h"
#include "common/files.h"
#include "platform/console.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
using nlohmann::json;
namespace key = report_key;

// Bucket bounds are held in nanoseconds, while the report gives its times in seconds.
constexpr double SECONDS_PER_NANO = 1e-9;

// A missing value is written as null rather than left out, so the key is there in either case and
// a reader can tell "not measured" from a measured 0.
template <typename T>
json or_null(const std::optional<T>& value)
{
    return value ? json(*value) : json(nullptr);
}

// Host names and user texts are bytes; the report carries every text as
// valid UTF-8 (the writer would throw on anything else).
void make_valid_utf8(json& value)
{
    // Objects and arrays are walked down to their strings, which are replaced in place; numbers,
    // booleans and nulls stay as they are. Iterating over an object yields its values, so the keys
    // are not converted: they have to be valid UTF-8 already, as the writer dumps them strictly
    // too.
    if (value.is_string()) value = valid_utf8(value.get_ref<const std::string&>());
    else if (value.is_structured())
        for (json& item : value) make_valid_utf8(item);
}

// A verdict with the interval of the cache's size as the probe resolved it:
// between its bounds, above the lower one where there is no upper one
// ("larger"), none where it found no cache.
json cache_json(const CacheVerdict& c)
{
    // An empty verdict makes the whole object null. Otherwise the interval hangs on the lower
    // bound: 65536 with no upper bound gives [65536, null], while no lower bound gives null even
    // if an upper one is set.
    if (c.verdict.empty()) return nullptr;
    return {{key::VERDICT, c.verdict},
            {key::LOWER_BYTES, or_null(c.lower_bytes)},
            {key::UPPER_BYTES, or_null(c.upper_bytes)},
            {key::TEXT, c.text},
            {key::INTERVAL_BYTES, c.lower_bytes ? json::array({*c.lower_bytes, or_null(c.upper_bytes)}) : json(nullptr)}};
}
// A measured time's own time line: the timed work on the wall clock, the
// waits for a processor left out of it, and what other work took that stayed
// in (its figure is disturbed beyond the bound).
json time_line_json(const Disturbance& d)
{
    json marks = json::array();
    for (int k = 0; k < MARK_CAUSES; ++k) {
        // Bit k of marks stands for cause k, so a value of 2 selects cause 1 alone. The causes
        // therefore come out in ascending order of k, and with no bit set the result is an empty
        // array, not null.
        if (!(d.marks & (1u << k))) continue;
        char text[96];
        mark_text(d, k, text, sizeof text);
        // The JSON value takes its own copy of the text, so the buffer can be used again for the
        // next cause.
        marks.push_back({{key::CAUSE, mark_cause_name(k)}, {key::TEXT, text}});
    }
    return {{key::WALL_SECONDS, d.wall_seconds},
            {key::LEFT_OUT_SECONDS, d.left_out_seconds},
            {key::REMAINING_SECONDS, d.remaining_seconds},
            {key::DISTURBED, d.disturbed},
            {key::MARKS, marks}};
}
// For the probes' time lines, which may be absent: a probe without one shows as null instead of as
// a line of zeros.
json time_line_json(const std::optional<Disturbance>& d) { return d ? time_line_json(*d) : json(nullptr); }

// A figure's 95 % interval as [low, high]; a bound that does not exist (a
// rate whose time's interval reaches 0) is null. Null without the figure or
// without its measurement's spread.
json interval_json(double low, std::optional<double> high) { return json::array({low, or_null(high)}); }

// The half-width of a measurement's interval, when it has one.
std::optional<double> half_width(const RunReport& r, const std::string& times_key)
{
    const AccessTimesReport* t = find_access_times(r.access_times, times_key);
    // A single access has no spread to build an interval from, so it is treated like a measurement
    // that was not made. The intervals derived from this half-width then become null as well.
    if (!t || t->count < 2) return std::nullopt;
    return t->interval_half_seconds;
}

json time_interval(const std::optional<double>& seconds, const std::optional<double>& half)
{
    if (!seconds || !half) return nullptr;
    // A time cannot be negative, so the lower end stops at 0: 0.003 s with a half-width of 0.005 s
    // gives [0, 0.008], not [-0.002, 0.008].
    return interval_json(std::max(*seconds - *half, 0.0), *seconds + *half);
}

// A rate of one over a time of that half-width, scaled (a relative figure):
// the interval of the time carried through.
json rate_interval(const std::optional<double>& rate, const std::optional<double>& half, double scale = 1.0)
{
    // The half-width belongs to the time behind the rate, in seconds, not to the rate itself. A
    // rate of 0 or less has no such time, so it gets no interval.
    if (!rate || *rate <= 0.0 || !half) return nullptr;
    double low, high;
    rate_interval_of(*rate, *half, scale, &low, &high);
    // JSON has no infinity, so an upper end that is not finite becomes null. At 100 a second the
    // time is 0.01 s; a half-width of 0.01 s or more lets that time reach 0, and the rate then has
    // no upper bound.
    return interval_json(low, std::isfinite(high) ? std::optional<double>(high) : std::nullopt);
}

// A FAT latency's, two thirds of the difference of its halves' times.
std::optional<double> fat_half_width(const RunReport& r, int write)
{
    // The first and the last quarter are two separate measurements under their own keys; if either
    // has no half-width, the latency has none.
    std::optional<double> first = half_width(r, fat_times_key(write, false)), last = half_width(r, fat_times_key(write, true));
    if (!first || !last) return std::nullopt;
    // The latency is a difference, yet the uncertainties of its two terms add up, as squares, and
    // do not cancel. The result is scaled by the same two thirds as the latency: half-widths of
    // 0.003 s and 0.004 s give 0.005 s, then about 0.0033 s.
    return 2.0 / 3.0 * std::sqrt(*first * *first + *last * *last);
}

// A measurement's distribution of access times and its disturbance; null
// when the measurement was not made or failed.
json access_times_json(const RunReport& r, const std::string& times_key)
{
    const AccessTimesReport* t = find_access_times(r.access_times, times_key);
    if (!t) return nullptr;
    // A bucket becomes a plain array of three numbers: lower bound, upper bound, count.
    // write_indented keeps such an array on one line, so turning it into an object would spread it
    // over several.
    json buckets = json::array();
    for (const AccessBucketCount& b : t->buckets)
        buckets.push_back({static_cast<double>(b.lower_nanos) * SECONDS_PER_NANO,
                           static_cast<double>(b.upper_nanos) * SECONDS_PER_NANO, b.count});
    const Disturbance& d = t->disturbance;
    // The bounds are written beside the measured disturbance, so the report can be judged without
    // knowing the program's constants. Values that mean "unknown" become null: a negative
    // processor or share of other work, a processor count of 0. The share of busy samples depends
    // on runnable_tasks being above 0, not on its own value. An elapsed time of 0 gives 0
    // preemptions per second instead of a division by 0. With fewer than two accesses the three
    // intervals are null, the same limit as in half_width.
    return {{key::COUNT, t->count},
            {key::MIN_SECONDS, t->min_seconds},
            {key::MEAN_SECONDS, t->mean_seconds},
            {key::STDDEV_SECONDS, t->stddev_seconds},
            {key::P50_SECONDS, t->p50_seconds},
            {key::P90_SECONDS, t->p90_seconds},
            {key::P99_SECONDS, t->p99_seconds},
            {key::P99_9_SECONDS, t->p99_9_seconds},
            {key::P99_99_SECONDS, t->p99_99_seconds},
            {key::MAX_SECONDS, t->max_seconds},
            {key::BUCKETS, buckets},
            {key::DISTURBED, d.disturbed},
            {key::DISTURBANCE,
             {{key::RUN_SECONDS, d.run_seconds},
              {key::INVOLUNTARY_CONTEXT_SWITCHES, d.involuntary_switches},
              {key::VOLUNTARY_CONTEXT_SWITCHES, d.voluntary_switches},
              {key::RUN_QUEUE_SECONDS, d.run_queue_seconds},
              {key::STEAL_SECONDS, d.steal_seconds},
              {key::STALL_SECONDS, d.stall_seconds},
              {key::TAKEN_SECONDS, d.taken_seconds},
              {key::WAKEUP_ALLOWANCE_SECONDS, WAKEUP_ALLOWANCE_SECONDS},
              {key::BOUND_FRACTION, DISTURBANCE_BOUND_FRACTION},
              {key::ELAPSED_SECONDS, d.elapsed_seconds},
              {key::PREEMPTIONS_PER_SECOND,
               d.elapsed_seconds > 0.0 ? static_cast<double>(d.involuntary_switches) / d.elapsed_seconds : 0.0},
              {key::PREEMPTION_BOUND_PER_SECOND, PREEMPTION_BOUND_PER_SECOND},
              {key::STEAL_BOUND_FRACTION, STEAL_BOUND_FRACTION},
              {key::LEFT_OUT_BOUND_FRACTION, LEFT_OUT_BOUND_FRACTION},
              {key::PROCESSOR, d.processor >= 0 ? json(d.processor) : json(nullptr)},
              {key::PROCESSORS, d.processors > 0 ? json(d.processors) : json(nullptr)},
              {key::OTHER_WORK_SHARE, d.other_work_share >= 0.0 ? json(d.other_work_share) : json(nullptr)},
              {key::OTHER_WORK_BOUND_FRACTION, OTHER_WORK_BOUND_FRACTION},
              {key::RUNNABLE_TASKS, d.runnable_tasks > 0.0 ? json(d.runnable_tasks) : json(nullptr)},
              {key::BUSY_SAMPLE_SHARE, d.runnable_tasks > 0.0 ? json(d.busy_sample_share) : json(nullptr)},
              {key::BUSY_SAMPLE_BOUND_FRACTION, BUSY_SAMPLE_BOUND_FRACTION},
              {key::STOPS, d.stops},
              {key::STOPPED_SECONDS, d.stopped_seconds}}},
            {key::TIME_LINE, time_line_json(d)},
            {key::INTERVAL_MEAN_SECONDS,
             t->count >= 2 ? time_interval(t->mean_seconds, t->interval_half_seconds) : json(nullptr)},
            {key::RUNS, t->runs},
            {key::INTERVAL_P50_SECONDS,
             t->count >= 2 ? interval_json(t->p50_low_seconds, t->p50_high_seconds) : json(nullptr)},
            {key::INTERVAL_P99_SECONDS,
             t->count >= 2 ? interval_json(t->p99_low_seconds, t->p99_high_seconds) : json(nullptr)}};
}
// How far the clock can be trusted, from the check at the run's start; null
// when the run ended before it.
json clock_check_json(const ClockCheck& c)
{
    if (!c.checked) return nullptr;
    return {{key::SPIN_SECONDS, c.spin_seconds},
            {key::SPIN_ERROR_SECONDS, c.spin_error_seconds},
            {key::SPIN_LEFT_OUT_SECONDS, c.spin_left_out_seconds},
            {key::BLOCKING_SECONDS, c.blocking_seconds},
            {key::BLOCKING_ERROR_SECONDS, c.blocking_error_seconds},
            {key::BLOCKING_LEFT_OUT_SECONDS, c.blocking_left_out_seconds},
            {key::READING_SECONDS, c.reading_seconds},
            {key::POLLING_PASS_SECONDS, c.polling_pass_seconds},
            {key::CHECK_SECONDS, c.check_seconds}};
}

// An access overhead, its row's time less its transfer and the FAT latency:
// their intervals combined.
std::optional<double> overhead_half_width(const RunReport& r, int row, int write)
{
    // A negative row means there is none to take. It has to be ruled out before the cast, which
    // would turn -1 into a huge index.
    if (row < 0 || static_cast<std::size_t>(row) >= r.raw.size()) return std::nullopt;
    // The row leads to its record size, and the size to the key of the measurement, so the
    // half-width comes from the very row the overhead was worked out from.
    std::optional<double> time = half_width(r, raw_times_key(write, r.raw[static_cast<std::size_t>(row)].record_bytes));
    std::optional<double> fat = fat_half_width(r, write);
    if (!time || !fat) return std::nullopt;
    // Two uncertainties enter, the row's time and the FAT latency, and add up as squares: 0.006 s
    // and 0.008 s give 0.010 s. The transfer contributes none of its own here.
    return std::sqrt(*time * *time + *fat * *fat);
}

// Indented like dump(2), except that an array of plain values stays on one
// line: a distribution's buckets are thousands of three-number arrays.
void write_indented(const json& value, int depth, std::string& out)
{
    // Depth counts the levels above this value, at two blanks each. At depth 1 the items stand
    // four blanks in and the closing bracket two.
    const std::string inner(static_cast<std::size_t>(2 * (depth + 1)), ' ');
    const std::string outer(static_cast<std::size_t>(2 * depth), ' ');
    // One nested array or object is enough to make an array not plain. The list of buckets is thus
    // broken into lines, while the buckets inside it are not.
    bool plain = value.is_array() && std::none_of(value.begin(), value.end(),
                                                  [](const json& item) { return item.is_structured(); });
    if (!value.is_structured() || value.empty() || plain) {
        // Scalars, empty containers and plain arrays end the recursion here. The strict handler
        // throws on text that is not valid UTF-8, so make_valid_utf8 must have run over the value
        // before.
        out += value.dump(-1, ' ', false, json::error_handler_t::strict);
        return;
    }
    out += value.is_object() ? "{\n" : "[\n";
    bool first = true;
    for (auto item = value.begin(); item != value.end(); ++item) {
        // The comma goes before an item, not after it, because JSON allows none behind the last
        // one.
        if (!first) out += ",\n";
        first = false;
        out += inner;
        // The iterator has a key only inside an object; asking for it in an array throws. Dumping
        // the key as a JSON string adds its quotes and escapes.
        if (value.is_object()) out += json(item.key()).dump() + ": ";
        write_indented(item.value(), depth + 1, out);
    }
    out += "\n" + outer + (value.is_object() ? "}" : "]");
}
}  // namespace

std::string json_report_text(const RunReport& r)
{
    // Made an array at once, so a run without raw rows reports [] and not null, as a default JSON
    // value would.
    json raw = json::array();
    for (const RawRowReport& row : r.raw) {
        raw.push_back({{key::RECORD_BYTES, row.record_bytes},
                       {key::READ_SECONDS, or_null(row.read_seconds)},
                       {key::WRITE_SECONDS, or_null(row.write_seconds)},
                       {key::INTERVAL_READ_SECONDS,
                        time_interval(row.read_seconds, half_width(r, raw_times_key(0, row.record_bytes)))},
                       {key::INTERVAL_WRITE_SECONDS,
                        time_interval(row.write_seconds, half_width(r, raw_times_key(1, row.record_bytes)))},
                       {key::READ_ACCESS_TIMES, access_times_json(r, raw_times_key(0, row.record_bytes))},
                       {key::WRITE_ACCESS_TIMES, access_times_json(r, raw_times_key(1, row.record_bytes))}});
    }
    json overhead = nullptr;
    if (r.raw_overhead) {
        const RawOverheadReport& o = *r.raw_overhead;
        // Reading and writing each name their own row, so the two half-widths may come from
        // different record sizes.
        std::optional<double> read_half = overhead_half_width(r, o.read_row, 0),
                              write_half = overhead_half_width(r, o.write_row, 1);
        // The accesses per second are one over the overhead time, so the intervals of both figures
        // start from the same half-width in seconds.
        overhead = {{key::READ_SECONDS, or_null(o.read_seconds)},
                    {key::WRITE_SECONDS, or_null(o.write_seconds)},
                    {key::READ_ACCESSES_PER_SECOND, or_null(o.read_accesses_per_second)},
                    {key::WRITE_ACCESSES_PER_SECOND, or_null(o.write_accesses_per_second)},
                    {key::PLAUSIBLE, o.plausible},
                    {key::INTERVAL_READ_SECONDS, time_interval(o.read_seconds, read_half)},
                    {key::INTERVAL_WRITE_SECONDS, time_interval(o.write_seconds, write_half)},
                    {key::INTERVAL_READ_ACCESSES_PER_SECOND, rate_interval(o.read_accesses_per_second, read_half)},
                    {key::INTERVAL_WRITE_ACCESSES_PER_SECOND, rate_interval(o.write_accesses_per_second, write_half)}};
    }
    json applications = json::array();
    for (std::size_t k = 0; k < r.applications.size(); ++k) {
        const ApplicationReport& a = r.applications[k];
        // The position in the list is the link to the measurement: the same k must name the same
        // test in application_times_key.
        std::optional<double> half = half_width(r, application_times_key(static_cast<int>(k)));
        // The relative figure is the rate times a constant, recovered here by division so that the
        // rate's interval can be scaled by it. With 250 a second and a relative 1.25 it is 0.005;
        // a half-width of 0.001 s puts the rate between 200 and 333.3, hence the relative figure
        // between 1 and about 1.67. It stays 0, and the interval null, when a figure is missing or
        // the rate is not above 0.
        double per_reference = a.relative && a.io_per_second && *a.io_per_second > 0.0 ? *a.relative / *a.io_per_second : 0.0;
        applications.push_back({{key::NAME, a.name},
                                {key::IO_PER_SECOND, or_null(a.io_per_second)},
                                {key::RELATIVE, or_null(a.relative)},
                                {key::INTERVAL_IO_PER_SECOND, rate_interval(a.io_per_second, half)},
                                {key::INTERVAL_RELATIVE,
                                 per_reference > 0.0 ? rate_interval(a.io_per_second, half, per_reference) : json(nullptr)},
                                {key::ACCESS_TIMES, access_times_json(r, application_times_key(static_cast<int>(k)))}});
    }
    json user = json::array();
    for (std::size_t k = 0; k < r.user_cases.size(); ++k) {
        const UserCaseReport& u = r.user_cases[k];
        // A cancelled case keeps its place with its reason instead of being skipped, so positions
        // in the report agree with the k that user_times_key is given.
        user.push_back({{key::NAME, u.name},
                        {key::IO_PER_SECOND, or_null(u.io_per_second)},
                        {key::INTERVAL_IO_PER_SECOND, rate_interval(u.io_per_second, half_width(r, user_times_key(k)))},
                        {key::CANCELLED, u.cancelled},
                        {key::REASON, u.reason},
                        {key::ACCESS_TIMES, access_times_json(r, user_times_key(k))}});
    }
    // All four quarters get their key, with null for one that was not measured. These are the same
    // measurements from which fat_half_width takes the latencies' intervals.
    json fat_times = json::object();
    for (int write = 0; write <= 1; ++write)
        for (bool last : {false, true})
            fat_times[write ? (last ? key::WRITE_LAST_QUARTER : key::WRITE_FIRST_QUARTER)
                            : (last ? key::READ_LAST_QUARTER : key::READ_FIRST_QUARTER)] =
                access_times_json(r, fat_times_key(write, last));
    // The library's default object type sorts its keys, so the order of the entries here does not
    // set their order in the file.
    json report = {
        {key::SCHEMA_VERSION, REPORT_SCHEMA_VERSION},
        {key::VERSION, QUORVANE_VERSION},
        {key::STARTED, r.started},
        {key::OPTIONS, r.options},
        {key::DRIVE,
         {{key::LETTER, r.drive_letter},
          {key::HOST_DIRECTORY, r.host_directory},
          {key::FILESYSTEM, r.filesystem},
          {key::DEVICE, r.device},
          {key::IO_MODE, r.io_mode},
          {key::DIRECT_IO_UNIT_BYTES, or_null(r.direct_io_unit_bytes)}}},
        {key::CLOCK_CHECK, clock_check_json(r.clock_check)},
        {key::TEST_FILE_BYTES, or_null(r.test_file_bytes)},
        {key::DURATION_MINUTES, r.duration_minutes},
        {key::DEFERRED_WRITE_CACHE, cache_json(r.deferred_write_cache)},
        {key::READ_CACHE, cache_json(r.read_cache)},
        {key::WRITE_RATE_BYTES_PER_SECOND, or_null(r.write_rate_bytes_per_second)},
        {key::READ_RATE_BYTES_PER_SECOND, or_null(r.read_rate_bytes_per_second)},
        {key::INTERVAL_WRITE_RATE_BYTES_PER_SECOND,
         rate_interval(r.write_rate_bytes_per_second, r.write_rate_half_seconds_per_byte)},
        {key::INTERVAL_READ_RATE_BYTES_PER_SECOND,
         rate_interval(r.read_rate_bytes_per_second, r.read_rate_half_seconds_per_byte)},
        {key::PROBE_TIME_LINES,
         {{key::CREATION, time_line_json(r.creation_time_line)},
          {key::READ_CACHE, time_line_json(r.read_cache_time_line)},
          {key::READ_RATE, time_line_json(r.read_rate_time_line)}}},
        {key::FAT_READ_LATENCY_SECONDS, or_null(r.fat_read_latency_seconds)},
        {key::FAT_WRITE_LATENCY_SECONDS, or_null(r.fat_write_latency_seconds)},
        {key::INTERVAL_FAT_READ_LATENCY_SECONDS, time_interval(r.fat_read_latency_seconds, fat_half_width(r, 0))},
        {key::INTERVAL_FAT_WRITE_LATENCY_SECONDS, time_interval(r.fat_write_latency_seconds, fat_half_width(r, 1))},
        {key::FAT_ACCESS_TIMES, fat_times},
        {key::RAW, raw},
        {key::RAW_OVERHEAD, overhead},
        {key::APPLICATIONS, applications},
        {key::USER_CASES, user},
        {key::WARNINGS, r.warnings},
        {key::SUITES, {{key::RAW, r.raw_suite}, {key::APPLICATIONS, r.applications_suite}, {key::USER, r.user_suite}}},
        {key::EXIT_STATUS, r.exit_status},
    };
    // What went wrong around the figures: measurements whose caches were not
    // flushed, and the signal that interrupted the run.
    json unflushed = json::array();
    for (const UnflushedMeasurement& u : r.cache_not_flushed)
        unflushed.push_back({{key::MEASUREMENT, u.measurement}, {key::FIGURE, u.figure}});
    report[key::CACHE_NOT_FLUSHED] = unflushed;
    // Set first so that the key exists for an undisturbed run too; a signal number above 0 then
    // replaces the null with an object.
    report[key::INTERRUPTED] = nullptr;
    if (r.interrupted_by_signal > 0) {
        report[key::INTERRUPTED] = {{key::SIGNAL, r.interrupted_by_signal},
                                    {key::NAME, signal_name(r.interrupted_by_signal)}};
    }
    // This must stay after the last text has gone in and before write_indented: a string added
    // later with invalid bytes would make the strict dump throw, and no report would come out.
    make_valid_utf8(report);
    // Doubles print with their full precision (round-trip), never rounded.
    std::string text;
    write_indented(report, 0, text);
    return text + "\n";
}

bool write_json_report()
{
    // An empty name means no JSON report is wanted. That counts as success, and it is settled
    // before any text is built.
    if (Json_Report_Name[0] == '\0') return true;
    std::string text = json_report_text(Run_Report);
    // The name "-" selects the program's output instead of a file. The result of that write is
    // returned directly, without a failure note from here.
    if (std::strcmp(Json_Report_Name, "-") == 0) return output_write(text);
    const char* reason = write_whole_file(Json_Report_Name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (reason) note_file_failure("JSON report", Json_Report_Name, "was not written", reason);
    // write_whole_file hands back a null pointer on success and otherwise the reason, which has
    // been noted together with the file's name by now.
    return reason == nullptr;
}
