// Comparing runs: reads results data files and JSON reports (told apart by
// their contents), puts their figures side by side with the reference
// machine, gathers repeated runs of one drive into groups with their spread,
// and prints a table (text, CSV or JSON) and optionally an SVG chart.
#include "screen/compare.h"
#include "bench/raw_figures.h"
#include "data/application_tests.h"
#include "screen/compare_disturbed.h"
#include "screen/compare_svg.h"
#include "screen/results_file.h"
#include "screen/screens.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace {
using nlohmann::json;

// Turns result files into one comparison and prints it. compare_main parses the arguments,
// read_compare_input fills a CompareInput per file, and build_comparison arranges the accepted
// ones into a Comparison that the text, CSV, JSON and SVG outputs take. String keys such as
// raw_read_rate or app_3 tie the stages together: the readers store figures under them, rows_for
// lists them and reference_value looks them up, so a key must be spelled alike in each place. A
// null figure in a JSON report is left out of the map, not stored as zero.
constexpr double NOT_REPEATABLE_SPREAD = 1.2;
constexpr double BYTES_PER_MEGABYTE = 1048576.0;
// Exit status for bad arguments and for a call in which no input could be read; 1 stands for
// output that could not be written.
constexpr int USAGE_STATUS = 2;
// Longest column label in bytes, including the run count that build_comparison appends.
constexpr std::size_t LABEL_CHARS = 32;

// The figures every input has, in table order, with their units.
struct BaseRow {
    // Lookups go by key because the label alone is not unique: "Raw read" names two rows that
    // differ in unit.
    const char* key;
    const char* label;
    const char* unit;
};
constexpr BaseRow BASE_ROWS[] = {
    {"raw_read_accesses", "Raw read", "accesses/s"},   {"raw_write_accesses", "Raw write", "accesses/s"},
    {"raw_read_rate", "Raw read", "MB/s"},             {"raw_write_rate", "Raw write", "MB/s"},
    {"app_0", "CAD / CAM", "I/O per s"},               {"app_1", "Transact.", "I/O per s"},
    {"app_2", "Multimedia", "I/O per s"},              {"app_3", "DB Query", "I/O per s"},
    {"app_4", "Logging", "I/O per s"},                 {"app_5", "Archiving", "I/O per s"},
};

// Zero passes; negative values, infinities and NaN do not.
bool finite_figure(double v) { return std::isfinite(v) && v >= 0.0; }

double little_endian_double(const uint8_t* p)
{
    // Starts at the last byte so that p[7] ends in the top bits whatever the host's byte order:
    // six zero bytes, then F0 3F, give 0x3FF0000000000000, which is 1.0.
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

bool read_results_file(const std::string& bytes, CompareInput* run, std::string* reason)
{
    // The exact size is settled first because every later read uses a fixed offset without a
    // bounds test.
    if (bytes.size() != RESULTS_FILE_BYTES) {
        *reason = "a results data file holds 119 bytes, this one " + std::to_string(bytes.size());
        return false;
    }
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    // The extra zero byte ends the string even when all 20 description bytes are in use.
    char description[RESULTS_DESCRIPTION_BYTES + 1] = {};
    std::memcpy(description, b + 3, RESULTS_DESCRIPTION_BYTES);
    run->description = description;
    // Figures start at byte 23: 3 of signature and 20 of description. Six raw doubles reach byte
    // 71 and six mixes reach 119, the end of the file.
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
    // All three raw rows are checked, so a bad figure rejects the file even in the row that is not
    // stored below.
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
    run->values["raw_read_accesses"] = raw[RAW_READ][0];
    run->values["raw_write_accesses"] = raw[RAW_WRITE][0];
    run->values["raw_read_rate"] = raw[RAW_READ][1];
    run->values["raw_write_rate"] = raw[RAW_WRITE][1];
    for (int k = 0; k < APPLICATION_TEST_COUNT; ++k) run->values["app_" + std::to_string(k)] = apps[k];
    return true;
}

// A number of the report, or nothing for null; false when it is neither.
bool json_figure(const json& j, const char* key, std::optional<double>* out)
{
    *out = std::nullopt;
    // A missing key is an error, while a null value succeeds with *out empty; callers rely on this
    // to tell a damaged report from a figure that has no value.
    if (!j.is_object() || !j.contains(key)) return false;
    const json& v = j.at(key);
    if (v.is_null()) return true;
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!finite_figure(d)) return false;
    *out = d;
    return true;
}

bool read_json_report(const std::string& text, CompareInput* run, std::string* reason)
{
    // The false argument makes the parser return a discarded value on bad input instead of
    // throwing.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        *reason = "damaged: not valid JSON";
        return false;
    }
    // Presence is checked once here, so the j[...] reads of these fields below find an existing
    // key. A null value passes this test and is judged where the field is used.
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
    // This text is both the key that build_comparison groups by and the label of a column with
    // repeated runs.
    run->drive = drive["filesystem"].get<std::string>() + " on " + drive["device"].get<std::string>();
    std::optional<double> v;
    // Stores one figure under the key as, multiplied by scale. Null stores nothing and still
    // succeeds; a missing or invalid figure sets the reason and fails the whole report.
    auto take = [&](const json& from, const char* key, const std::string& as, double scale) {
        if (!json_figure(from, key, &v)) {
            *reason = std::string("damaged: \"") + key + "\" is not a figure";
            return false;
        }
        if (v) run->values[as] = *v * scale;
        return true;
    };
    const json& overhead = j["raw_overhead"];
    // With a null overhead both access figures stay absent and their cells print as "-".
    if (!overhead.is_null()) {
        if (!take(overhead, "read_accesses_per_second", "raw_read_accesses", 1.0) ||
            !take(overhead, "write_accesses_per_second", "raw_write_accesses", 1.0))
            return false;
    }
    // Scales bring the report's units to those of the rows: 2097152 bytes per second become 2
    // MB/s, and 0.005 seconds become 5 ms.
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
    // An entry's position in the list decides its key, so the order must match BASE_ROWS. Entries
    // beyond APPLICATION_TEST_COUNT are ignored, and a shorter list leaves the remaining figures
    // absent.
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
        // The record size becomes part of the key, for example time_read_512. rows_for builds the
        // same keys from RAW_RECORD_SIZES, so a size outside that list is stored but gets no row.
        std::string size = std::to_string(row["record_bytes"].get<long long>());
        if (!take(row, "read_seconds", "time_read_" + size, 1000.0) ||
            !take(row, "write_seconds", "time_write_" + size, 1000.0))
            return false;
    }
    // These texts are optional: a report without them is still accepted.
    for (const char* cache : {"deferred_write_cache", "read_cache"}) {
        if (j.contains(cache) && j[cache].is_object() && j[cache].contains("text") && j[cache]["text"].is_string())
            run->texts[cache] = j[cache]["text"].get<std::string>();
    }
    if (j.contains("user_cases") && j["user_cases"].is_array()) {
        for (const json& u : j["user_cases"]) {
            // An entry without a name is skipped, but a bad figure in a named one rejects the
            // report.
            if (!u.is_object() || !u.contains("name") || !u["name"].is_string()) continue;
            // The prefix keeps a case that happens to be called app_0 apart from the built-in
            // figure of that key.
            std::string key = "user:" + u["name"].get<std::string>();
            if (!take(u, "io_per_second", key, 1.0)) return false;
            // The name is recorded even when its figure is null, so the case still gets a row.
            run->user_cases.push_back(u["name"].get<std::string>());
        }
    }
    // build_comparison looks these entries up by row key to mark the affected cells.
    run->disturbed = disturbed_figures(j);
    run->json_report = true;
    return true;
}


std::string file_name(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The rows of this comparison: the base figures, then those only JSON reports have.
std::vector<CompareRow> rows_for(const std::vector<CompareInput>& runs)
{
    std::vector<CompareRow> rows;
    for (const BaseRow& b : BASE_ROWS) rows.push_back({b.key, b.label, b.unit, false});
    // One JSON report is enough to add the extra rows; columns from data files then show "-" in
    // them.
    bool any_json = std::any_of(runs.begin(), runs.end(), [](const CompareInput& r) { return r.json_report; });
    if (!any_json) return rows;
    for (const char* kind : {"read", "write"})
        for (int32_t bytes : RAW_RECORD_SIZES) {
            std::string size = std::to_string(bytes);
            rows.push_back({std::string("time_") + kind + "_" + size, std::string("Raw ") + kind + " " + size + " B",
                            "ms", false});
        }
    rows.push_back({"fat_read", "FAT read latency", "ms", false});
    rows.push_back({"fat_write", "FAT write latency", "ms", false});
    rows.push_back({"deferred_write_cache", "Deferred-write cache", "", true});
    rows.push_back({"read_cache", "Read cache", "", true});
    // Names are gathered in order of first appearance and without duplicates, so a case shared by
    // several reports takes one row.
    std::vector<std::string> cases;
    for (const CompareInput& r : runs)
        for (const std::string& c : r.user_cases)
            if (std::find(cases.begin(), cases.end(), c) == cases.end()) cases.push_back(c);
    for (const std::string& c : cases) rows.push_back({"user:" + c, c, "I/O per s", false});
    return rows;
}

std::optional<double> reference_value(const std::string& key)
{
    if (key == "raw_read_accesses") return PS2_raw_results.figure[RAW_READ].accesses_per_second;
    if (key == "raw_write_accesses") return PS2_raw_results.figure[RAW_WRITE].accesses_per_second;
    if (key == "raw_read_rate") return PS2_raw_results.figure[RAW_READ].megabytes_per_second;
    if (key == "raw_write_rate") return PS2_raw_results.figure[RAW_WRITE].megabytes_per_second;
    // The digits after app_ index the reference table directly: app_3 reads entry 3. The index is
    // not range-checked, so new keys with this prefix need a matching entry.
    if (key.rfind("app_", 0) == 0) return PS2_application_results[std::stoi(key.substr(4))].io_per_second;
    return std::nullopt;
}

// Takes its own copy because the values are sorted in place. An empty list returns the default
// Stats, whose count callers test before using the other members.
Stats stats_of(std::vector<double> values)
{
    Stats s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    s.count = static_cast<int>(n);
    // An even count averages the two middle values: 10, 12, 14 and 20 give 13, with a spread of 20
    // / 10 = 2.
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    s.min = values.front();
    s.max = values.back();
    // A smallest value of zero leaves the spread empty, which avoids a division by zero.
    if (s.min > 0.0) s.spread = s.max / s.min;
    return s;
}

// Runs of 10 and 14 in the first column print as "12.00 [10.00-14.00] x1.40 ! (1.00)". A single
// run shows just its value and ratio, and " ~" is added when a run was disturbed.
std::string cell_text(const Stats& s, std::optional<double> first)
{
    if (s.count == 0) return "-";
    std::string text = compare_number(s.median);
    if (s.count > 1) {
        text += " [" + compare_number(s.min) + "-" + compare_number(s.max) + "]";
        text += s.spread ? " x" + compare_number(*s.spread) : " x-";
        if (!s.repeatable()) text += " !";
    }
    if (s.disturbed) text += " ~";
    if (first && *first > 0.0) text += " (" + compare_number(s.median / *first) + ")";
    return text;
}

std::string csv_field(const std::string& text)
{
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    // Quotes inside a quoted field are doubled, so a,"b is written as "a,""b".
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string optional_csv(const std::optional<double>& v)
{
    if (!v) return "";
    char text[40];
    // Seventeen significant digits let a reader recover exactly the same double.
    std::snprintf(text, sizeof text, "%.17g", *v);
    return text;
}
}  // namespace

std::string compare_number(double v)
{
    char text[40];
    // The number of decimals follows the unrounded value: 100 prints as 100.0, 1.5 as 1.50 and 0.5
    // as 0.5000, while 99.996 still takes two decimals and prints as 100.00.
    std::snprintf(text, sizeof text, v >= 100.0 ? "%.1f" : v >= 1.0 ? "%.2f" : "%.4f", v);
    return text;
}

bool read_compare_input(const std::string& path, CompareInput* run, std::string* reason)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *reason = std::strerror(errno);
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    run->path = path;
    // The signature alone selects this reader, so a cut data file is reported by its wrong length
    // and not as an unknown kind of file.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "OIS") == 0) return read_results_file(bytes, run, reason);
    // Leading whitespace is allowed before the opening brace of a JSON report.
    std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && bytes[first] == '{') return read_json_report(bytes, run, reason);
    *reason = bytes.size() < 3 ? "too short for a results data file or a JSON report"
                               : "neither a results data file (\"OIS\") nor a JSON report";
    return false;
}

// A spread of exactly 1.2 still counts as repeatable, and so does a missing spread, as with no
// values or a smallest value of zero.
bool Stats::repeatable() const { return !spread || *spread <= NOT_REPEATABLE_SPREAD; }

Comparison build_comparison(const std::vector<CompareInput>& runs, const std::vector<std::vector<std::string>>& groups)
{
    Comparison c;
    c.rows = rows_for(runs);
    // Columns: reports of one drive form a group, as do the files a --group names.
    std::map<std::string, std::size_t> by_key;
    // Columns appear in the order in which their first run was given; the map serves only to find
    // them again.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const CompareInput& r = runs[i];
        std::string key = "file:" + r.path;
        // Paths are compared as typed, so a group must spell a file just as the argument does. The
        // loop does not stop at a match, so the last group naming a file wins.
        for (std::size_t g = 0; g < groups.size(); ++g)
            if (std::find(groups[g].begin(), groups[g].end(), r.path) != groups[g].end()) key = "group:" + std::to_string(g);
        // The drive applies only when no group claimed the run. Otherwise the path is the key, and
        // a data file listed twice becomes one column with two runs.
        if (key.rfind("file:", 0) == 0 && !r.drive.empty()) key = "drive:" + r.drive;
        auto found = by_key.find(key);
        if (found == by_key.end()) {
            by_key[key] = c.columns.size();
            std::string label = !r.description.empty() ? r.description : file_name(r.path);
            c.columns.push_back({label, {i}});
        } else {
            c.columns[found->second].runs.push_back(i);
        }
    }
    for (CompareColumn& col : c.columns) {
        std::string suffix;
        if (col.runs.size() > 1) {
            // The first run speaks for the column: its drive, if known, replaces the description
            // or file name chosen above.
            const CompareInput& first = runs[col.runs.front()];
            if (!first.drive.empty()) col.label = first.drive;
            suffix = " (" + std::to_string(col.runs.size()) + " runs)";
        }
        // The suffix is kept whole and the name gives way: " (2 runs)" takes 9 bytes and leaves
        // 23, so a longer name is cut to 20 plus "...".
        std::size_t room = LABEL_CHARS - suffix.size();
        if (col.label.size() > room) col.label = col.label.substr(0, room - 3) + "...";
        col.label += suffix;
    }
    // cells, texts and references each gain one entry per row, and the inner lists one per column,
    // so the outputs can index them all by the same row and column.
    for (const CompareRow& row : c.rows) {
        std::vector<Stats> cells;
        std::vector<std::string> texts;
        for (const CompareColumn& col : c.columns) {
            std::vector<double> values;
            std::string text;
            for (std::size_t i : col.runs) {
                auto v = runs[i].values.find(row.key);
                // Runs without the figure are skipped, so a cell's count can be lower than the run
                // count in the column label.
                if (v != runs[i].values.end()) values.push_back(v->second);
                auto t = runs[i].texts.find(row.key);
                // The first run with a non-empty text supplies it; differing texts from later runs
                // are not shown.
                if (t != runs[i].texts.end() && text.empty()) text = t->second;
            }
            cells.push_back(stats_of(values));
            // One disturbed run is enough to mark the whole cell.
            for (std::size_t i : col.runs)
                if (runs[i].disturbed.count(row.key)) cells.back().disturbed = true;
            texts.push_back(text);
        }
        c.cells.push_back(cells);
        c.texts.push_back(texts);
        c.references.push_back(reference_value(row.key));
    }
    return c;
}

std::string comparison_text(const Comparison& c)
{
    std::vector<std::vector<std::string>> table;
    std::vector<std::string> header = {"figure"};
    for (const CompareColumn& col : c.columns) header.push_back(col.label);
    header.push_back("reference");
    table.push_back(header);
    bool any_unrepeatable = false, any_disturbed = false;
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        const CompareRow& row = c.rows[r];
        std::vector<std::string> line = {row.unit.empty() ? row.label : row.label + " (" + row.unit + ")"};
        std::optional<double> first;
        // Ratios are taken against the first column's median. When that column lacks the figure,
        // first stays empty and the row shows no ratios.
        if (!c.cells[r].empty() && c.cells[r][0].count > 0) first = c.cells[r][0].median;
        for (std::size_t k = 0; k < c.columns.size(); ++k) {
            if (row.text) {
                line.push_back(c.texts[r][k].empty() ? "-" : c.texts[r][k]);
                continue;
            }
            line.push_back(cell_text(c.cells[r][k], first));
            any_disturbed = any_disturbed || c.cells[r][k].disturbed;
            if (!c.cells[r][k].repeatable()) any_unrepeatable = true;
        }
        const std::optional<double>& ref = c.references[r];
        // The reference is divided by the first column too: a reference of 100 against a first
        // median of 50 prints as "100.0 (2.00)".
        std::string ratio = ref && first && *first > 0.0 ? " (" + compare_number(*ref / *first) + ")" : "";
        line.push_back(ref ? compare_number(*ref) + ratio : "-");
        table.push_back(line);
    }
    // Widths can be set only after the whole table is built, since the longest cell of a column
    // may be in its last row.
    std::vector<std::size_t> widths(table[0].size(), 0);
    for (const auto& line : table)
        for (std::size_t k = 0; k < line.size(); ++k) widths[k] = std::max(widths[k], line[k].size());
    std::ostringstream out;
    for (const auto& line : table) {
        std::string text;
        for (std::size_t k = 0; k < line.size(); ++k) {
            std::string cell = line[k];
            // The last column is left unpadded so that lines do not end in spaces.
            if (k + 1 < line.size()) cell.resize(widths[k], ' ');
            text += (k ? "  " : "") + cell;
        }
        out << text << "\n";
    }
    out << "\nEach figure's ratio to the first column is in parentheses. Repeated runs show\n"
           "median [min-max] and the spread xMAX/MIN";
    // The legend explains a mark only if the table contains it.
    out << (any_unrepeatable ? "; ! marks a spread over 1.2: not repeatable.\n" : ".\n");
    if (any_disturbed) out << "~ marks a figure from a measurement that other work disturbed.\n";
    return out.str();
}

std::string comparison_csv(const Comparison& c)
{
    std::ostringstream out;
    out << "figure,unit,column,runs,median,min,max,spread,repeatable,ratio_to_first,text\n";
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        const CompareRow& row = c.rows[r];
        std::optional<double> first;
        // Reads column 0 without a test, so the comparison must have at least one column;
        // compare_main returns earlier when no run was accepted.
        if (c.cells[r][0].count > 0) first = c.cells[r][0].median;
        // Writes one record per row and column. Cells without values keep a count of 0 and leave
        // their number fields empty, and repeatable is filled in only for two or more runs.
        auto line = [&](const std::string& column, const Stats& s, const std::string& text) {
            std::optional<double> ratio;
            if (s.count > 0 && first && *first > 0.0) ratio = s.median / *first;
            out << csv_field(row.label) << "," << csv_field(row.unit) << "," << csv_field(column) << "," << s.count << ","
                << (s.count ? optional_csv(s.median) : "") << "," << (s.count ? optional_csv(s.min) : "") << ","
                << (s.count ? optional_csv(s.max) : "") << "," << optional_csv(s.spread) << ","
                << (s.count > 1 ? (s.repeatable() ? "yes" : "no") : "") << "," << optional_csv(ratio) << ","
                << csv_field(text) << "\n";
        };
        for (std::size_t k = 0; k < c.columns.size(); ++k) line(c.columns[k].label, c.cells[r][k], c.texts[r][k]);
        Stats ref;
        // The reference is passed as a single run, so its median, min and max are equal and it
        // goes through the same formatting as the columns.
        if (c.references[r]) ref = stats_of({*c.references[r]});
        line("reference", ref, "");
    }
    return out.str();
}

std::string comparison_json(const Comparison& c)
{
    json columns = json::array();
    for (const CompareColumn& col : c.columns) columns.push_back(col.label);
    json rows = json::array();
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        const CompareRow& row = c.rows[r];
        json cells = json::array();
        for (std::size_t k = 0; k < c.columns.size(); ++k) {
            const Stats& s = c.cells[r][k];
            if (row.text) {
                cells.push_back(c.texts[r][k].empty() ? json(nullptr) : json(c.texts[r][k]));
            } else if (s.count == 0) {
                // Null keeps the position, so cell k still belongs to column k.
                cells.push_back(nullptr);
            } else {
                cells.push_back({{"runs", s.count}, {"median", s.median}, {"min", s.min}, {"max", s.max},
                                 {"spread", s.spread ? json(*s.spread) : json(nullptr)}, {"repeatable", s.repeatable()}});
            }
        }
        rows.push_back({{"figure", row.label},
                        {"unit", row.unit},
                        {"cells", cells},
                        {"reference", c.references[r] ? json(*c.references[r]) : json(nullptr)}});
    }
    return json{{"columns", columns}, {"rows", rows}}.dump(2) + "\n";
}

int compare_main(int argc, char** argv)
{
    std::string format = "text", svg;
    std::vector<std::vector<std::string>> groups;
    std::vector<std::string> paths;
    // Starts at index 0, so argv must hold only the arguments of the comparison, without the
    // program name.
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--format=", 0) == 0) {
            format = a.substr(9);
            if (format != "text" && format != "csv" && format != "json") {
                std::fprintf(stderr, "quorvane: --format is text, csv or json, not %s\n", format.c_str());
                return USAGE_STATUS;
            }
        } else if (a.rfind("--svg=", 0) == 0 && a.size() > 6) {
            // An empty path does not get here: a bare --svg= falls through to the unknown-option
            // message.
            svg = a.substr(6);
        } else if (a.rfind("--group=", 0) == 0) {
            // A group only joins files and does not add them, so each member must also be given as
            // a path of its own.
            std::vector<std::string> members;
            std::stringstream list(a.substr(8));
            for (std::string m; std::getline(list, m, ',');)
                if (!m.empty()) members.push_back(m);
            groups.push_back(members);
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "quorvane: unknown option %s for --compare (see quorvane --help)\n", a.c_str());
            return USAGE_STATUS;
        } else {
            paths.push_back(a);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "quorvane: --compare needs results data files or JSON reports\n");
        return USAGE_STATUS;
    }
    std::vector<CompareInput> runs;
    for (const std::string& p : paths) {
        // A fresh object per file keeps the partly filled fields of a rejected one out of the
        // comparison.
        CompareInput run;
        std::string reason;
        if (read_compare_input(p, &run, &reason)) runs.push_back(run);
        else std::fprintf(stderr, "quorvane: %s left out: %s\n", p.c_str(), reason.c_str());
    }
    if (runs.empty()) {
        std::fprintf(stderr, "quorvane: no file could be read\n");
        return USAGE_STATUS;
    }
    // Must come before build_comparison, which reads the PS2 tables through reference_value.
    load_reference_figures();
    Comparison c = build_comparison(runs, groups);
    std::string text = format == "csv" ? comparison_csv(c) : format == "json" ? comparison_json(c) : comparison_text(c);
    std::fputs(text.c_str(), stdout);
    if (!svg.empty()) {
        std::string picture = comparison_svg(c);
        // The table is already printed at this point, so a failed picture changes the exit status
        // but does not cost the figures.
        const char* reason = write_whole_file(svg.c_str(), reinterpret_cast<const uint8_t*>(picture.data()), picture.size());
        if (reason) {
            std::fprintf(stderr, "quorvane: %s not written: %s\n", svg.c_str(), reason);
            return 1;
        }
    }
    // Flushing here lets a failed write to standard output, such as a full disk, show in the exit
    // status.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

