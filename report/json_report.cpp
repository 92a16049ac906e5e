// The JSON report, written with nlohmann-json.
#include "report/json_report.h"
#include "state/run_state.h"
#include "common/byte_text.h"
#include "common/files.h"
#include "platform/console.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
using nlohmann::json;

constexpr double SECONDS_PER_NANO = 1e-9;

template <typename T>
json or_null(const std::optional<T>& value)
{
    return value ? json(*value) : json(nullptr);
}

// Host names and user texts are bytes; the report carries every text as
// valid UTF-8 (the writer would throw on anything else).
void make_valid_utf8(json& value)
{
    if (value.is_string()) value = valid_utf8(value.get_ref<const std::string&>());
    else if (value.is_structured())
        for (json& item : value) make_valid_utf8(item);
}

json cache_json(const CacheVerdict& c)
{
    if (c.verdict.empty()) return nullptr;
    return {{"verdict", c.verdict},
            {"lower_bytes", or_null(c.lower_bytes)},
            {"upper_bytes", or_null(c.upper_bytes)},
            {"text", c.text}};
}
// A measured time's own time line: the timed work on the wall clock, the
// waits for a processor left out of it, and what other work took that stayed
// in (its figure is disturbed beyond the bound).
json time_line_json(const Disturbance& d)
{
    return {{"wall_seconds", d.wall_seconds},
            {"left_out_seconds", d.left_out_seconds},
            {"remaining_seconds", d.remaining_seconds},
            {"disturbed", d.disturbed}};
}
json time_line_json(const std::optional<Disturbance>& d) { return d ? time_line_json(*d) : json(nullptr); }

// A measurement's distribution of access times and its disturbance; null
// when the measurement was not made or failed.
json access_times_json(const RunReport& r, const std::string& key)
{
    const AccessTimesReport* t = find_access_times(r.access_times, key);
    if (!t) return nullptr;
    json buckets = json::array();
    for (const AccessBucketCount& b : t->buckets)
        buckets.push_back({static_cast<double>(b.lower_nanos) * SECONDS_PER_NANO,
                           static_cast<double>(b.upper_nanos) * SECONDS_PER_NANO, b.count});
    const Disturbance& d = t->disturbance;
    return {{"count", t->count},
            {"min_seconds", t->min_seconds},
            {"mean_seconds", t->mean_seconds},
            {"stddev_seconds", t->stddev_seconds},
            {"p50_seconds", t->p50_seconds},
            {"p90_seconds", t->p90_seconds},
            {"p99_seconds", t->p99_seconds},
            {"p99_9_seconds", t->p99_9_seconds},
            {"p99_99_seconds", t->p99_99_seconds},
            {"max_seconds", t->max_seconds},
            {"buckets", buckets},
            {"disturbed", d.disturbed},
            {"disturbance",
             {{"run_seconds", d.run_seconds},
              {"involuntary_context_switches", d.involuntary_switches},
              {"voluntary_context_switches", d.voluntary_switches},
              {"run_queue_seconds", d.run_queue_seconds},
              {"steal_seconds", d.steal_seconds},
              {"stall_seconds", d.stall_seconds},
              {"taken_seconds", d.taken_seconds},
              {"wakeup_allowance_seconds", WAKEUP_ALLOWANCE_SECONDS},
              {"bound_fraction", DISTURBANCE_BOUND_FRACTION}}},
            {"time_line", time_line_json(d)}};
}
// Indented like dump(2), except that an array of plain values stays on one
// line: a distribution's buckets are thousands of three-number arrays.
void write_indented(const json& value, int depth, std::string& out)
{
    const std::string inner(static_cast<std::size_t>(2 * (depth + 1)), ' ');
    const std::string outer(static_cast<std::size_t>(2 * depth), ' ');
    bool plain = value.is_array() && std::none_of(value.begin(), value.end(),
                                                  [](const json& item) { return item.is_structured(); });
    if (!value.is_structured() || value.empty() || plain) {
        out += value.dump(-1, ' ', false, json::error_handler_t::strict);
        return;
    }
    out += value.is_object() ? "{\n" : "[\n";
    bool first = true;
    for (auto item = value.begin(); item != value.end(); ++item) {
        if (!first) out += ",\n";
        first = false;
        out += inner;
        if (value.is_object()) out += json(item.key()).dump() + ": ";
        write_indented(item.value(), depth + 1, out);
    }
    out += "\n" + outer + (value.is_object() ? "}" : "]");
}
}  // namespace

std::string json_report_text(const RunReport& r)
{
    json raw = json::array();
    for (const RawRowReport& row : r.raw) {
        raw.push_back({{"record_bytes", row.record_bytes},
                       {"read_seconds", or_null(row.read_seconds)},
                       {"write_seconds", or_null(row.write_seconds)},
                       {"read_access_times", access_times_json(r, raw_times_key(0, row.record_bytes))},
                       {"write_access_times", access_times_json(r, raw_times_key(1, row.record_bytes))}});
    }
    json overhead = nullptr;
    if (r.raw_overhead) {
        const RawOverheadReport& o = *r.raw_overhead;
        overhead = {{"read_seconds", or_null(o.read_seconds)},
                    {"write_seconds", or_null(o.write_seconds)},
                    {"read_accesses_per_second", or_null(o.read_accesses_per_second)},
                    {"write_accesses_per_second", or_null(o.write_accesses_per_second)},
                    {"plausible", o.plausible}};
    }
    json applications = json::array();
    for (std::size_t k = 0; k < r.applications.size(); ++k) {
        const ApplicationReport& a = r.applications[k];
        applications.push_back({{"name", a.name},
                                {"io_per_second", or_null(a.io_per_second)},
                                {"relative", or_null(a.relative)},
                                {"access_times", access_times_json(r, application_times_key(static_cast<int>(k)))}});
    }
    json user = json::array();
    for (std::size_t k = 0; k < r.user_cases.size(); ++k) {
        const UserCaseReport& u = r.user_cases[k];
        user.push_back({{"name", u.name},
                        {"io_per_second", or_null(u.io_per_second)},
                        {"cancelled", u.cancelled},
                        {"reason", u.reason},
                        {"access_times", access_times_json(r, user_times_key(k))}});
    }
    json fat_times = json::object();
    for (int write = 0; write <= 1; ++write)
        for (bool last : {false, true})
            fat_times[std::string(write ? "write_" : "read_") + (last ? "last_quarter" : "first_quarter")] =
                access_times_json(r, fat_times_key(write, last));
    json report = {
        {"schema_version", REPORT_SCHEMA_VERSION},
        {"version", QUORVANE_VERSION},
        {"started", r.started},
        {"options", r.options},
        {"drive",
         {{"letter", r.drive_letter},
          {"host_directory", r.host_directory},
          {"filesystem", r.filesystem},
          {"device", r.device},
          {"io_mode", r.io_mode},
          {"direct_io_unit_bytes", or_null(r.direct_io_unit_bytes)}}},
        {"test_file_bytes", or_null(r.test_file_bytes)},
        {"duration_minutes", r.duration_minutes},
        {"deferred_write_cache", cache_json(r.deferred_write_cache)},
        {"read_cache", cache_json(r.read_cache)},
        {"write_rate_bytes_per_second", or_null(r.write_rate_bytes_per_second)},
        {"read_rate_bytes_per_second", or_null(r.read_rate_bytes_per_second)},
        {"probe_time_lines",
         {{"creation", time_line_json(r.creation_time_line)},
          {"read_cache", time_line_json(r.read_cache_time_line)},
          {"read_rate", time_line_json(r.read_rate_time_line)}}},
        {"fat_read_latency_seconds", or_null(r.fat_read_latency_seconds)},
        {"fat_write_latency_seconds", or_null(r.fat_write_latency_seconds)},
        {"fat_access_times", fat_times},
        {"raw", raw},
        {"raw_overhead", overhead},
        {"applications", applications},
        {"user_cases", user},
        {"warnings", r.warnings},
        {"suites", {{"raw", r.raw_suite}, {"applications", r.applications_suite}, {"user", r.user_suite}}},
        {"exit_status", r.exit_status},
    };
    make_valid_utf8(report);
    // Doubles print with their full precision (round-trip), never rounded.
    std::string text;
    write_indented(report, 0, text);
    return text + "\n";
}

bool write_json_report()
{
    if (Json_Report_Name[0] == '\0') return true;
    std::string text = json_report_text(Run_Report);
    if (std::strcmp(Json_Report_Name, "-") == 0) return output_write(text);
    const char* reason = write_whole_file(Json_Report_Name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (reason) note_file_failure("JSON report", Json_Report_Name, "was not written", reason);
    return reason == nullptr;
}
