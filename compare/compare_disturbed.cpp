// Disturbed figures of a JSON report.
#include "compare/compare_disturbed.h"
#include "report/report_keys.h"

#include <nlohmann/json.hpp>

namespace {
using nlohmann::json;
namespace key = report_key;

// True only for a member that is an object holding a boolean true under the disturbed key; an
// absent member or another type counts as undisturbed. The checks come first because operator[] on
// a const json needs a key that exists.
bool disturbed(const json& object, const char* member)
{
    if (!object.is_object() || !object.contains(member)) return false;
    const json& times = object[member];
    return times.is_object() && times.contains(key::DISTURBED) && times[key::DISTURBED].is_boolean() &&
           times[key::DISTURBED].get<bool>();
}
}  // namespace

std::set<std::string> disturbed_figures(const json& report)
{
    std::set<std::string> keys;
    if (!report.is_object()) return keys;
    // value() throws on anything but an object, hence the check above; an absent member gives the
    // empty default.
    const json fat = report.value(key::FAT_ACCESS_TIMES, json::object());
    struct Kind {
        const char* name;
        const char* first_quarter;
        const char* last_quarter;
        const char* raw_times;
    };
    constexpr Kind KINDS[] = {{"read", key::READ_FIRST_QUARTER, key::READ_LAST_QUARTER, key::READ_ACCESS_TIMES},
                              {"write", key::WRITE_FIRST_QUARTER, key::WRITE_LAST_QUARTER, key::WRITE_ACCESS_TIMES}};
    for (const Kind& kind : KINDS) {
        std::string k = kind.name;
        if (disturbed(fat, kind.first_quarter) || disturbed(fat, kind.last_quarter)) {
            keys.insert("fat_" + k);
            keys.insert("raw_" + k + "_accesses");  // the access overhead takes the FAT latency off
        }
    }
    const json raw = report.value(key::RAW, json::array());
    for (const json& row : raw) {
        // The record size is part of the row keys, so a row without a whole number there can name
        // no figure.
        if (!row.is_object() || !row.contains(key::RECORD_BYTES) || !row[key::RECORD_BYTES].is_number_integer()) continue;
        std::string size = std::to_string(row[key::RECORD_BYTES].get<long long>());
        for (const Kind& kind : KINDS) {
            std::string k = kind.name;
            // A disturbed read of 512 bytes adds time_read_512, p50_read_512, p99_read_512 and
            // raw_read_accesses; the set absorbs the last one when several sizes add it.
            if (!disturbed(row, kind.raw_times)) continue;
            // The mean time, and the percentiles of the same accesses.
            for (const char* figure : {"time_", "p50_", "p99_"}) keys.insert(figure + k + "_" + size);
            keys.insert("raw_" + k + "_accesses");
        }
    }
    const json applications = report.value(key::APPLICATIONS, json::array());
    // The key is the position in the list, as read_json_report counts it, so entries must not be
    // skipped or reordered.
    for (std::size_t i = 0; i < applications.size(); ++i)
        if (disturbed(applications[i], key::ACCESS_TIMES)) keys.insert("app_" + std::to_string(i));
    const json users = report.value(key::USER_CASES, json::array());
    for (const json& u : users)
        if (u.is_object() && u.contains(key::NAME) && u[key::NAME].is_string() && disturbed(u, key::ACCESS_TIMES))
            keys.insert("user:" + u[key::NAME].get<std::string>());
    return keys;
}
