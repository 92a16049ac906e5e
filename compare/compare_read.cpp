// Reading the inputs of a comparison: results data files and JSON reports,
// told apart by their contents, from regular files of bounded size only.
#include "compare/compare.h"
#include "common/units.h"
#include "data/raw_results.h"
#include "data/application_tests.h"
#include "common/byte_text.h"
#include "compare/compare_disturbed.h"
#include "report/results_file.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using nlohmann::json;

constexpr int FIRST_SCHEMA = 1;

bool finite_figure(double v) { return std::isfinite(v) && v >= 0.0; }

double little_endian_double(const uint8_t* p)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

bool read_results_file(const std::string& bytes, CompareInput* run, std::string* reason)
{
    if (bytes.size() != RESULTS_FILE_BYTES) {
        *reason = "a results data file holds 119 bytes, this one " + std::to_string(bytes.size());
        return false;
    }
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    char description[RESULTS_DESCRIPTION_BYTES + 1] = {};
    std::memcpy(description, b + 3, RESULTS_DESCRIPTION_BYTES);
    run->description = description;
    const uint8_t* at = b + 3 + RESULTS_DESCRIPTION_BYTES;
    double raw[3][2];
    for (auto& figure : raw) {
        figure[0] = little_endian_double(at);
        figure[1] = little_endian_double(at + 8);
        at += 16;
    }
    double apps[APPLICATION_TEST_COUNT];
    for (double& a : apps) {
        a = little_endian_double(at);
        at += 8;
    }
    for (const auto& figure : raw)
        for (double v : figure)
            if (!finite_figure(v)) {
                *reason = "damaged: a figure is not a number or negative";
                return false;
            }
    for (double v : apps)
        if (!finite_figure(v)) {
            *reason = "damaged: a figure is not a number or negative";
            return false;
        }
    // A measured raw figure is above 0: the file stores 0 where the run
    // showed N/A (an overhead or a rate that could not be worked out).
    const auto raw_figure = [&](const char* key, double v) {
        if (v > 0.0) run->values[key] = v;
    };
    raw_figure("raw_read_accesses", raw[RAW_READ][0]);
    raw_figure("raw_write_accesses", raw[RAW_WRITE][0]);
    raw_figure("raw_read_rate", raw[RAW_READ][1]);
    raw_figure("raw_write_rate", raw[RAW_WRITE][1]);
    for (int k = 0; k < APPLICATION_TEST_COUNT; ++k) run->values["app_" + std::to_string(k)] = apps[k];
    return true;
}

// A number of the report, or nothing for null; false when it is neither.
bool json_figure(const json& j, const char* key, std::optional<double>* out)
{
    *out = std::nullopt;
    if (!j.is_object() || !j.contains(key)) return false;
    const json& v = j.at(key);
    if (v.is_null()) return true;
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!finite_figure(d)) return false;
    *out = d;
    return true;
}

// The text of a member, or empty when it is no text.
std::string json_text(const json& j, const char* key)
{
    if (!j.is_object() || !j.contains(key) || !j.at(key).is_string()) return "";
    return j.at(key).get<std::string>();
}

// The settings that the options as given hold: V and F, as the command line
// reads them ("-" or "/", the letter in either case, the last one wins).
void settings_from_options(const json& options, RunSettings* s)
{
    if (!options.is_array()) return;
    for (const json& o : options) {
        if (!o.is_string()) continue;
        const std::string text = o.get<std::string>();
        if (text.size() < 2 || (text[0] != '-' && text[0] != '/') || text[1] == '-') continue;
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
        if (letter == 'V') s->verify = true;
        if (letter == 'F') {
            long megabytes = std::strtol(text.c_str() + 2, nullptr, 10);
            s->forced_cache_megabytes = megabytes > 0 && megabytes < 1000000 ? static_cast<int>(megabytes) : 0;
        }
    }
}

// Why a run that was read may not be in a median: its end, or a suite that
// did not run to its end. Empty when it may.
std::string end_of_run(const json& j)
{
    if (!j.contains("exit_status") || !j["exit_status"].is_number_integer()) return "no exit status";
    long long status = j["exit_status"].get<long long>();
    if (status != 0) return "ended with status " + std::to_string(status);
    const json& suites = j.contains("suites") ? j["suites"] : json();
    for (const char* suite : {"raw", "applications", "user"}) {
        std::string state = json_text(suites, suite);
        bool optional = std::strcmp(suite, "user") == 0 && state == "not run";
        if (state != "complete" && !optional)
            return std::string(suite) + " suite " + (state.empty() ? "unknown" : valid_utf8(state));
    }
    return "";
}

// The median and 99th percentile of each raw measurement's access times, in
// ms by the keys p50_<read|write>_<bytes> and p99_..., disturbed where its
// mean access time is. A report without access times (schema version 1), or
// a measurement not made, has none.
void read_raw_percentiles(const json& report, CompareInput* run)
{
    if (!report.contains("raw") || !report["raw"].is_array()) return;
    for (const json& row : report["raw"]) {
        if (!row.is_object() || !row.contains("record_bytes") || !row["record_bytes"].is_number_integer()) continue;
        const std::string size = std::to_string(row["record_bytes"].get<long long>());
        for (const char* kind : {"read", "write"}) {
            const std::string measurement = std::string(kind) + "_" + size;
            const json times = row.value(std::string(kind) + "_access_times", json());
            for (const char* percentile : {"p50", "p99"}) {
                std::optional<double> seconds;
                if (!json_figure(times, (std::string(percentile) + "_seconds").c_str(), &seconds) || !seconds) continue;
                const std::string key = std::string(percentile) + "_" + measurement;
                run->values[key] = *seconds * MILLISECONDS_PER_SECOND;
                if (run->disturbed.count("time_" + measurement)) run->disturbed.insert(key);
            }
        }
    }
}

bool read_json_report(const std::string& bytes, CompareInput* run, std::string* reason)
{
    // Texts of a report are bytes too: bytes that are no UTF-8 become U+FFFD
    // instead of making the whole report unreadable.
    json j = json::parse(valid_utf8(bytes), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        *reason = "damaged: not valid JSON";
        return false;
    }
    for (const char* field : {"version", "drive", "raw", "raw_overhead", "applications", "read_rate_bytes_per_second",
                              "write_rate_bytes_per_second", "fat_read_latency_seconds", "fat_write_latency_seconds"})
        if (!j.contains(field)) {
            *reason = std::string("a JSON report without \"") + field + "\"";
            return false;
        }
    // The drive is its device and filesystem: runs in two directories of one
    // drive are repeated runs of that drive.
    const json& drive = j["drive"];
    if (!drive.is_object() || !drive.contains("device") || !drive["device"].is_string() ||
        !drive.contains("filesystem") || !drive["filesystem"].is_string()) {
        *reason = "a JSON report without \"drive\".\"device\" and \"filesystem\"";
        return false;
    }
    run->drive = drive["filesystem"].get<std::string>() + " on " + drive["device"].get<std::string>();
    run->started = json_text(j, "started");
    RunSettings& s = run->settings;
    s.schema_version = FIRST_SCHEMA;
    if (j.contains("schema_version")) {
        if (!j["schema_version"].is_number_integer() || j["schema_version"].get<long long>() < FIRST_SCHEMA ||
            j["schema_version"].get<long long>() > 1000) {
            *reason = "damaged: \"schema_version\" is not a version number";
            return false;
        }
        s.schema_version = j["schema_version"].get<int>();
    }
    if (j.contains("test_file_bytes") && j["test_file_bytes"].is_number_integer())
        s.test_file_bytes = j["test_file_bytes"].get<int64_t>();
    if (j.contains("duration_minutes") && j["duration_minutes"].is_number_integer()) {
        long long minutes = j["duration_minutes"].get<long long>();
        s.duration_minutes = minutes > 0 && minutes < 1000000 ? static_cast<int>(minutes) : 0;
    }
    if (j.contains("options")) settings_from_options(j["options"], &s);
    run->left_out = end_of_run(j);

    std::optional<double> v;
    auto take = [&](const json& from, const char* key, const std::string& as, double scale) {
        if (!json_figure(from, key, &v)) {
            *reason = std::string("damaged: \"") + key + "\" is not a figure";
            return false;
        }
        if (v) run->values[as] = *v * scale;
        return true;
    };
    const json& overhead = j["raw_overhead"];
    if (!overhead.is_null()) {
        if (!take(overhead, "read_accesses_per_second", "raw_read_accesses", 1.0) ||
            !take(overhead, "write_accesses_per_second", "raw_write_accesses", 1.0))
            return false;
    }
    if (!take(j, "read_rate_bytes_per_second", "raw_read_rate", 1.0 / BYTES_PER_MEGABYTE) ||
        !take(j, "write_rate_bytes_per_second", "raw_write_rate", 1.0 / BYTES_PER_MEGABYTE) ||
        !take(j, "fat_read_latency_seconds", "fat_read", 1000.0) ||
        !take(j, "fat_write_latency_seconds", "fat_write", 1000.0))
        return false;
    if (!j["applications"].is_array() || !j["raw"].is_array()) {
        *reason = "damaged: \"applications\" or \"raw\" is not a list";
        return false;
    }
    int k = 0;
    for (const json& a : j["applications"]) {
        if (k >= APPLICATION_TEST_COUNT) break;
        if (!take(a, "io_per_second", "app_" + std::to_string(k), 1.0)) return false;
        ++k;
    }
    for (const json& row : j["raw"]) {
        if (!row.is_object() || !row.contains("record_bytes") || !row["record_bytes"].is_number_integer()) {
            *reason = "damaged: a raw row without its record size";
            return false;
        }
        std::string size = std::to_string(row["record_bytes"].get<long long>());
        if (!take(row, "read_seconds", "time_read_" + size, 1000.0) ||
            !take(row, "write_seconds", "time_write_" + size, 1000.0))
            return false;
    }
    for (const char* cache : {"deferred_write_cache", "read_cache"}) {
        if (j.contains(cache) && j[cache].is_object() && j[cache].contains("text") && j[cache]["text"].is_string())
            run->texts[cache] = j[cache]["text"].get<std::string>();
    }
    if (j.contains("user_cases") && j["user_cases"].is_array()) {
        for (const json& u : j["user_cases"]) {
            if (!u.is_object() || !u.contains("name") || !u["name"].is_string()) continue;
            std::string key = "user:" + u["name"].get<std::string>();
            if (!take(u, "io_per_second", key, 1.0)) return false;
            run->user_cases.push_back(u["name"].get<std::string>());
        }
    }
    run->disturbed = disturbed_figures(j);
    read_raw_percentiles(j, run);
    run->json_report = true;
    return true;
}

// The name of a file's type, for saying why it is not read.
const char* file_type(mode_t mode)
{
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

const std::string TOO_LARGE = "larger than 32 MiB: not a results data file or a JSON report";

// The whole of a regular file of at most MOST_INPUT_BYTES. Opened without
// blocking, so that a FIFO without a writer is named, not waited for.
bool read_regular_file(const std::string& path, std::string* bytes, std::string* reason)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = false;
    if (fstat(fd, &st) != 0) {
        *reason = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        *reason = std::string(file_type(st.st_mode)) + ", not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > MOST_INPUT_BYTES) {
        *reason = TOO_LARGE;
    } else {
        // One byte more than the bound tells a file that grew while it was read.
        bytes->assign(MOST_INPUT_BYTES + 1, '\0');
        std::size_t got = 0;
        ok = true;
        while (got < bytes->size()) {
            ssize_t n = read(fd, &(*bytes)[got], bytes->size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *reason = std::strerror(errno);
                ok = false;
            }
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes->resize(got);
        if (ok && got > MOST_INPUT_BYTES) {
            *reason = TOO_LARGE;
            ok = false;
        }
    }
    close(fd);
    return ok;
}

// The file name without its directory and its extension.
std::string base_name(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name.empty() ? path : name;
}
}  // namespace

bool read_compare_bytes(const std::string& bytes, CompareInput* run, std::string* reason)
{
    try {
        if (bytes.size() >= 3 && bytes.compare(0, 3, "OIS") == 0) return read_results_file(bytes, run, reason);
        std::size_t first = bytes.find_first_not_of(" \t\r\n");
        if (first != std::string::npos && bytes[first] == '{') return read_json_report(bytes, run, reason);
        *reason = bytes.size() < 3 ? "too short for a results data file or a JSON report"
                                   : "neither a results data file (\"OIS\") nor a JSON report";
    } catch (const std::exception& e) {
        // Out of memory or a type the checks above let through: the file is
        // left out, the comparison goes on.
        *reason = std::string("could not be read: ") + e.what();
    }
    return false;
}

bool read_compare_input(const std::string& path, CompareInput* run, std::string* reason)
{
    std::string bytes;
    if (!read_regular_file(path, &bytes, reason)) return false;
    run->path = path;
    run->name = base_name(path);
    return read_compare_bytes(bytes, run, reason);
}
