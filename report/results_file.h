// The 119-byte results data file: signature, description, the drive's raw
// figures and its six application-level results.
#pragma once
#include <cstddef>
#include <cstdint>

#include "data/application_tests.h"
#include "report/report.h"

constexpr int RESULTS_FILE_BYTES = 119;
constexpr int RESULTS_DESCRIPTION_BYTES = 20;

// The file's fifteen figures as the run's record gives them: per kind (read,
// write, update) accesses per second and MB/s, then the six mixes. A figure
// without a value is 0 (no access rate, a mix whose FAT time exceeded its
// time, the update row the raw suite never measures, a suite that did not
// run); failed is set where a measurement failed, and then no file is written.
struct ResultsFigures {
    double raw[3][2];
    double applications[APPLICATION_TEST_COUNT];
    bool failed;
};
ResultsFigures results_figures(const RunReport& report);

// Writes the record's figures to the file named by name (an 80-character
// buffer, rewritten with the composed name); interactive asks for a missing
// name and a description and confirms the save with message 105.
void save_results(const RunReport& report, char* name, int16_t interactive);

// The place of a results file name: with a drive, or starting with "\" or
// "/", it names its own place; otherwise it goes to the start directory.
// ".DAT" is added when the composed name holds no ".". False when the
// composed name would not fit 79 characters (composed is then empty).
bool compose_results_name(const char* name, char* composed);

// The text cut in the middle ("head...tail") to at most most characters.
void shorten_middle(const char* text, std::size_t most, char* out);
