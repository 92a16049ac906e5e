// Comparing runs: results data files and JSON reports side by side, with
// the spread of repeated runs, as a table (text, CSV or JSON) and an SVG chart.
#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// One input file: its figures by key (see the rows), texts (cache verdicts)
// and what tells its drive.
struct CompareInput {
    std::string path, description, drive;  // drive: a JSON report's filesystem and device
    std::map<std::string, double> values;
    std::map<std::string, std::string> texts;
    std::vector<std::string> user_cases;
    std::set<std::string> disturbed;  // keys of figures from a disturbed measurement
    bool json_report = false;
};

struct CompareRow {
    std::string key, label, unit;
    bool text;  // a verdict, not a number
};

// The figure of one column: its runs' median, minimum, maximum and spread
// (max/min; none when the minimum is 0). count 0: the figure is missing.
struct Stats {
    int count = 0;
    double median = 0.0, min = 0.0, max = 0.0;
    std::optional<double> spread;
    bool disturbed = false;  // a run's figure came from a disturbed measurement
    bool repeatable() const;  // a spread of at most 1.2
};

// A column: one file, or the repeated runs of one drive (or of a --group).
struct CompareColumn {
    std::string label;
    std::vector<std::size_t> runs;
};

struct Comparison {
    std::vector<CompareRow> rows;
    std::vector<CompareColumn> columns;
    std::vector<std::vector<Stats>> cells;  // [row][column]
    std::vector<std::vector<std::string>> texts;
    std::vector<std::optional<double>> references;  // the reference machine's figure of each row
};

// Reads one input, recognised by its contents; false with the reason when
// it is short, foreign or damaged.
bool read_compare_input(const std::string& path, CompareInput* run, std::string* reason);
// Columns and cells for the runs; each group lists the paths it puts together.
Comparison build_comparison(const std::vector<CompareInput>& runs, const std::vector<std::vector<std::string>>& groups);
std::string comparison_text(const Comparison& c);
// A figure as the table prints it: four or five significant digits, however small.
std::string compare_number(double v);
std::string comparison_csv(const Comparison& c);
std::string comparison_json(const Comparison& c);

// quorvane --compare [OPTIONS] FILE...: argc and argv hold what follows
// --compare. Returns the exit status (0; 2 when no file could be read or
// the options are wrong).
int compare_main(int argc, char** argv);
