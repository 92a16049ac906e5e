// Comparing runs: results data files and JSON reports side by side, with
// the spread of repeated runs, as a table (text, CSV or JSON) and an SVG chart.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/units.h"

// What makes runs of one drive alike: runs are put together only when all of
// these match.
struct RunSettings {
    int schema_version = 1;  // a report without "schema_version" is of the first schema
    std::optional<int64_t> test_file_bytes;
    int duration_minutes = 0;
    bool verify = false;         // option V
    int forced_cache_megabytes = 0;  // option F; 0 when not given
    bool operator==(const RunSettings& o) const;
};

// Keys and their values in one sorted array, with the few operations of a
// map that the comparison uses. A fleet of ten thousand reports holds half a
// million figures, and a tree node apiece took more memory than the figures.
template <typename Value>
class FlatMap {
public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    Value& operator[](const std::string& key)
    {
        auto at = lower(key);
        if (at == entries_.end() || at->first != key) at = entries_.insert(at, Entry(key, Value()));
        return at->second;
    }
    const_iterator find(const std::string& key) const
    {
        auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const Entry& e, const std::string& k) { return e.first < k; });
        return at != entries_.end() && at->first == key ? at : entries_.end();
    }
    std::size_t count(const std::string& key) const { return find(key) != end() ? 1 : 0; }
    const Value& at(const std::string& key) const
    {
        auto found = find(key);
        if (found == end()) throw std::out_of_range(key);
        return found->second;
    }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Gives back what the array grew beyond its entries, once all are in.
    void shrink_to_fit() { entries_.shrink_to_fit(); }

private:
    typename std::vector<Entry>::iterator lower(const std::string& key)
    {
        return std::lower_bound(entries_.begin(), entries_.end(), key,
                                [](const Entry& e, const std::string& k) { return e.first < k; });
    }
    std::vector<Entry> entries_;
};

// A set of keys in one sorted array, for the same reason.
class KeySet {
public:
    KeySet() = default;
    explicit KeySet(const std::set<std::string>& keys) : keys_(keys.begin(), keys.end()) {}
    void insert(const std::string& key)
    {
        auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
        if (at == keys_.end() || *at != key) keys_.insert(at, key);
    }
    std::size_t count(const std::string& key) const { return std::binary_search(keys_.begin(), keys_.end(), key) ? 1 : 0; }

private:
    std::vector<std::string> keys_;
};

// One input file: its figures by key (see the rows), texts (cache verdicts)
// and what tells its drive, settings and end. Texts are bytes as read.
// Besides the rows' figures, values holds the median and the 99th
// percentile of each raw measurement's accesses, in ms, where a report has
// its distribution: p50_read_512, p99_write_8192, ...
struct CompareInput {
    std::string path, name, description;  // name: the file name without directory and extension
    std::string drive, started;           // a JSON report's filesystem and device, and its start time
    RunSettings settings;
    std::string left_out;  // why the run stays out of every median: empty when it is in
    FlatMap<double> values;
    FlatMap<std::string> texts;
    std::vector<std::string> user_cases;
    KeySet disturbed;  // keys of figures from a marked measurement
    // Each figure's 95 % interval [low, high] where the report gives one
    // (high infinite where a rate's has no upper bound).
    FlatMap<std::pair<double, double>> intervals;
    // Keys of figures the run showed as N/A: raw accesses per second where
    // the access overhead was below what the method resolves.
    KeySet not_available;
    bool json_report = false;
};

// The kind of a figure: its unit and which way is better.
enum class FigureKind { TIME_MS, MEGABYTES_PER_SECOND, PER_SECOND, TEXT };

struct CompareRow {
    std::string key, label, unit;
    FigureKind kind;
    bool text() const { return kind == FigureKind::TEXT; }
};

// figure / other for figures of at least 0 and other above 0, as the
// ratios and spreads show it: never infinite, a ratio beyond the largest
// double being the largest double.
double figure_ratio(double figure, double other);

// The figure of one column: its runs' median, minimum, maximum and spread
// (max/min as measured: 1 for runs all 0, unbounded, the largest double, for
// a 0 beside a figure above it) over the count runs that have it, of the
// column's of_runs runs. count 0: the figure is missing.
struct Stats {
    int count = 0, of_runs = 0;
    double median = 0.0, min = 0.0, max = 0.0, spread = 1.0;
    bool disturbed = false;  // a run's figure came from a marked measurement
    int marked = 0;          // the runs whose measurement of the figure was marked
    // The 95 % interval of the column's figure: from the lowest of its runs'
    // intervals to the highest, where every run that has the figure has one.
    bool has_interval = false;
    double interval_low = 0.0, interval_high = 0.0;
    // Its interval lies apart from column 1's: the two differ in it.
    bool differs = false;
    bool not_available = false;  // missing because a run showed it as N/A
    // Only some of the column's runs have the figure.
    bool partial() const { return count > 0 && count < of_runs; }
    // Runs more than 1.2 apart: marked "!".
    bool unrepeatable() const;
    // A 0 beside a figure above it: the spread is no number (the text says
    // "unbounded", the CSV leaves it empty, the JSON gives null).
    bool spread_unbounded() const;
    // Every run of a column of several has the figure, at most 1.2 apart,
    // and none of them was marked. A single run, or a figure that some runs
    // lack, is neither repeatable nor unrepeatable by itself.
    bool repeatable() const;
};

// The marks a figure carries in the table and the chart: " !" for runs more
// than 1.2 apart, " in n of m runs" where some runs lack it, " ~" for a
// marked measurement (" ~n/m" where n of a column's m runs were marked),
// " *" where its interval lies apart from column 1's; empty for none.
std::string figure_marks(const Stats& s);

// A verdict of a column: the runs' texts, each with its number of runs, the
// most frequent first (ties in text order). More than one: the runs disagree.
struct VerdictCell {
    std::vector<std::pair<std::string, int>> verdicts;
    bool disagree() const { return verdicts.size() > 1; }
};

// A column: one file, or the alike runs of one drive (or of a --group).
struct CompareColumn {
    std::string label, drive;  // drive: empty for results data files
    std::string first_date, last_date;  // the runs' start dates (YYYY-MM-DD), when known
    std::vector<std::size_t> runs;
};

// A run that is in no column, with the reason.
struct LeftOutRun {
    std::string name, reason;
};

struct Comparison {
    std::vector<CompareRow> rows;
    std::vector<CompareColumn> columns;
    std::vector<std::vector<Stats>> cells;  // [row][column]
    std::vector<std::vector<VerdictCell>> verdicts;
    std::vector<std::optional<double>> references;  // the reference machine's figure of each row
    std::vector<LeftOutRun> left_out;
};

// Reads one input, recognised by its contents: only a regular file of at
// most MOST_INPUT_BYTES. False with the reason when it is not one, short,
// foreign or damaged. A run that was read but may not be in a median (its
// end or its measurements failed) is true with left_out set.
// A report with every access time distribution is under 5 MiB.
constexpr std::size_t MOST_INPUT_BYTES = 32 * static_cast<std::size_t>(BYTES_PER_MEGABYTE);
bool read_compare_input(const std::string& path, CompareInput* run, std::string* reason);
// The same for bytes already read. Never throws.
bool read_compare_bytes(const std::string& bytes, CompareInput* run, std::string* reason);

// Columns and cells for the runs; each group lists the runs' indexes it puts together.
Comparison build_comparison(const std::vector<CompareInput>& runs, const std::vector<std::vector<std::size_t>>& groups);
// The table as text, every line at most width characters (0: one table
// however wide): columns named by number with a key above, figures in
// sections by unit, tables split by columns where they would be wider, and
// cells that would not fit (and disagreeing verdicts) as notes below.
constexpr std::size_t TEXT_WIDTH = 80;
constexpr std::size_t NARROWEST_TEXT_WIDTH = 60;
std::string comparison_text(const Comparison& c, std::size_t width = TEXT_WIDTH);
// The drive as a multiple of the reference, as the run's summary prints it:
// two decimals below 10, one from 10 on.
std::string reference_multiple(double drive, double reference);
// A figure as the table prints it: four or five significant digits, however
// small; exponent form from 1e15 on, never cut.
std::string compare_number(double v);
// A figure of a row of the kind with its unit where the row's unit does not
// say it: times (the rows' milliseconds) scaled to ns, us, ms or s with
// three significant digits, other figures as compare_number.
std::string figure_text(double v, FigureKind kind);
std::string comparison_csv(const Comparison& c);
std::string comparison_json(const Comparison& c);
// A verdict cell as the table and CSV print it: the verdict, or every
// verdict with its number of runs when they disagree; "-" when none.
std::string verdict_text(const VerdictCell& v);

// quorvane --compare [OPTIONS] FILE...: argc and argv hold what follows
// --compare. Returns the exit status (0; 1 when output could not be
// written; 2 when no file could be read or the options are wrong).
int compare_main(int argc, char** argv);
