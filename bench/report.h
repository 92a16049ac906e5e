// The run's figures at full precision, gathered as the run prints them, for
// the JSON report and for comparisons. A figure that was not measured (or
// whose accesses failed) is absent, never 0.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/access_times.h"

struct CacheVerdict {
    std::string verdict;  // "none", "between", "about" or "larger"; empty until known
    std::optional<int64_t> lower_bytes, upper_bytes;
    std::string text;  // the verdict as the log prints it
};

struct RawRowReport {
    int32_t record_bytes = 0;
    std::optional<double> read_seconds, write_seconds;
};

struct RawOverheadReport {
    std::optional<double> read_seconds, write_seconds;
    std::optional<double> read_accesses_per_second, write_accesses_per_second;
    bool plausible = false;
};

struct ApplicationReport {
    std::string name;
    std::optional<double> io_per_second, relative;
};

struct UserCaseReport {
    std::string name;
    std::optional<double> io_per_second;
    bool cancelled = false;
    std::string reason;
};

struct RunReport {
    std::string started;  // ISO 8601
    std::vector<std::string> options;
    std::string drive_letter, host_directory, filesystem, device, io_mode;
    std::optional<int64_t> direct_io_unit_bytes;
    std::optional<int64_t> test_file_bytes;
    int duration_minutes = 0;
    CacheVerdict deferred_write_cache, read_cache;
    std::optional<double> write_rate_bytes_per_second, read_rate_bytes_per_second;
    std::optional<double> fat_read_latency_seconds, fat_write_latency_seconds;
    std::vector<RawRowReport> raw;
    std::optional<RawOverheadReport> raw_overhead;
    std::vector<ApplicationReport> applications;
    std::vector<UserCaseReport> user_cases;
    std::vector<AccessTimesReport> access_times;  // by key, in the order measured
    std::vector<std::string> warnings;
    std::string raw_suite = "not run", applications_suite = "not run", user_suite = "not run";
    int exit_status = 0;
};

extern RunReport Run_Report;

// A fresh report for a new run: the start time and the options as given.
void start_run_report(int argc, char** argv);
// Notes a warning shown to the user (numbered message text, without its line end).
void report_warning(const char* text);
