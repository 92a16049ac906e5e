// The JSON report, written with nlohmann-json.
#include "report/json_report.h"
#include "bench/run_state.h"
#include "common/byte_text.h"
#include "common/files.h"
#include "platform/console.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
using nlohmann::json;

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
}  // namespace

std::string json_report_text(const RunReport& r)
{
    json raw = json::array();
    for (const RawRowReport& row : r.raw) {
        raw.push_back({{"record_bytes", row.record_bytes},
                       {"read_seconds", or_null(row.read_seconds)},
                       {"write_seconds", or_null(row.write_seconds)}});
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
    for (const ApplicationReport& a : r.applications) {
        applications.push_back(
            {{"name", a.name}, {"io_per_second", or_null(a.io_per_second)}, {"relative", or_null(a.relative)}});
    }
    json user = json::array();
    for (const UserCaseReport& u : r.user_cases)
        user.push_back({{"name", u.name},
                        {"io_per_second", or_null(u.io_per_second)},
                        {"cancelled", u.cancelled},
                        {"reason", u.reason}});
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
        {"fat_read_latency_seconds", or_null(r.fat_read_latency_seconds)},
        {"fat_write_latency_seconds", or_null(r.fat_write_latency_seconds)},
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
    return report.dump(2) + "\n";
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
