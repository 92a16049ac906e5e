// Comparing runs: puts the figures of results data files and JSON reports
// side by side with the reference machine, gathers alike runs of one drive
// into columns with their spread, leaves failed runs out of every median,
// and prints a table (text, CSV or JSON) and optionally SVG charts.
#include "compare/compare.h"
#include "common/files.h"
#include "common/units.h"
#include "common/time_text.h"
#include "data/raw_results.h"
#include "data/reference_figures.h"
#include "data/application_tests.h"
#include "common/byte_text.h"
#include "compare/compare_svg.h"
#include "common/file_place.h"
#include "input/option_table.h"
#include "report/results_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>

namespace {
using nlohmann::json;

// A spread is the largest figure over the smallest. The limit itself still passes: runs of 100 and
// 120 give 1.2 and can be repeatable, while 100 and 121 give 1.21 and are marked.
constexpr double NOT_REPEATABLE_SPREAD = 1.2;
// Returned for a wrong command line, and also when no run is left to put in a column or a chart's
// name is already taken.
constexpr int USAGE_STATUS = 2;
constexpr int OUTPUT_FAILED_STATUS = 1;
// Counts characters with the " (n runs)" ending included; the " #k" that build_comparison adds to
// labels still alike comes on top of it.
constexpr std::size_t LABEL_CHARS = 60;
constexpr unsigned long long MOST_TEXT_WIDTH = 10000;

constexpr const char* MIB_PER_SECOND = "MiB/s";
constexpr const char* IO_PER_SECOND = "I/O per s";
constexpr const char* MILLISECONDS = "ms";

// The figures every input has, in table order, with their units; the six
// mixes follow them.
struct BaseRow {
    const char* key;
    const char* label;
    const char* unit;
    FigureKind kind;
};
// The keys are looked up in each input's values and again in reference_value, so a key changed
// here must change there too. Rows of one unit stay next to each other because print_table starts
// a new heading whenever the unit changes.
constexpr BaseRow BASE_ROWS[] = {
    {"raw_read_accesses", "Raw read", "accesses/s", FigureKind::PER_SECOND},
    {"raw_write_accesses", "Raw write", "accesses/s", FigureKind::PER_SECOND},
    {"raw_read_rate", "Raw read", MIB_PER_SECOND, FigureKind::MEGABYTES_PER_SECOND},
    {"raw_write_rate", "Raw write", MIB_PER_SECOND, FigureKind::MEGABYTES_PER_SECOND},
};

// Characters of valid UTF-8 text (not its bytes), for lining up columns.
std::size_t characters(const std::string& text)
{
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted: "é", stored
    // as C3 A9, counts as one.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char ch) { return (static_cast<uint8_t>(ch) & 0xC0) != 0x80; }));
}

// The byte at which character number character of valid UTF-8 text starts
// (the text's size past its end).
std::size_t byte_of(const std::string& text, std::size_t character)
{
    std::size_t at = 0;
    // The && makes seen advance only at bytes that start a character. For character 1 of "éa",
    // byte 0 starts character 0, byte 1 is skipped as a continuation, and byte 2 is the answer.
    for (std::size_t seen = 0; at < text.size(); ++at)
        if ((static_cast<uint8_t>(text[at]) & 0xC0) != 0x80 && seen++ == character) break;
    return at;
}

// Valid UTF-8 text cut in the middle ("head...tail") to at most most characters.
std::string shorten(const std::string& text, std::size_t most)
{
    std::size_t length = characters(text);
    if (length <= most) return text;
    // most must be at least 3, or the unsigned subtraction wraps round. With most 10 the head gets
    // 3 characters, the dots 3 and the tail 4, so the odd character goes to the tail.
    std::size_t head = (most - 3) / 2, tail = most - 3 - head;
    return text.substr(0, byte_of(text, head)) + "..." + text.substr(byte_of(text, length - tail));
}

std::string trimmed(const char* text)
{
    // A text of blanks only comes out empty: find_first_not_of gives npos, which erases
    // everything, and npos + 1 in the next step is 0, which is valid on an empty string.
    std::string t = text;
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

// A mix by the name the log gives it, with the summary chart's short name.
std::string mix_label(int k)
{
    return trimmed(application_tests[k].test_case.name) + " (" + trimmed(application_tests[k].short_name) + ")";
}

bool any_has(const std::vector<CompareInput>& runs, const std::string& key)
{
    return std::any_of(runs.begin(), runs.end(), [&](const CompareInput& r) { return r.values.count(key) > 0; });
}

// The rows of this comparison: the base figures and the mixes, then those
// only JSON reports have, the figures of one unit together.
std::vector<CompareRow> rows_for(const std::vector<CompareInput>& runs)
{
    std::vector<CompareRow> rows;
    for (const BaseRow& b : BASE_ROWS) rows.push_back({b.key, b.label, b.unit, b.kind});
    // The index becomes the key's fifth character, which reference_value turns back into an array
    // index, so this scheme holds for one-digit indexes only.
    for (int k = 0; k < APPLICATION_TEST_COUNT; ++k)
        rows.push_back({"app_" + std::to_string(k), mix_label(k), IO_PER_SECOND, FigureKind::PER_SECOND});
    bool any_json = std::any_of(runs.begin(), runs.end(), [](const CompareInput& r) { return r.json_report; });
    // Without a JSON report the table ends with the mixes. A single JSON report among the inputs
    // adds the rows below for all columns, and the results files then show them as missing.
    if (!any_json) return rows;
    // Each user case is listed once, in the order in which the inputs first name it.
    std::vector<std::string> cases;
    for (const CompareInput& r : runs)
        for (const std::string& c : r.user_cases)
            if (std::find(cases.begin(), cases.end(), c) == cases.end()) cases.push_back(c);
    // The key keeps the case's bytes as the report gave them, so that the lookup in values
    // matches; only the label is made valid UTF-8.
    for (const std::string& c : cases) rows.push_back({"user:" + c, valid_utf8(c), IO_PER_SECOND, FigureKind::PER_SECOND});
    // Each raw measurement's mean access time, then its median and 99th
    // percentile where a report has its access times.
    for (const char* kind : {"read", "write"})
        for (int32_t bytes : RAW_RECORD_SIZES) {
            std::string measurement = std::string(kind) + "_" + std::to_string(bytes);
            std::string label = std::string("Raw ") + kind + " " + std::to_string(bytes) + " B";
            // The mean's row is added whether or not an input has it, but the percentiles' rows
            // only where at least one does, which spares reports without access times two empty
            // rows for each measurement.
            rows.push_back({"time_" + measurement, label, MILLISECONDS, FigureKind::TIME_MS});
            for (const char* percentile : {"p50", "p99"})
                if (any_has(runs, std::string(percentile) + "_" + measurement))
                    rows.push_back({std::string(percentile) + "_" + measurement, label + " " + percentile, MILLISECONDS,
                                    FigureKind::TIME_MS});
        }
    rows.push_back({"fat_read", "FAT read latency", MILLISECONDS, FigureKind::TIME_MS});
    rows.push_back({"fat_write", "FAT write latency", MILLISECONDS, FigureKind::TIME_MS});
    // The empty unit is what puts these rows under the "Caches" heading, and the TEXT kind sends
    // them to the verdicts instead of the medians.
    rows.push_back({"deferred_write_cache", "Deferred-write cache", "", FigureKind::TEXT});
    rows.push_back({"read_cache", "Read cache", "", FigureKind::TEXT});
    return rows;
}

// Gives nothing for a key the reference machine has no figure for, such as the times and the user
// cases; the outputs then show "-", an empty field or null.
std::optional<double> reference_value(const std::string& key)
{
    if (key == "raw_read_accesses") return PS2_raw_results.figure[RAW_READ].accesses_per_second;
    if (key == "raw_write_accesses") return PS2_raw_results.figure[RAW_WRITE].accesses_per_second;
    if (key == "raw_read_rate") return PS2_raw_results.figure[RAW_READ].megabytes_per_second;
    if (key == "raw_write_rate") return PS2_raw_results.figure[RAW_WRITE].megabytes_per_second;
    // The size test admits just one character after "app_", and that character is taken to be a
    // digit because rows_for makes these keys from the mix's index.
    if (key.size() == 5 && key.rfind("app_", 0) == 0) return PS2_application_results[key[4] - '0'].io_per_second;
    return std::nullopt;
}

// The middle of two finite figures, also near the largest double, where
// their sum would be infinite.
double midway(double a, double b)
{
    // Halving after the sum is the usual way. When the sum overflows, as for two figures of
    // 1.5e308, each is halved first and the result is 1.5e308.
    double sum = a + b;
    return std::isfinite(sum) ? sum / 2.0 : a / 2.0 + b / 2.0;
}

// Takes its values by copy because it sorts them. No values leave the default Stats with count 0,
// which the outputs read as a missing figure, so its other members must not be used then.
Stats stats_of(std::vector<double> values)
{
    Stats s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    s.count = static_cast<int>(n);
    // An odd count takes the middle value, an even count the midpoint of the middle two: 10, 12,
    // 20 give 12, and 10, 12, 14, 20 give 13.
    s.median = n % 2 ? values[n / 2] : midway(values[n / 2 - 1], values[n / 2]);
    s.min = values.front();
    s.max = values.back();
    // A smallest figure of 0 beside a larger one has no finite ratio, so the largest double stands
    // for it and spread_unbounded recognises it. Figures that are all 0 agree and get 1.
    s.spread = s.min > 0.0 ? figure_ratio(s.max, s.min) : s.max > 0.0 ? std::numeric_limits<double>::max() : 1.0;
    return s;
}

// Counts how many runs gave each verdict, the most frequent first. A column in which no run has a
// verdict stays empty rather than being reported as missing.
VerdictCell verdicts_of(const std::vector<std::string>& texts, int missing)
{
    std::map<std::string, int> counts;
    for (const std::string& t : texts) ++counts[valid_utf8(t)];
    VerdictCell v;
    if (counts.empty()) return v;
    // Runs without the text count as a verdict of their own, so a column that is only partly
    // filled does not pass for agreement.
    if (missing > 0) counts["missing"] += missing;
    v.verdicts.assign(counts.begin(), counts.end());
    // The map delivers the texts in alphabetical order and the stable sort keeps that order among
    // equal counts: on, off, on and one missing give on (2), missing (1), off (1), whatever the
    // order of the runs.
    std::stable_sort(v.verdicts.begin(), v.verdicts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return v;
}

// What tells the columns of one drive apart: each setting in which they
// differ, as text.
std::string settings_text(const RunSettings& s, const std::vector<const RunSettings*>& others)
{
    // field picks one setting out of a RunSettings. With no other columns to compare with, nothing
    // differs and the whole text stays empty.
    auto differ = [&](auto field) {
        return std::any_of(others.begin(), others.end(), [&](const RunSettings* o) { return !(field(*o) == field(s)); });
    };
    std::string text;
    // Each piece brings its own leading comma, so label_of can append the result straight to a
    // label.
    auto add = [&](const std::string& piece) { text += ", " + piece; };
    // Whole mebibytes print without decimals, other sizes through compare_number: 1572864 bytes
    // become "1.50 MiB".
    if (differ([](const RunSettings& r) { return r.test_file_bytes; }))
        add(!s.test_file_bytes ? std::string("size unknown")
            : *s.test_file_bytes % static_cast<int64_t>(BYTES_PER_MEGABYTE) == 0
                ? std::to_string(*s.test_file_bytes / static_cast<int64_t>(BYTES_PER_MEGABYTE)) + " MiB"
                : compare_number(static_cast<double>(*s.test_file_bytes) / BYTES_PER_MEGABYTE) + " MiB");
    if (differ([](const RunSettings& r) { return r.duration_minutes; })) add(std::to_string(s.duration_minutes) + " min");
    if (differ([](const RunSettings& r) { return r.verify; })) add(s.verify ? "verified" : "not verified");
    if (differ([](const RunSettings& r) { return r.forced_cache_megabytes; }))
        add(s.forced_cache_megabytes ? "cache forced to " + std::to_string(s.forced_cache_megabytes) + " MiB"
                                     : std::string("cache not forced"));
    if (differ([](const RunSettings& r) { return r.schema_version; }))
        add("report schema " + std::to_string(s.schema_version));
    return text;
}

// A results file's description unless it only repeats the file name (as
// the one the program writes from the -R name does).
bool description_differs(const CompareInput& r)
{
    if (r.description.empty()) return false;
    auto lower = [](std::string t) {
        for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return t;
    };
    std::string d = lower(r.description), name = lower(r.name);
    // The description may be a path in DOS or Unix form. Reduced to its last part without the
    // extension, "C:\TEST\DISK1.DAT" becomes "disk1" and so only repeats a file named DISK1.
    std::size_t cut = d.find_last_of("/\\:");
    std::string d_name = cut == std::string::npos ? d : d.substr(cut + 1);
    std::size_t dot = d_name.rfind('.');
    // A dot in first place is not taken for an extension, since cutting there would leave no name
    // at all.
    if (dot != std::string::npos && dot > 0) d_name.resize(dot);
    if (d_name == name) return false;
    // A description of 20 bytes is the name cut: the file's name goes on from it.
    return !(r.description.size() == RESULTS_DESCRIPTION_BYTES && !d_name.empty() && name.rfind(d_name, 0) == 0);
}

// Accepts only four digits, a hyphen, two digits, a hyphen and two digits at the start, and gives
// an empty text otherwise. In that form the order of the texts is the order of the dates, which
// build_comparison relies on for the first and last date.
std::string date_of(const std::string& started)
{
    if (started.size() < 10) return "";
    for (int i = 0; i < 10; ++i)
        if (i == 4 || i == 7 ? started[i] != '-' : !std::isdigit(static_cast<unsigned char>(started[i]))) return "";
    return started.substr(0, 10);
}

// A figure of the text table: the median, for several runs with its range
// and spread, the marks, and for any column but the first its ratio to the
// first column's figure.
std::string cell_text(const Stats& s, FigureKind kind, std::optional<double> first, bool first_column)
{
    // "N/A" says that a run reported the figure as not available, "-" that the column merely lacks
    // it.
    if (s.count == 0) return s.not_available ? "N/A" : "-";
    std::string text = figure_text(s.median, kind);
    // A range of times is in the unit of their median (each in its own
    // beside a median of 0, which has none).
    auto bound = [&](double v) {
        if (kind != FigureKind::TIME_MS) return compare_number(v);
        // Figures are kept in milliseconds while time_in_unit_of takes seconds, hence both
        // divisions.
        return s.median == 0.0 ? figure_text(v, kind)
                               : time_in_unit_of(v / MILLISECONDS_PER_SECOND, s.median / MILLISECONDS_PER_SECOND);
    };
    if (s.count > 1)
        text += " [" + bound(s.min) + "-" + bound(s.max) + "] x" +
                (s.spread_unbounded() ? std::string("unbounded") : compare_number(s.spread));
    text += figure_marks(s);
    // For runs of 100 and 120 in a later column, beside 50 in the first, the whole cell reads
    // "110.0 [100.0-120.0] x1.20 (2.20)". A first figure of 0 gives no ratio.
    if (!first_column && first && *first > 0.0) text += " (" + compare_number(figure_ratio(s.median, *first)) + ")";
    return text;
}

// A CSV cell: control characters shown as text, quoted as RFC 4180 says
// when it holds a comma, a quote or blanks at an end.
std::string csv_field(const std::string& bytes)
{
    std::string text = visible_text(bytes);
    // Tested on the text after visible_text has rewritten it, because that is the text written
    // out.
    bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                 (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return text;
    std::string quoted = "\"";
    // A quote inside a quoted field is doubled, so a reader does not take it for the field's end.
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string optional_csv(const std::optional<double>& v)
{
    if (!v) return "";
    char text[40];
    // Seventeen significant digits are enough to read back exactly the same double, at the price
    // of texts such as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", *v);
    return text;
}

// The first column's median, which the later columns are divided by. It can be 0, so callers test
// it for being above 0 before they divide.
std::optional<double> first_median(const Comparison& c, std::size_t r)
{
    if (c.cells[r].empty() || c.cells[r][0].count == 0) return std::nullopt;
    return c.cells[r][0].median;
}

// Writes all of text to standard output; false with errno set when it could not.
bool write_out(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return false;
    // The bytes may still sit in the stream's buffer after fwrite; flushing here makes a full disk
    // or a closed pipe show up while it can still change the exit status.
    return std::fflush(stdout) == 0;
}

// The name of chart part (1-based): FILE.svg, FILE-2.svg, ...
std::string chart_name(const std::string& name, std::size_t part)
{
    if (part == 1) return name;
    std::string suffix = "-" + std::to_string(part);
    std::size_t n = name.size();
    // The extension is matched in either case and kept as written: part 2 of "run.SVG" is
    // "run-2.SVG" and of "chart" is "chart-2". A name that is nothing but ".svg" gets the number
    // at its end.
    bool svg = n > 4 && name[n - 4] == '.' && std::tolower(static_cast<unsigned char>(name[n - 3])) == 's' &&
               std::tolower(static_cast<unsigned char>(name[n - 2])) == 'v' &&
               std::tolower(static_cast<unsigned char>(name[n - 1])) == 'g';
    return svg ? name.substr(0, n - 4) + suffix + name.substr(n - 4) : name + suffix;
}

// The file a path names, for matching a --group name to an input however
// each is written; the path itself when it cannot be resolved.
std::string resolved(const std::string& path)
{
    // With a null second argument realpath allocates the result, which has to be freed once it is
    // copied.
    char* full = realpath(path.c_str(), nullptr);
    if (!full) return path;
    std::string text = full;
    std::free(full);
    return text;
}

void complain(const char* format, const std::string& a, const std::string& b = "")
{
    // Both texts are passed even when the format has one %s, as printf ignores surplus arguments.
    // The format must therefore hold one or two %s and nothing else, and no text from a file may
    // be used as the format.
    std::fprintf(stderr, format, visible_text(a).c_str(), visible_text(b).c_str());
}

// No part of the chart replaces a file compared or another part, whatever
// name or link leads to it: said before anything is written.
bool chart_names_free(const std::vector<std::string>& paths, const std::string& svg, std::size_t parts)
{
    if (parts == 0) return true;  // no chart: nothing written but standard output
    std::vector<CommandFile> files;
    // The last member tells files that are only read (false) from those to be written (true); the
    // role text goes into the message below.
    for (const std::string& p : paths) files.push_back({"the file compared", p, file_place(p.c_str()), false});
    for (std::size_t part = 1; part <= parts; ++part) {
        std::string name = chart_name(svg, part);
        files.push_back({"the chart", name, file_place(name.c_str()), true});
    }
    std::size_t output, other;
    if (!find_shared_file(files, &output, &other)) return true;
    std::fprintf(stderr, "quorvane: the chart %s is %s %s: choose another --svg name\n",
                 visible_text(files[output].shown_name).c_str(), files[other].role,
                 visible_text(files[other].shown_name).c_str());
    return false;
}
}  // namespace

double figure_ratio(double figure, double other)
{
    // Overflow and division by 0 both end as the largest double, the value that
    // Stats::spread_unbounded tests for, so infinities and NaN do not reach the outputs through a
    // ratio.
    double ratio = figure / other;
    return std::isfinite(ratio) ? ratio : std::numeric_limits<double>::max();
}

bool RunSettings::operator==(const RunSettings& o) const
{
    // The same five settings make up the column key in build_comparison and the pieces of
    // settings_text. A setting added to one belongs in all three, or columns would merge or read
    // alike although their runs differ.
    return schema_version == o.schema_version && test_file_bytes == o.test_file_bytes &&
           duration_minutes == o.duration_minutes && verify == o.verify &&
           forced_cache_megabytes == o.forced_cache_megabytes;
}

std::string compare_number(double v)
{
    if (std::isnan(v)) return "-";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char text[40];
    // The larger the figure the fewer its decimals: 0.5 gives "0.5000", 12.3456 "12.35" and
    // 123.456 "123.5". From 1e15 on the exponent form keeps the text short enough for the buffer.
    const char* format = std::fabs(v) >= 1e15 ? "%.4e" : std::fabs(v) >= 100.0 ? "%.1f" : std::fabs(v) >= 1.0 ? "%.2f" : "%.4f";
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string figure_text(double v, FigureKind kind)
{
    // Times arrive in milliseconds and scaled_time wants seconds. An infinite or NaN time goes to
    // compare_number, which has words for them.
    return kind == FigureKind::TIME_MS && std::isfinite(v) ? scaled_time(v / MILLISECONDS_PER_SECOND)
                                                           : compare_number(v);
}

std::string verdict_text(const VerdictCell& v)
{
    if (v.verdicts.empty()) return "-";
    if (!v.disagree()) return v.verdicts.front().first;
    // Two runs saying "on" and one without a verdict read "disagree: on (2 runs); missing (1
    // run)", in the order that verdicts_of set.
    std::string text = "disagree: ";
    for (std::size_t k = 0; k < v.verdicts.size(); ++k) {
        int n = v.verdicts[k].second;
        text += (k ? "; " : "") + v.verdicts[k].first + " (" + std::to_string(n) + (n == 1 ? " run)" : " runs)");
    }
    return text;
}

// The exact comparison is right here because the value is a marker assigned by stats_of or
// figure_ratio, not a rounded result.
bool Stats::spread_unbounded() const { return spread == std::numeric_limits<double>::max(); }

bool Stats::unrepeatable() const { return count > 1 && spread > NOT_REPEATABLE_SPREAD; }

bool Stats::repeatable() const
{
    // Stricter than the opposite of unrepeatable: every run of the column must have the figure and
    // none may be marked. A single run, or a small spread with a marked run, is neither, and
    // repeatable_word then gives an empty text.
    return count > 1 && count == of_runs && spread <= NOT_REPEATABLE_SPREAD && marked == 0;
}

std::string figure_marks(const Stats& s)
{
    // The marks come in a fixed order. Two figures among three runs with a spread of 1.5 and one
    // marked run give " ! in 2 of 3 runs ~1/3"; a column of one run shows a plain "~" without the
    // fraction.
    std::string marks = s.unrepeatable() ? " !" : "";
    if (s.partial()) marks += " in " + std::to_string(s.count) + " of " + std::to_string(s.of_runs) + " runs";
    if (s.disturbed) marks += s.of_runs > 1 ? " ~" + std::to_string(s.marked) + "/" + std::to_string(s.of_runs) : " ~";
    if (s.differs) marks += " *";
    return marks;
}

std::string reference_multiple(double drive, double reference)
{
    double ratio = figure_ratio(drive, reference);
    if (std::fabs(ratio) >= 1e15) return compare_number(ratio);
    char text[40];
    // Two decimals below 10 and one from there on: 2.5 gives "2.50" and 12.34 gives "12.3".
    std::snprintf(text, sizeof text, ratio < 10.0 ? "%.2f" : "%.1f", ratio);
    return text;
}

// Sorts the runs into columns, finds labels that tell the columns apart, then fills one cell for
// each row and column. The groups hold indexes into runs. rows, cells, verdicts and references
// share the row index, and the outputs rely on that.
Comparison build_comparison(const std::vector<CompareInput>& runs, const std::vector<std::vector<std::size_t>>& groups)
{
    Comparison c;
    c.rows = rows_for(runs);
    // Columns: alike reports of one drive form a group, as do the files a
    // --group names; a run that failed is listed instead.
    std::map<std::string, std::size_t> by_key;
    // -1 marks a run outside every group. Indexes past the end of runs are ignored, and a run
    // listed in two groups goes to the later one.
    std::vector<int> group_of_run(runs.size(), -1);
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::size_t i : groups[g])
            if (i < runs.size()) group_of_run[i] = static_cast<int>(g);
    std::vector<int> group_of_column;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const CompareInput& r = runs[i];
        // Tested before grouping, so a failed run neither opens a column nor counts in of_runs,
        // even when a --group names it.
        if (!r.left_out.empty()) {
            std::string name = valid_utf8(r.name) + (r.drive.empty() ? "" : " (" + valid_utf8(r.drive) + ")");
            c.left_out.push_back({name, r.left_out});
            continue;
        }
        int group = group_of_run[i];
        const RunSettings& s = r.settings;
        // Runs with equal keys share a column. A group overrides everything else; JSON reports
        // join when the drive and all settings match, with -1 standing for an unknown size so that
        // such reports meet each other; a results file carries its own index and stays alone.
        std::string key = group >= 0 ? "group:" + std::to_string(group)
                          : r.json_report
                              ? "drive:" + r.drive + "|" + std::to_string(s.schema_version) + "|" +
                                    std::to_string(s.test_file_bytes.value_or(-1)) + "|" +
                                    std::to_string(s.duration_minutes) + "|" + std::to_string(s.verify) + "|" +
                                    std::to_string(s.forced_cache_megabytes)
                              : "file:" + std::to_string(i);
        auto found = by_key.find(key);
        if (found == by_key.end()) {
            by_key[key] = c.columns.size();
            // The column is created by its first run, so columns appear in the order of the
            // inputs, and group_of_column is kept in step with them.
            c.columns.push_back({"", valid_utf8(r.drive), "", "", {i}});
            group_of_column.push_back(group);
        } else {
            c.columns[found->second].runs.push_back(i);
        }
    }
    // Labels: detail 0 names a file by its name alone; where two columns
    // would read alike, detail 1 adds the extension and detail 2 gives the
    // path as written, and columns alike even so get their numbers.
    auto file_label = [&](const CompareInput& r, int detail) {
        if (detail == 0) return r.name;
        if (detail == 2) return r.path;
        std::size_t slash = r.path.rfind('/');
        return slash == std::string::npos ? r.path : r.path.substr(slash + 1);
    };
    auto label_of = [&](std::size_t k, int detail) {
        const CompareColumn& col = c.columns[k];
        const CompareInput& first = runs[col.runs.front()];
        std::string label;
        if (group_of_column[k] >= 0) {
            // A group's label joins the names of its files with "+", for example "a+b".
            for (std::size_t i : col.runs) label += (label.empty() ? "" : "+") + file_label(runs[i], detail);
        } else if (col.runs.size() > 1) {
            label = first.drive;
        } else {
            label = file_label(first, detail);
            if (description_differs(first)) label += " (" + first.description + ")";
        }
        if (first.json_report && group_of_column[k] < 0) {
            // Only ungrouped columns of JSON reports of the same drive matter here, since settings
            // are named to tell such columns apart. The first run can speak for its column because
            // the key made the settings of its runs equal.
            std::vector<const RunSettings*> others;
            for (std::size_t o = 0; o < c.columns.size(); ++o) {
                const CompareInput& other = runs[c.columns[o].runs.front()];
                if (o != k && group_of_column[o] < 0 && other.json_report && other.drive == first.drive)
                    others.push_back(&other.settings);
            }
            label += settings_text(first.settings, others);
        }
        std::string suffix = col.runs.size() > 1 ? " (" + std::to_string(col.runs.size()) + " runs)" : "";
        // The number of runs is added after the cut so that it survives: " (12 runs)" takes 10
        // characters and leaves 50 for the name.
        return shorten(valid_utf8(label), LABEL_CHARS - suffix.size()) + suffix;
    };
    std::vector<int> detail(c.columns.size(), 0);
    // Only labels that clash grow. Two files of one name in two directories, with nothing else to
    // tell them apart, clash at level 0 by name and at level 1 with the extension, and differ at
    // level 2 by path, where the loop ends. Level 3 draws the same labels again and numbers those
    // still alike.
    for (int level = 0; level <= 3; ++level) {
        for (std::size_t k = 0; k < c.columns.size(); ++k) c.columns[k].label = label_of(k, std::min(detail[k], 2));
        // The clashes are collected from one complete set of labels before any detail is raised,
        // so both columns of a pair are changed and not just the first.
        std::vector<bool> twin(c.columns.size(), false);
        for (std::size_t k = 0; k < c.columns.size(); ++k)
            for (std::size_t o = 0; o < c.columns.size(); ++o)
                if (o != k && c.columns[o].label == c.columns[k].label) twin[k] = true;
        if (std::find(twin.begin(), twin.end(), true) == twin.end()) break;
        for (std::size_t k = 0; k < c.columns.size(); ++k) {
            if (!twin[k]) continue;
            // The number is the one the text table gives the column.
            if (level == 3) c.columns[k].label += " #" + std::to_string(k + 1);
            else detail[k] = level + 1;
        }
    }
    for (CompareColumn& col : c.columns)
        for (std::size_t i : col.runs) {
            std::string date = date_of(runs[i].started);
            if (date.empty()) continue;
            // Dates compare as texts; runs whose start time yields no date are passed over and
            // leave the range as it is.
            if (col.first_date.empty() || date < col.first_date) col.first_date = date;
            if (col.last_date.empty() || date > col.last_date) col.last_date = date;
        }
    for (const CompareRow& row : c.rows) {
        std::vector<Stats> cells;
        std::vector<VerdictCell> verdicts;
        for (const CompareColumn& col : c.columns) {
            std::vector<double> values;
            std::vector<std::string> texts;
            for (std::size_t i : col.runs) {
                // A run that lacks the figure adds no value, so count can fall below of_runs,
                // which is how a partial column is noticed.
                auto v = runs[i].values.find(row.key);
                if (v != runs[i].values.end()) values.push_back(v->second);
                auto t = runs[i].texts.find(row.key);
                if (t != runs[i].texts.end()) texts.push_back(t->second);
            }
            cells.push_back(stats_of(values));
            Stats& cell = cells.back();
            cell.of_runs = static_cast<int>(col.runs.size());
            int with_interval = 0;
            for (std::size_t i : col.runs) {
                // Marked runs are counted over the whole column, which is why the mark is shown as
                // a fraction of of_runs and not of count.
                if (runs[i].disturbed.count(row.key)) {
                    cell.disturbed = true;
                    ++cell.marked;
                }
                if (runs[i].not_available.count(row.key)) cell.not_available = true;
                auto in = runs[i].intervals.find(row.key);
                // An interval counts only for a run that also has the figure, so that
                // with_interval can be compared with count below.
                if (in == runs[i].intervals.end() || !runs[i].values.count(row.key)) continue;
                // The column's interval spans those of its runs: [10, 12] and [11, 15] give [10,
                // 15]. The first one found sets both bounds, as the defaults must not take part.
                cell.interval_low = with_interval ? std::min(cell.interval_low, in->second.first) : in->second.first;
                cell.interval_high = with_interval ? std::max(cell.interval_high, in->second.second) : in->second.second;
                ++with_interval;
            }
            // One run without an interval withdraws it from the whole column, because the span
            // would otherwise leave that run's uncertainty out.
            cell.has_interval = cell.count > 0 && with_interval == cell.count;
            verdicts.push_back(verdicts_of(texts, static_cast<int>(col.runs.size() - texts.size())));
        }
        // Starts at 1 because the first column is the one compared with. The comparisons are
        // strict: [13, 15] differs from [10, 12], but [12, 15] touches it and does not.
        for (std::size_t k = 1; k < cells.size(); ++k)
            cells[k].differs = cells[0].has_interval && cells[k].has_interval &&
                               (cells[k].interval_low > cells[0].interval_high || cells[k].interval_high < cells[0].interval_low);
        c.cells.push_back(cells);
        c.verdicts.push_back(verdicts);
        c.references.push_back(reference_value(row.key));
    }
    return c;
}

namespace {
// The figure column's heading for each unit, in the order the rows have them.
struct Section {
    const char* unit;
    const char* heading;
};
// Only looked up by unit; the order in the table comes from the rows. Each unit used in rows_for
// needs its entry here, else heading_of shows the bare unit as the heading.
constexpr Section SECTIONS[] = {
    {"accesses/s", "Raw accesses per second, higher is better"},
    {MIB_PER_SECOND, "Transfer rates in MiB/s, higher is better"},
    {IO_PER_SECOND, "I/O operations per second, higher is better"},
    {MILLISECONDS, "Times, lower is better"},
    {"", "Caches"},
};
constexpr std::size_t LABEL_MOST = 36;  // longer figure names are cut, the whole name in a note
constexpr std::size_t LABEL_INDENT = 2;
constexpr std::size_t CELL_GAP = 2;

std::string heading_of(const std::string& unit)
{
    for (const Section& s : SECTIONS)
        if (unit == s.unit) return s.heading;
    return unit;
}

// lead, then valid UTF-8 text broken at blanks into lines of at most width
// characters, the lines after the first indented by indent blanks; a word
// longer than a line is broken where the line ends.
std::string wrapped(const std::string& lead, const std::string& text, std::size_t width, std::size_t indent)
{
    // A text that fits is kept as it is, blanks and all.
    if (characters(lead) + characters(text) <= width) return lead + text + "\n";
    std::string out, line = lead;
    // line_start is the length of a line that holds only its lead or indent. Comparing line_chars
    // with it tells whether a word already stands there and a blank is needed.
    std::size_t line_chars = characters(lead), line_start = line_chars;
    auto end_line = [&] {
        out += line + "\n";
        line = std::string(indent, ' ');
        line_chars = line_start = indent;
    };
    // Splitting at white space turns several blanks into one, though only in texts that are really
    // wrapped.
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        std::size_t n = characters(word);
        // With width 10, "alpha beta" takes 5 + 1 + 4 = 10 characters and stays on one line;
        // "gamma" would need 16 and opens the next.
        if (line_chars > line_start && line_chars + 1 + n > width) end_line();
        if (line_chars > line_start) {
            line += ' ';
            ++line_chars;
        }
        // A word of 12 characters on an empty line of width 10 leaves its first 10 there and
        // carries 2 over. The second condition ends the loop when the indent alone fills the line,
        // where no progress would be possible.
        while (line_chars + n > width && line_chars < width) {
            std::size_t room = width - line_chars, cut = byte_of(word, room);
            line += word.substr(0, cut);
            word.erase(0, cut);
            n -= room;
            end_line();
        }
        line += word;
        line_chars += n;
    }
    // Leaves out a last line that holds only its indent, but still writes the lead when the text
    // had no words.
    if (line_chars > line_start || out.empty()) out += line + "\n";
    return out;
}

std::string padded(const std::string& text, std::size_t width)
{
    // Counts characters and not bytes, so names with accents line up. A text already too wide is
    // returned uncut.
    std::size_t n = characters(text);
    return n >= width ? text : text + std::string(width - n, ' ');
}

std::string without_trailing_blanks(std::string line)
{
    // A line of blanks only becomes empty, since npos + 1 is 0.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// A figure of the text table: its section (by unit), name and cells (the
// columns, then the reference).
struct TextLine {
    std::string unit, label;
    // One more than the comparison has columns: the last cell is the reference's, at the index
    // print_table takes from the headers.
    std::vector<std::string> cells;
};

// Which marks and ratios the table holds, for the key below it.
struct TextMarks {
    bool unrepeatable = false, repeated = false, partial = false, disturbed = false, ratio = false, differs = false;
    bool not_available = false, zero_time = false;
};

// The table's texts before they are laid out: the columns' numbers, the
// figures' names (long ones cut) and cells, and the notes that hold what
// did not fit.
struct TextTable {
    // labels has an entry for every row of the comparison, text rows included, while lines holds
    // only the rows with figures; the two must not be indexed alike.
    std::vector<std::string> headers, labels, notes;
    std::vector<TextLine> lines;
    std::size_t label_width = 0;
    TextMarks marks;
    // Stores the text and returns its mark, counted from 1 in the order of storing, the same
    // number that comparison_text prints before it.
    std::string note(const std::string& text)
    {
        notes.push_back(text);
        return "[" + std::to_string(notes.size()) + "]";
    }
};

// Every figure's cells, none wider than the room beside the names in width
// (a wider one becomes a note); width 0: no limit.
TextTable text_table(const Comparison& c, std::size_t width)
{
    TextTable t;
    const std::size_t columns = c.columns.size();
    for (std::size_t k = 0; k < columns; ++k) t.headers.push_back(std::to_string(k + 1));
    t.headers.push_back("R");
    for (const CompareRow& row : c.rows) {
        std::string label = visible_text(row.label);
        // The mark counts towards the limit: a name of 40 characters as note 1 is cut to 32 and
        // gets " [1]", 36 in all. Verdict rows are exempt because their names stand on lines of
        // their own, and for that reason they do not widen label_width either.
        if (!row.text() && characters(label) > LABEL_MOST) {
            std::string mark = " " + t.note(label);
            label = shorten(label, LABEL_MOST - mark.size()) + mark;
        }
        t.labels.push_back(label);
        if (!row.text()) t.label_width = std::max(t.label_width, LABEL_INDENT + characters(label));
    }
    // Needs the final label_width, hence the separate pass over the names before this one. With
    // width 80 and names 38 wide a cell may take 40 characters; the min keeps the unsigned
    // difference from wrapping when the names alone fill the line.
    const std::size_t cell_most = width ? width - std::min(width, t.label_width + CELL_GAP) : SIZE_MAX;
    TextMarks& m = t.marks;
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        const CompareRow& row = c.rows[r];
        if (row.text()) continue;
        TextLine line{row.unit, std::string(LABEL_INDENT, ' ') + t.labels[r], {}};
        std::optional<double> first = first_median(c, r);
        for (std::size_t k = 0; k < columns; ++k) {
            const Stats& s = c.cells[r][k];
            std::string cell = cell_text(s, row.kind, first, k == 0);
            m.not_available = m.not_available || (s.count == 0 && s.not_available);
            // Looks at the smallest figure and not the median, since a 0 can appear in the range
            // alone.
            m.zero_time = m.zero_time || (row.kind == FigureKind::TIME_MS && s.count > 0 && s.min == 0.0);
            m.unrepeatable = m.unrepeatable || s.unrepeatable();
            m.repeated = m.repeated || s.count > 1;
            m.partial = m.partial || s.partial();
            m.disturbed = m.disturbed || s.disturbed;
            m.differs = m.differs || s.differs;
            // The same condition under which cell_text writes a ratio, so that the key explains
            // parentheses exactly when some are there.
            m.ratio = m.ratio || (k > 0 && s.count > 0 && first && *first > 0.0);
            // Done after the marks are recorded, because the note keeps the full cell and its
            // signs still need the key.
            if (characters(cell) > cell_most)
                cell = t.note(visible_text(row.label) + ", column " + t.headers[k] + ": " + cell);
            line.cells.push_back(cell);
        }
        const std::optional<double>& ref = c.references[r];
        // A reference of 40 beside 100 in column 1 reads "40.00 (1: 2.50x)".
        std::string ratio = ref && first && *ref > 0.0 ? " (1: " + reference_multiple(*first, *ref) + "x)" : "";
        line.cells.push_back(ref ? compare_number(*ref) + ratio : "-");
        t.lines.push_back(line);
    }
    return t;
}

// The columns of each table: side by side as far as they fit in width
// (0: all), the rest in further tables.
std::vector<std::vector<std::size_t>> column_tables(const std::vector<std::size_t>& widths, std::size_t label_width,
                                                    std::size_t width)
{
    std::vector<std::vector<std::size_t>> tables(1);
    std::size_t used = label_width;
    for (std::size_t k = 0; k < widths.size(); ++k) {
        std::size_t room = CELL_GAP + widths[k];
        // With width 80, names 38 wide and cells of 15, two columns reach 38 + 17 + 17 = 72 and
        // the third would reach 89, so it opens a new table. The test for an empty table gives
        // each table at least one column, however wide that column is.
        if (width && !tables.back().empty() && used + room > width) {
            tables.emplace_back();
            used = label_width;
        }
        tables.back().push_back(k);
        used += room;
    }
    return tables;
}

// One table of the given columns, its figures under their sections' headings.
// A drive's missing figure is shown; a table of the reference alone leaves
// out the sections it has no figure in.
void print_table(std::ostringstream& out, const TextTable& t, const std::vector<std::size_t>& table,
                 const std::vector<std::size_t>& widths)
{
    const std::size_t reference = t.headers.size() - 1;
    std::string header = std::string(t.label_width, ' ');
    for (std::size_t k : table) header += std::string(CELL_GAP, ' ') + padded(t.headers[k], widths[k]);
    out << "\n" << without_trailing_blanks(header) << "\n";
    const bool reference_alone = table.size() == 1 && table[0] == reference;
    // Each turn handles one stretch of rows of the same unit: end runs to the next unit, and at
    // jumps there afterwards.
    for (std::size_t at = 0; at < t.lines.size();) {
        std::size_t end = at;
        // A table with a drive's column prints every section. For the reference alone a section
        // needs at least one cell other than "-".
        bool any = !reference_alone;
        for (; end < t.lines.size() && t.lines[end].unit == t.lines[at].unit; ++end)
            any = any || t.lines[end].cells[reference] != "-";
        if (any) {
            out << heading_of(t.lines[at].unit) << "\n";
            for (std::size_t i = at; i < end; ++i) {
                std::string text = padded(t.lines[i].label, t.label_width);
                for (std::size_t k : table) text += std::string(CELL_GAP, ' ') + padded(t.lines[i].cells[k], widths[k]);
                out << without_trailing_blanks(text) << "\n";
            }
        }
        at = end;
    }
}

// What the marks and parentheses that the table holds mean.
std::string key_text(const TextMarks& m, std::size_t width)
{
    std::string key;
    if (m.ratio) key += "In parentheses: the figure as a multiple of column 1's. ";
    // Always printed, as every table set has the R column; the other explanations depend on what
    // text_table recorded.
    key += "R: the reference machine's figure, with column 1 as a multiple of it as the run's summary shows it.";
    std::string text = wrapped("", key, width, 0);
    auto add = [&](bool when, const std::string& paragraph) {
        if (when) text += wrapped("", paragraph, width, 0);
    };
    add(m.repeated, std::string("Repeated runs show median [min-max] and the spread xMAX/MIN as measured") +
                        (m.unrepeatable ? "; ! marks a spread over 1.2: not repeatable." : "."));
    add(m.partial,
        "\"in n of m runs\": the other runs of the column lack the figure; such a figure is never called repeatable.");
    add(m.disturbed,
        "~ marks a figure whose measurement was marked (its processor was shared or the program stopped), ~n/m "
        "where n of the column's m runs were; such a figure is never called repeatable.");
    add(m.ratio && m.differs,
        "* marks a figure whose 95 % interval lies apart from column 1's: the two differ there. Where a ratio has "
        "no *, the intervals overlap and the columns cannot be told apart.");
    add(m.not_available,
        "N/A: the run's access overhead (the smallest mean access time less its transfer and the FAT latency) was "
        "not above 0, below what the method resolves, so the run gives no raw accesses per second.");
    add(m.zero_time,
        "0: a time below what the method resolves; a FAT latency of 0 means the accesses in the file's last quarter "
        "took no longer than those in its first.");
    return text;
}
}  // namespace

std::string comparison_text(const Comparison& c, std::size_t width)
{
    // A width of 0 lifts the limit from the table only; labels, verdicts and notes are then still
    // wrapped at TEXT_WIDTH.
    const std::size_t prose = width ? width : TEXT_WIDTH;
    const std::size_t columns = c.columns.size();
    const TextTable t = text_table(c, width);
    std::vector<std::size_t> widths;
    // Runs through k == columns to take in the reference. The widths are measured over all rows at
    // once, so a column keeps its width from section to section.
    for (std::size_t k = 0; k <= columns; ++k) {
        std::size_t w = characters(t.headers[k]);
        for (const TextLine& l : t.lines) w = std::max(w, characters(l.cells[k]));
        widths.push_back(w);
    }

    std::ostringstream out;
    out << "Columns:\n";
    for (std::size_t k = 0; k < columns; ++k)
        out << wrapped(padded("  " + t.headers[k], 6), visible_text(c.columns[k].label), prose, 6);
    out << wrapped("  R   ", "IBM PS/2 model 95, the reference machine", prose, 6);
    for (const std::vector<std::size_t>& table : column_tables(widths, t.label_width, width))
        print_table(out, t, table, widths);
    // The verdicts are texts: each column's on a line of its own.
    bool verdicts_heading = false;
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        if (!c.rows[r].text()) continue;
        if (!verdicts_heading) out << "\n" << heading_of("") << "\n";
        verdicts_heading = true;
        out << "  " << t.labels[r] << "\n";
        for (std::size_t k = 0; k < columns; ++k)
            out << wrapped(padded("    " + t.headers[k], 8), visible_text(verdict_text(c.verdicts[r][k])), prose, 8);
    }
    out << "\n" << key_text(t.marks, prose);
    if (!t.notes.empty()) {
        out << "Notes:\n";
        for (std::size_t n = 0; n < t.notes.size(); ++n)
            out << wrapped(padded("  [" + std::to_string(n + 1) + "]", 7), t.notes[n], prose, 7);
    }
    if (!c.left_out.empty()) {
        out << "Left out of the medians:\n";
        for (const LeftOutRun& l : c.left_out)
            out << wrapped("  ", visible_text(l.name) + ": " + visible_text(l.reason), prose, 4);
    }
    return out.str();
}

namespace {
// "yes" or "no" when the runs tell whether a figure is repeatable, else nothing.
const char* repeatable_word(const Stats& s) { return s.repeatable() ? "yes" : s.unrepeatable() ? "no" : ""; }

std::optional<double> ratio_of(const Stats& s, const std::optional<double>& to)
{
    // No ratio without a figure or without a base above 0; written as a negated comparison, the
    // test also refuses a NaN.
    if (s.count == 0 || !to || !(*to > 0.0)) return std::nullopt;
    return figure_ratio(s.median, *to);
}
}  // namespace

std::string comparison_csv(const Comparison& c)
{
    std::ostringstream out;
    // The fields must be written below in just this order, and the line for a run left out has to
    // match it too, with its reason in the text field.
    out << "figure,unit,column,runs,of_runs,median,min,max,spread,repeatable,disturbed,ratio_to_first,"
           "ratio_to_reference,text,marked_runs,interval_low,interval_high,differs_from_first\n";
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        const CompareRow& row = c.rows[r];
        std::optional<double> first = first_median(c, r);
        // Recognises the first column by the address of its cell, so cells must be passed as they
        // lie in c.cells and not as copies. differs_from_first is filled only where both columns
        // have an interval.
        auto line = [&](const std::string& column, const Stats& s, const std::string& text) {
            // Left empty for a single run and for an unbounded spread, so that the largest double
            // does not appear as if it had been measured.
            std::optional<double> spread;
            if (s.count > 1 && !s.spread_unbounded()) spread = s.spread;
            out << csv_field(row.label) << "," << csv_field(row.unit) << "," << csv_field(column) << "," << s.count << ","
                << s.of_runs << "," << (s.count ? optional_csv(s.median) : "") << ","
                << (s.count ? optional_csv(s.min) : "") << "," << (s.count ? optional_csv(s.max) : "") << ","
                << optional_csv(spread) << "," << repeatable_word(s) << ","
                << (s.count ? (s.disturbed ? "yes" : "no") : "") << "," << optional_csv(ratio_of(s, first)) << ","
                << optional_csv(ratio_of(s, c.references[r])) << "," << csv_field(text) << ","
                << (s.count ? std::to_string(s.marked) : "") << ","
                << (s.has_interval ? optional_csv(s.interval_low) : "") << ","
                << (s.has_interval && std::isfinite(s.interval_high) ? optional_csv(s.interval_high) : "") << ","
                << (s.has_interval && &s != &c.cells[r][0] && c.cells[r][0].has_interval ? (s.differs ? "yes" : "no") : "")
                << "\n";
        };
        for (std::size_t k = 0; k < c.columns.size(); ++k)
            line(c.columns[k].label, c.cells[r][k],
                 row.text() ? verdict_text(c.verdicts[r][k]) : c.cells[r][k].not_available && !c.cells[r][k].count ? "N/A" : "");
        // The reference is written as a column of one run, which leaves spread, repeatable and the
        // intervals empty. Without a reference figure the counts are 0 and the figures empty.
        Stats ref;
        if (c.references[r]) ref = stats_of({*c.references[r]});
        ref.of_runs = ref.count;
        line("reference", ref, "");
    }
    for (const LeftOutRun& l : c.left_out)
        out << "left out,," << csv_field(l.name) << ",0,,,,,,,,,," << csv_field(l.reason) << ",,,,\n";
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
            const VerdictCell& v = c.verdicts[r][k];
            // A verdict is null when no run has one, a plain string when the runs agree, and
            // otherwise an object listing each text with its number of runs, so a reader must
            // handle three shapes.
            if (row.text()) {
                if (v.verdicts.empty()) {
                    cells.push_back(nullptr);
                } else if (!v.disagree()) {
                    cells.push_back(v.verdicts.front().first);
                } else {
                    json each = json::array();
                    for (const auto& [text, n] : v.verdicts) each.push_back({{"text", text}, {"runs", n}});
                    cells.push_back({{"disagreement", each}});
                }
            } else if (s.count == 0) {
                // A missing figure is null, and so is one that is not available; the text and CSV
                // outputs tell the two apart with "N/A".
                cells.push_back(nullptr);
            } else {
                // JSON has no infinity and no empty number, so absent ratios, an unbounded spread
                // and an infinite upper bound are written as null.
                auto optional = [](const std::optional<double>& v) { return v ? json(*v) : json(nullptr); };
                cells.push_back({{"runs", s.count},
                                 {"of_runs", s.of_runs},
                                 {"median", s.median},
                                 {"min", s.min},
                                 {"max", s.max},
                                 {"spread", s.count > 1 && !s.spread_unbounded() ? json(s.spread) : json(nullptr)},
                                 {"repeatable", s.repeatable() ? json(true) : s.unrepeatable() ? json(false) : json(nullptr)},
                                 {"disturbed", s.disturbed},
                                 {"marked_runs", s.marked},
                                 {"interval", s.has_interval ? json::array({s.interval_low, std::isfinite(s.interval_high)
                                                                                               ? json(s.interval_high)
                                                                                               : json(nullptr)})
                                                             : json(nullptr)},
                                 {"differs_from_first", k > 0 && s.has_interval && c.cells[r][0].has_interval
                                                            ? json(s.differs)
                                                            : json(nullptr)},
                                 {"ratio_to_first", optional(ratio_of(s, first_median(c, r)))},
                                 {"ratio_to_reference", optional(ratio_of(s, c.references[r]))}});
            }
        }
        rows.push_back({{"key", row.key},
                        {"figure", row.label},
                        {"unit", row.unit},
                        {"cells", cells},
                        {"reference", c.references[r] ? json(*c.references[r]) : json(nullptr)}});
    }
    json left_out = json::array();
    for (const LeftOutRun& l : c.left_out) left_out.push_back({{"file", l.name}, {"reason", l.reason}});
    // Every text was made valid UTF-8 when the comparison was built; the
    // replacing handler only keeps a slip from ending the program.
    return json{{"columns", columns}, {"rows", rows}, {"left_out", left_out}}.dump(
               2, ' ', false, json::error_handler_t::replace) + "\n";
}

namespace {
// The table's width as --width gives it: 0, or NARROWEST_TEXT_WIDTH to MOST_TEXT_WIDTH.
bool width_value(const std::string& text, std::size_t* width)
{
    // strtoull would accept leading blanks and a sign, and turn "-5" into a huge number, so the
    // first character must be a digit.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it, so an older error would otherwise be
    // taken for one of this number.
    errno = 0;
    unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    // Text left after the number, as in "80x", is refused too. The width is stored only once all
    // tests have passed, so the default stays otherwise.
    if (*end != '\0' || errno != 0 || (n != 0 && n < NARROWEST_TEXT_WIDTH) || n > MOST_TEXT_WIDTH) return false;
    *width = static_cast<std::size_t>(n);
    return true;
}

// Reads the options, matches groups with files, reads the runs, builds the comparison and writes
// it, the text first and then the charts. Wrong usage ends it before anything goes to standard
// output, whereas an unreadable file is only reported and skipped.
int compare_files(int argc, char** argv)
{
    std::string format = "text", svg;
    std::size_t width = TEXT_WIDTH;
    std::vector<std::vector<std::string>> group_names;
    std::vector<std::string> paths;
    for (int i = 0; i < argc; ++i) {
        // Copied before the option is taken, because take_long_option receives the index and can
        // move it on to a value given as the next argument.
        std::string a = argv[i];
        TakenOption taken = take_long_option(argc, argv, &i);
        LongOption id = taken.option ? taken.option->long_id : LongOption::NONE;
        // Options of the program that have no meaning here fall through to the "--" test below and
        // are refused as unknown.
        bool compares = id == LongOption::FORMAT || id == LongOption::WIDTH || id == LongOption::SVG ||
                        id == LongOption::GROUP;
        if (compares && taken.value_missing) {
            std::string name = std::string("--") + taken.option->long_name;
            std::fprintf(stderr, "quorvane: %s needs a value: %s=VALUE or %s VALUE\n", name.c_str(), name.c_str(),
                         name.c_str());
            return USAGE_STATUS;
        }
        std::string value = compares ? taken.value : "";
        if (id == LongOption::FORMAT) {
            format = value;
            if (format != "text" && format != "csv" && format != "json") {
                complain("quorvane: --format is text, csv or json, not %s\n", format);
                return USAGE_STATUS;
            }
        } else if (id == LongOption::WIDTH) {
            if (!width_value(value, &width)) {
                complain("quorvane: --width is 0 (one table however wide) or a number of columns from %s, not %s\n",
                         std::to_string(NARROWEST_TEXT_WIDTH) + " to " + std::to_string(MOST_TEXT_WIDTH), value);
                return USAGE_STATUS;
            }
        } else if (id == LongOption::SVG) {
            svg = value;
        } else if (id == LongOption::GROUP) {
            std::vector<std::string> members;
            std::stringstream list(value);
            // Empty names are dropped, so "a,,b" has two members. As the comma separates, a path
            // containing one cannot be named in a group.
            for (std::string m; std::getline(list, m, ',');)
                if (!m.empty()) members.push_back(m);
            // Each --group adds a group, while a repeated --format, --width or --svg replaces the
            // earlier value.
            group_names.push_back(members);
        } else if (a.rfind("--", 0) == 0) {
            complain("quorvane: unknown option %s for --compare (see quorvane --help)\n", a);
            return USAGE_STATUS;
        } else {
            // Includes arguments that begin with a single hyphen, which are taken for file names.
            paths.push_back(a);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "quorvane: --compare needs results data files or JSON reports\n");
        return USAGE_STATUS;
    }
    // --group names match the inputs as files, however each path is written.
    std::vector<std::string> files;
    for (const std::string& p : paths) files.push_back(resolved(p));
    // The first argument that names each file: a file named again is read once.
    std::unordered_map<std::string, std::size_t> first_naming;
    // emplace leaves an existing entry alone, so the map keeps the earliest argument for each
    // file.
    for (std::size_t p = 0; p < paths.size(); ++p) first_naming.emplace(files[p], p);
    std::vector<int> group_of_path(paths.size(), -1);
    for (std::size_t g = 0; g < group_names.size(); ++g)
        for (const std::string& m : group_names[g]) {
            auto named = first_naming.find(resolved(m));
            if (named == first_naming.end()) {
                complain("quorvane: --group names %s, which is none of the files compared\n", m);
                return USAGE_STATUS;
            }
            int& group = group_of_path[named->second];
            // Naming a file twice within one group is harmless; only a second group is an error,
            // since a run can stand in one column only.
            if (group >= 0 && group != static_cast<int>(g)) {
                complain("quorvane: --group: %s is in two groups\n", m);
                return USAGE_STATUS;
            }
            group = static_cast<int>(g);
        }
    std::vector<CompareInput> runs;
    runs.reserve(paths.size());
    std::vector<std::vector<std::size_t>> groups(group_names.size());
    for (std::size_t p = 0; p < paths.size(); ++p) {
        // Found for every path, because the loop above entered each of them.
        std::size_t first = first_naming[files[p]];
        if (first != p) {
            complain("quorvane: %s left out: the same file as %s\n", paths[p], paths[first]);
            continue;
        }
        CompareInput run;
        std::string reason;
        if (!read_compare_input(paths[p], &run, &reason)) {
            complain("quorvane: %s left out: %s\n", paths[p], reason);
            continue;
        }
        // The group must hold the index the run will have in runs, not its place on the command
        // line: if the second of three files cannot be read, the third becomes run 1. It is
        // therefore recorded just before the push.
        if (group_of_path[p] >= 0) groups[static_cast<std::size_t>(group_of_path[p])].push_back(runs.size());
        runs.push_back(std::move(run));
    }
    if (runs.empty()) {
        std::fprintf(stderr, "quorvane: no file could be read\n");
        return USAGE_STATUS;
    }
    // Done before build_comparison, which copies the reference machine's figures into the
    // comparison through reference_value.
    load_reference_figures();
    Comparison c = build_comparison(runs, groups);
    // Files were read, but each run was left out as failed. The reasons go to standard error here,
    // as no table will carry them.
    if (c.columns.empty()) {
        for (const LeftOutRun& l : c.left_out) complain("quorvane: %s left out: %s\n", l.name, l.reason);
        std::fprintf(stderr, "quorvane: no run to compare: every run read was left out\n");
        return USAGE_STATUS;
    }
    // Division rounded up: a full chart's number of columns gives 1 part and one column more gives
    // 2. Without --svg there are 0 parts, which also makes chart_names_free return at once.
    std::size_t parts = svg.empty() ? 0 : (c.columns.size() + MOST_CHART_COLUMNS - 1) / MOST_CHART_COLUMNS;
    if (!chart_names_free(paths, svg, parts)) return USAGE_STATUS;
    std::string text = format == "csv" ? comparison_csv(c) : format == "json" ? comparison_json(c) : comparison_text(c, width);
    int status = 0;
    // A failed write sets the status but does not stop the charts, which go to files of their own
    // and may still succeed.
    if (!write_out(text)) {
        std::fprintf(stderr, "quorvane: write error: %s\n", std::strerror(errno));
        status = OUTPUT_FAILED_STATUS;
    }
    if (!svg.empty()) {
        if (parts > 1)
            std::fprintf(stderr, "quorvane: %zu columns, at most %zu in one chart: %s to %s\n", c.columns.size(),
                         MOST_CHART_COLUMNS, visible_text(svg).c_str(), visible_text(chart_name(svg, parts)).c_str());
        for (std::size_t part = 1; part <= parts; ++part) {
            // The second argument is the index of the part's first column, so part 1 starts at 0
            // and part 2 at MOST_CHART_COLUMNS.
            std::string picture = comparison_svg(c, (part - 1) * MOST_CHART_COLUMNS, part, parts);
            std::string name = chart_name(svg, part);
            const char* reason =
                write_whole_file(name.c_str(), reinterpret_cast<const uint8_t*>(picture.data()), picture.size());
            if (reason) {
                complain("quorvane: %s not written: %s\n", name, reason);
                // The remaining parts are still tried, and the status keeps the failure even if
                // they are written.
                status = OUTPUT_FAILED_STATUS;
            }
        }
    }
    return status;
}
}  // namespace

int compare_main(int argc, char** argv)
{
    // Nothing from the files can end the program unannounced: even running
    // out of memory is said, with status 1.
    try {
        return compare_files(argc, argv);
    } catch (const std::exception& e) {
        // Flushed first so that output already produced comes before the message when both streams
        // go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "quorvane: --compare stopped: %s\n", e.what());
        return OUTPUT_FAILED_STATUS;
    }
}
