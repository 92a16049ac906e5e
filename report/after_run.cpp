// The text a terminal run leaves behind.
#include "report/after_run.h"
#include "common/byte_text.h"
#include "data/application_tests.h"
#include "report/results_file.h"

#include <cstdio>

namespace {
// A report line's bytes made safe for the terminal, its tabs kept.
std::string safe_line(const std::string& line)
{
    // A tab never reaches visible_text: "a", tab, "b" is passed on as two pieces and the tab is
    // put back between them. The piece after the last tab, which may be empty, is added at the
    // end.
    std::string out;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        out += visible_text(line.substr(from, tab - from)) + "\t";
    return out + visible_text(line.substr(from));
}

std::string safe_text(const std::string& text)
{
    std::string out;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        out += safe_line(text.substr(from, end - from)) + "\n";
    // A last line without a newline gets one. Text that ends in a newline leaves from equal to the
    // size, so no blank line is added.
    if (from < text.size()) out += safe_line(text.substr(from)) + "\n";
    return out;
}

// A rate as the summary has it; an access rate of 0 is the method's N/A.
std::string rate_text(double value, const char* format)
{
    if (value <= 0.0) return "N/A";
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string trimmed(const char* text)
{
    std::string s = text;
    std::size_t first = s.find_first_not_of(' '), last = s.find_last_not_of(' ');
    // A text of nothing but blanks, or an empty one, has no first position; substr would throw on
    // it, so that case is answered first.
    return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

// The summary's figures: the raw chart's four, then the six mixes.
std::string summary_figures(const RunReport& report)
{
    // In raw, the first index is 0 for read and 1 for write; the second is 0 for accesses per
    // second and 1 for MiB per second.
    ResultsFigures f = results_figures(report);
    std::string out;
    if (report.raw_suite == "complete")
        out += "quorvane: raw performance: read " + rate_text(f.raw[0][0], "%.1f") + " accesses/s, " +
               rate_text(f.raw[0][1], "%.2f") + " MiB/s; write " + rate_text(f.raw[1][0], "%.1f") + " accesses/s, " +
               rate_text(f.raw[1][1], "%.2f") + " MiB/s\n";
    if (report.applications_suite == "complete") {
        out += "quorvane: application level, I/O operations per second:";
        // The figures and application_tests share the index k, so both must keep the same order.
        for (int k = 0; k < APPLICATION_TEST_COUNT; ++k)
            out += std::string(k == 0 ? " " : ", ") + trimmed(application_tests[k].short_name) + " " +
                   rate_text(f.applications[k], "%.1f");
        out += "\n";
    }
    return out;
}
}  // namespace

std::string after_run_text(const RunReport& report, const std::string& captured_report, bool log_written,
                           const std::vector<WrittenFile>& files)
{
    std::string out = log_written ? summary_figures(report) : safe_text(captured_report);
    // The files are listed with or without a log. Only the path goes through visible_text; the
    // role is written as it is given.
    for (const WrittenFile& file : files) out += "quorvane: " + file.role + ": " + visible_text(file.path) + "\n";
    return out;
}
