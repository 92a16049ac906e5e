// Reading the inputs of a comparison: results data files and JSON reports,
// told apart by their contents, from regular files of bounded size only.
// A report is read with simdjson's On-Demand parser: the bucket lists of its
// access time distributions, most of its bytes, are passed over unparsed, and
// the rest becomes a small tree that the checks below read.
#include "compare/compare.h"
#include "common/units.h"
#include "data/raw_results.h"
#include "data/application_tests.h"
#include "common/byte_text.h"
#include "compare/compare_disturbed.h"
#include "report/report_keys.h"
#include "report/results_file.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <fcntl.h>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
using nlohmann::json;
namespace key = report_key;

constexpr int FIRST_SCHEMA = 1;

bool finite_figure(double v) { return std::isfinite(v) && v >= 0.0; }

bool read_results_file(std::string_view bytes, CompareInput* run, std::string* reason)
{
    char description[RESULTS_DESCRIPTION_BYTES + 1];
    ResultsFigures figures;
    if (!decode_results_file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), description, &figures)) {
        *reason = "a results data file holds 119 bytes, this one " + std::to_string(bytes.size());
        return false;
    }
    run->description = description;
    for (const ResultsField& field : RESULTS_FIELDS)
        if (field.type == ResultsFieldType::FIGURE && !finite_figure(results_figure(figures, field))) {
            *reason = "damaged: a figure is not a number or negative";
            return false;
        }
    // A measured raw figure is above 0: the file stores 0 where the run
    // showed N/A (an overhead or a rate that could not be worked out), and
    // where its raw suite did not run. An access rate's N/A is an overhead
    // below what the method resolves beside a transfer rate that was
    // measured; without that rate the suite gave no figures at all.
    const auto raw_figure = [&](const char* key, double v, bool not_available) {
        if (v > 0.0) run->values[key] = v;
        else if (not_available) run->not_available.insert(key);
    };
    raw_figure("raw_read_accesses", figures.raw[RAW_READ][0], figures.raw[RAW_READ][1] > 0.0);
    raw_figure("raw_write_accesses", figures.raw[RAW_WRITE][0], figures.raw[RAW_WRITE][1] > 0.0);
    raw_figure("raw_read_rate", figures.raw[RAW_READ][1], false);
    raw_figure("raw_write_rate", figures.raw[RAW_WRITE][1], false);
    for (int k = 0; k < APPLICATION_TEST_COUNT; ++k) run->values["app_" + std::to_string(k)] = figures.applications[k];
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
    if (!j.contains(key::EXIT_STATUS) || !j[key::EXIT_STATUS].is_number_integer()) return "no exit status";
    long long status = j[key::EXIT_STATUS].get<long long>();
    if (status != 0) return "ended with status " + std::to_string(status);
    const json& suites = j.contains(key::SUITES) ? j[key::SUITES] : json();
    for (const char* suite : {key::RAW, key::APPLICATIONS, key::USER}) {
        std::string state = json_text(suites, suite);
        bool optional = std::strcmp(suite, key::USER) == 0 && state == "not run";
        if (state != "complete" && !optional)
            return std::string(suite) + " suite " + (state.empty() ? "unknown" : valid_utf8(state));
    }
    return "";
}

namespace ondemand = simdjson::ondemand;
using simdjson::error_code;

// Deeper than any report nests (six levels) by far, and within the
// parser's own bound (1024); the tree is built by recursion, so its depth
// is bounded.
constexpr int MOST_TREE_DEPTH = 1000;
static_assert(MOST_TREE_DEPTH < simdjson::DEFAULT_MAX_DEPTH, "the parser follows the tree's depth");

// The members of an access time distribution that the comparison never
// reads (it takes only p50, p99, their intervals and whether the measurement
// was marked):
// the buckets hold most of a report's bytes, the disturbance record most of
// the rest. They are passed over without being parsed; the parser still
// checks that their brackets close and that their bytes are UTF-8. A member
// the comparison comes to read leaves this list.
constexpr const char* PASSED_OVER[] = {report_key::BUCKETS,        report_key::DISTURBANCE,    report_key::COUNT,
                                       report_key::MIN_SECONDS,    report_key::MEAN_SECONDS,   report_key::STDDEV_SECONDS,
                                       report_key::P90_SECONDS,    report_key::P99_9_SECONDS,  report_key::P99_99_SECONDS,
                                       report_key::MAX_SECONDS,    report_key::TIME_LINE,      report_key::INTERVAL_MEAN_SECONDS,
                                       report_key::RUNS};

bool passed_over(std::string_view key)
{
    return std::any_of(std::begin(PASSED_OVER), std::end(PASSED_OVER), [&](const char* name) { return key == name; });
}

// A number as a JSON tree holds it: an integer as a signed or unsigned
// 64-bit integer where it fits, anything else as a double.
error_code number_of(ondemand::value value, json* out)
{
    std::string_view token = value.raw_json_token();
    token = token.substr(0, token.find_last_not_of(" \t\r\n") + 1);
    if (token.find_first_of(".eE") == std::string_view::npos) {
        const char* end = token.data() + token.size();
        // JSON writes no leading zero ("01", "-01").
        std::size_t sign = token[0] == '-' ? 1 : 0;
        if (token.size() > sign + 1 && token[sign] == '0') return simdjson::NUMBER_ERROR;
        if (token[0] == '-') {
            int64_t integer = 0;
            auto [at, fault] = std::from_chars(token.data(), end, integer);
            if (fault == std::errc() && at == end) {
                *out = integer;
                return simdjson::SUCCESS;
            }
            if (fault != std::errc::result_out_of_range) return simdjson::NUMBER_ERROR;
        } else {
            uint64_t integer = 0;
            auto [at, fault] = std::from_chars(token.data(), end, integer);
            if (fault == std::errc() && at == end) {
                *out = integer;
                return simdjson::SUCCESS;
            }
            if (fault != std::errc::result_out_of_range) return simdjson::NUMBER_ERROR;
        }
        // Out of the integers' range: a double, as a larger integer is.
    }
    double d = 0.0;
    SIMDJSON_TRY(value.get_double().get(d));
    *out = d;
    return simdjson::SUCCESS;
}

error_code tree_of(ondemand::value value, json* out, int depth);

error_code members_of(ondemand::object object, json* out, int depth)
{
    *out = json::object();
    for (auto member : object) {
        std::string_view key;
        SIMDJSON_TRY(member.unescaped_key().get(key));
        ondemand::value item;
        SIMDJSON_TRY(member.value().get(item));
        if (passed_over(key)) continue;
        // A name given twice keeps its last value.
        SIMDJSON_TRY(tree_of(item, &(*out)[std::string(key)], depth + 1));
    }
    return simdjson::SUCCESS;
}

error_code tree_of(ondemand::value value, json* out, int depth)
{
    if (depth > MOST_TREE_DEPTH) return simdjson::DEPTH_ERROR;
    ondemand::json_type type;
    SIMDJSON_TRY(value.type().get(type));
    switch (type) {
    case ondemand::json_type::object: {
        ondemand::object object;
        SIMDJSON_TRY(value.get_object().get(object));
        return members_of(object, out, depth);
    }
    case ondemand::json_type::array: {
        ondemand::array array;
        SIMDJSON_TRY(value.get_array().get(array));
        *out = json::array();
        for (auto element : array) {
            ondemand::value item;
            SIMDJSON_TRY(element.get(item));
            out->push_back(nullptr);
            SIMDJSON_TRY(tree_of(item, &out->back(), depth + 1));
        }
        return simdjson::SUCCESS;
    }
    case ondemand::json_type::number: return number_of(value, out);
    case ondemand::json_type::string: {
        std::string_view text;
        SIMDJSON_TRY(value.get_string().get(text));
        *out = std::string(text);
        return simdjson::SUCCESS;
    }
    case ondemand::json_type::boolean: {
        bool truth = false;
        SIMDJSON_TRY(value.get_bool().get(truth));
        *out = truth;
        return simdjson::SUCCESS;
    }
    case ondemand::json_type::null: {
        bool null = false;
        SIMDJSON_TRY(value.is_null().get(null));
        if (!null) return simdjson::N_ATOM_ERROR;
        *out = nullptr;
        return simdjson::SUCCESS;
    }
    }
    return simdjson::TAPE_ERROR;
}

// One parser for every report: its buffers grow to the largest report read
// and are kept, so that a fleet of reports costs no allocation per file.
ondemand::parser& report_parser()
{
    static ondemand::parser parser;
    return parser;
}

// The report in padded bytes (SIMDJSON_PADDING readable bytes after size)
// as a tree without its passed-over members. False with the reason when it
// is not one JSON object.
bool report_tree(const char* bytes, std::size_t size, std::size_t capacity, json* tree, std::string* reason)
{
    ondemand::document document;
    ondemand::object root;
    error_code fault = report_parser().iterate(simdjson::padded_string_view(bytes, size, capacity)).get(document);
    // Texts of a report are bytes too: bytes that are no UTF-8 become U+FFFD
    // instead of making the whole report unreadable.
    simdjson::padded_string repaired;
    if (fault == simdjson::UTF8_ERROR) {
        repaired = simdjson::padded_string(valid_utf8(std::string(bytes, size)));
        fault = report_parser().iterate(repaired).get(document);
    }
    if (!fault) fault = document.get_object().get(root);
    if (!fault) fault = members_of(root, tree, 1);
    // Nothing but blanks may follow the object.
    if (!fault && document.current_location().error() != simdjson::OUT_OF_BOUNDS) fault = simdjson::TAPE_ERROR;
    if (fault == simdjson::MEMALLOC) throw std::bad_alloc();
    if (fault == simdjson::DEPTH_ERROR)
        *reason = "nested more than " + std::to_string(MOST_TREE_DEPTH) + " levels deep: not a JSON report";
    else if (fault) *reason = "damaged: not valid JSON";
    return !fault;
}

bool read_json_report(const char* bytes, std::size_t size, std::size_t capacity, CompareInput* run,
                      std::string* reason)
{
    json j;
    if (!report_tree(bytes, size, capacity, &j, reason)) return false;
    for (const char* field : {key::VERSION, key::DRIVE, key::RAW, key::RAW_OVERHEAD, key::APPLICATIONS, key::READ_RATE_BYTES_PER_SECOND,
                              key::WRITE_RATE_BYTES_PER_SECOND, key::FAT_READ_LATENCY_SECONDS, key::FAT_WRITE_LATENCY_SECONDS})
        if (!j.contains(field)) {
            *reason = std::string("a JSON report without \"") + field + "\"";
            return false;
        }
    // The drive is its device and filesystem: runs in two directories of one
    // drive are repeated runs of that drive.
    const json& drive = j[key::DRIVE];
    if (!drive.is_object() || !drive.contains(key::DEVICE) || !drive[key::DEVICE].is_string() ||
        !drive.contains(key::FILESYSTEM) || !drive[key::FILESYSTEM].is_string()) {
        *reason = "a JSON report without \"drive\".\"device\" and \"filesystem\"";
        return false;
    }
    run->drive = drive[key::FILESYSTEM].get<std::string>() + " on " + drive[key::DEVICE].get<std::string>();
    run->started = json_text(j, key::STARTED);
    RunSettings& s = run->settings;
    s.schema_version = FIRST_SCHEMA;
    if (j.contains(key::SCHEMA_VERSION)) {
        if (!j[key::SCHEMA_VERSION].is_number_integer() || j[key::SCHEMA_VERSION].get<long long>() < FIRST_SCHEMA ||
            j[key::SCHEMA_VERSION].get<long long>() > 1000) {
            *reason = "damaged: \"schema_version\" is not a version number";
            return false;
        }
        s.schema_version = j[key::SCHEMA_VERSION].get<int>();
    }
    if (j.contains(key::TEST_FILE_BYTES) && j[key::TEST_FILE_BYTES].is_number_integer())
        s.test_file_bytes = j[key::TEST_FILE_BYTES].get<int64_t>();
    if (j.contains(key::DURATION_MINUTES) && j[key::DURATION_MINUTES].is_number_integer()) {
        long long minutes = j[key::DURATION_MINUTES].get<long long>();
        s.duration_minutes = minutes > 0 && minutes < 1000000 ? static_cast<int>(minutes) : 0;
    }
    if (j.contains(key::OPTIONS)) settings_from_options(j[key::OPTIONS], &s);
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
    // A figure's interval, where the report has one; an interval that is not
    // two figures is passed over, as a report of an older schema has none.
    auto take_interval = [&](const json& from, const char* key, const std::string& as, double scale) {
        if (!from.is_object() || !from.contains(key)) return;
        const json& in = from[key];
        if (!in.is_array() || in.size() != 2 || !in[0].is_number() || !(in[1].is_number() || in[1].is_null())) return;
        double high = in[1].is_null() ? std::numeric_limits<double>::infinity() : in[1].get<double>() * scale;
        run->intervals[as] = {in[0].get<double>() * scale, high};
    };
    take_interval(j, key::INTERVAL_FAT_READ_LATENCY_SECONDS, "fat_read", 1000.0);
    take_interval(j, key::INTERVAL_FAT_WRITE_LATENCY_SECONDS, "fat_write", 1000.0);
    const json& overhead = j[key::RAW_OVERHEAD];
    if (!overhead.is_null()) {
        for (const auto& [figure, as] : {std::pair(key::READ_ACCESSES_PER_SECOND, "raw_read_accesses"),
                                         std::pair(key::WRITE_ACCESSES_PER_SECOND, "raw_write_accesses")}) {
            if (!take(overhead, figure, as, 1.0)) return false;
            take_interval(overhead, std::string(figure) == key::READ_ACCESSES_PER_SECOND
                                        ? key::INTERVAL_READ_ACCESSES_PER_SECOND
                                        : key::INTERVAL_WRITE_ACCESSES_PER_SECOND,
                          as, 1.0);
            // A raw suite that ran to its end without the figure showed it N/A.
            if (!v && json_text(j.value(key::SUITES, json()), key::RAW) == "complete") run->not_available.insert(as);
        }
    }
    if (!take(j, key::READ_RATE_BYTES_PER_SECOND, "raw_read_rate", 1.0 / BYTES_PER_MEGABYTE) ||
        !take(j, key::WRITE_RATE_BYTES_PER_SECOND, "raw_write_rate", 1.0 / BYTES_PER_MEGABYTE) ||
        !take(j, key::FAT_READ_LATENCY_SECONDS, "fat_read", 1000.0) ||
        !take(j, key::FAT_WRITE_LATENCY_SECONDS, "fat_write", 1000.0))
        return false;
    take_interval(j, key::INTERVAL_READ_RATE_BYTES_PER_SECOND, "raw_read_rate", 1.0 / BYTES_PER_MEGABYTE);
    take_interval(j, key::INTERVAL_WRITE_RATE_BYTES_PER_SECOND, "raw_write_rate", 1.0 / BYTES_PER_MEGABYTE);
    if (!j[key::APPLICATIONS].is_array() || !j[key::RAW].is_array()) {
        *reason = "damaged: \"applications\" or \"raw\" is not a list";
        return false;
    }
    int k = 0;
    for (const json& a : j[key::APPLICATIONS]) {
        if (k >= APPLICATION_TEST_COUNT) break;
        if (!take(a, key::IO_PER_SECOND, "app_" + std::to_string(k), 1.0)) return false;
        take_interval(a, key::INTERVAL_IO_PER_SECOND, "app_" + std::to_string(k), 1.0);
        ++k;
    }
    for (const json& row : j[key::RAW]) {
        if (!row.is_object() || !row.contains(key::RECORD_BYTES) || !row[key::RECORD_BYTES].is_number_integer()) {
            *reason = "damaged: a raw row without its record size";
            return false;
        }
        std::string size = std::to_string(row[key::RECORD_BYTES].get<long long>());
        if (!take(row, key::READ_SECONDS, "time_read_" + size, 1000.0) ||
            !take(row, key::WRITE_SECONDS, "time_write_" + size, 1000.0))
            return false;
        take_interval(row, key::INTERVAL_READ_SECONDS, "time_read_" + size, 1000.0);
        take_interval(row, key::INTERVAL_WRITE_SECONDS, "time_write_" + size, 1000.0);
        // The median and the 99th percentile of each access, where the
        // report has its distribution.
        for (const auto& [times_key, kind] : {std::pair(key::READ_ACCESS_TIMES, "read"), std::pair(key::WRITE_ACCESS_TIMES, "write")}) {
            const json& times = row.contains(times_key) ? row[times_key] : json();
            if (!times.is_object()) continue;
            for (const auto& [percentile_key, percentile] : {std::pair(key::P50_SECONDS, "p50"), std::pair(key::P99_SECONDS, "p99")})
                if (times.contains(percentile_key) &&
                    !take(times, percentile_key, std::string(percentile) + "_" + kind + "_" + size, 1000.0))
                    return false;
            take_interval(times, key::INTERVAL_P50_SECONDS, std::string("p50_") + kind + "_" + size, 1000.0);
            take_interval(times, key::INTERVAL_P99_SECONDS, std::string("p99_") + kind + "_" + size, 1000.0);
        }
    }
    for (const char* cache : {key::DEFERRED_WRITE_CACHE, key::READ_CACHE}) {
        if (j.contains(cache) && j[cache].is_object() && j[cache].contains(key::TEXT) && j[cache][key::TEXT].is_string())
            run->texts[cache] = j[cache][key::TEXT].get<std::string>();
    }
    if (j.contains(key::USER_CASES) && j[key::USER_CASES].is_array()) {
        for (const json& u : j[key::USER_CASES]) {
            if (!u.is_object() || !u.contains(key::NAME) || !u[key::NAME].is_string()) continue;
            if (!take(u, key::IO_PER_SECOND, "user:" + u[key::NAME].get<std::string>(), 1.0)) return false;
            take_interval(u, key::INTERVAL_IO_PER_SECOND, "user:" + u[key::NAME].get<std::string>(), 1.0);
            run->user_cases.push_back(u[key::NAME].get<std::string>());
        }
    }
    run->disturbed = KeySet(disturbed_figures(j));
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

// A file's bytes with the padding the parser reads past their end. One
// buffer serves every file: it grows to the largest file read and stays.
struct PaddedBytes {
    std::vector<char> buffer;
    std::size_t size = 0;
    void make_room(std::size_t bytes)
    {
        if (buffer.size() < bytes + simdjson::SIMDJSON_PADDING) buffer.resize(bytes + simdjson::SIMDJSON_PADDING);
    }
    std::size_t room() const { return buffer.size() - simdjson::SIMDJSON_PADDING; }
};

// The whole of a regular file of at most MOST_INPUT_BYTES, read at its own
// size. Opened without blocking, so that a FIFO without a writer is named,
// not waited for.
bool read_regular_file(const std::string& path, PaddedBytes* bytes, std::string* reason)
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
        // One byte more than the file's size tells a file that grew while it
        // was read; it is read on, up to one byte past the bound.
        bytes->make_room(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t got = 0;
        ok = true;
        for (;;) {
            if (got == bytes->room()) {
                if (got > MOST_INPUT_BYTES) break;
                bytes->make_room(std::min(2 * got, MOST_INPUT_BYTES + 1));
            }
            ssize_t n = read(fd, bytes->buffer.data() + got, bytes->room() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *reason = std::strerror(errno);
                ok = false;
            }
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes->size = got;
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

namespace {
// The input in padded bytes, recognised by its contents.
bool read_padded_bytes(const char* data, std::size_t size, std::size_t capacity, CompareInput* run,
                       std::string* reason)
{
    try {
        std::string_view bytes(data, size);
        if (bytes.size() >= 3 && bytes.compare(0, 3, "OIS") == 0) return read_results_file(bytes, run, reason);
        std::size_t first = bytes.find_first_not_of(" \t\r\n");
        if (first != std::string::npos && bytes[first] == '{') {
            bool read = read_json_report(data, size, capacity, run, reason);
            run->values.shrink_to_fit();
            return read;
        }
        *reason = bytes.size() < 3 ? "too short for a results data file or a JSON report"
                                   : "neither a results data file (\"OIS\") nor a JSON report";
    } catch (const std::exception& e) {
        // Out of memory or a type the checks above let through: the file is
        // left out, the comparison goes on.
        *reason = std::string("could not be read: ") + e.what();
    }
    return false;
}
}  // namespace

bool read_compare_bytes(const std::string& bytes, CompareInput* run, std::string* reason)
{
    try {
        simdjson::padded_string padded(bytes);
        return read_padded_bytes(padded.data(), padded.size(), padded.size() + simdjson::SIMDJSON_PADDING, run,
                                 reason);
    } catch (const std::exception& e) {
        *reason = std::string("could not be read: ") + e.what();
    }
    return false;
}

bool read_compare_input(const std::string& path, CompareInput* run, std::string* reason)
{
    static PaddedBytes bytes;
    if (!read_regular_file(path, &bytes, reason)) return false;
    run->path = path;
    run->name = base_name(path);
    return read_padded_bytes(bytes.buffer.data(), bytes.size, bytes.buffer.size(), run, reason);
}
