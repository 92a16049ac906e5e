// Disturbed figures of a JSON report.
#include "compare/compare_disturbed.h"

#include <nlohmann/json.hpp>

namespace {
using nlohmann::json;

bool disturbed(const json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key)) return false;
    const json& times = object[key];
    return times.is_object() && times.contains("disturbed") && times["disturbed"].is_boolean() &&
           times["disturbed"].get<bool>();
}
}  // namespace

std::set<std::string> disturbed_figures(const json& report)
{
    std::set<std::string> keys;
    if (!report.is_object()) return keys;
    const json fat = report.value("fat_access_times", json::object());
    for (const char* kind : {"read", "write"}) {
        std::string k = kind;
        if (disturbed(fat, (k + "_first_quarter").c_str()) || disturbed(fat, (k + "_last_quarter").c_str())) {
            keys.insert("fat_" + k);
            keys.insert("raw_" + k + "_accesses");  // the access overhead takes the FAT latency off
        }
    }
    const json raw = report.value("raw", json::array());
    for (const json& row : raw) {
        if (!row.is_object() || !row.contains("record_bytes") || !row["record_bytes"].is_number_integer()) continue;
        std::string size = std::to_string(row["record_bytes"].get<long long>());
        for (const char* kind : {"read", "write"}) {
            std::string k = kind;
            if (!disturbed(row, (k + "_access_times").c_str())) continue;
            keys.insert("time_" + k + "_" + size);
            keys.insert("raw_" + k + "_accesses");
        }
    }
    const json applications = report.value("applications", json::array());
    for (std::size_t i = 0; i < applications.size(); ++i)
        if (disturbed(applications[i], "access_times")) keys.insert("app_" + std::to_string(i));
    const json users = report.value("user_cases", json::array());
    for (const json& u : users)
        if (u.is_object() && u.contains("name") && u["name"].is_string() && disturbed(u, "access_times"))
            keys.insert("user:" + u["name"].get<std::string>());
    return keys;
}
