// The 119-byte results data file: signature, description, the drive's raw
// figures and its six application-level results.
#pragma once
#include <array>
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

// The file's layout, field by field in file order: the writer and the
// comparison's reader are both made from this one table, so they cannot
// disagree. Figures are little-endian doubles.
enum class ResultsFieldType { SIGNATURE, DESCRIPTION, FIGURE };
constexpr int RESULTS_MIX_ROW = 3;  // a figure's row for the application mixes
struct ResultsField {
    ResultsFieldType type;
    std::size_t offset, bytes;
    int row, column;  // a figure's place: raw[row][column], or applications[column] in RESULTS_MIX_ROW
};
constexpr std::size_t RESULTS_FIELD_COUNT = 2 + 3 * 2 + APPLICATION_TEST_COUNT;

constexpr std::array<ResultsField, RESULTS_FIELD_COUNT> results_fields()
{
    std::array<ResultsField, RESULTS_FIELD_COUNT> fields{};
    std::size_t at = 0, n = 0;
    auto add = [&](ResultsFieldType type, std::size_t bytes, int row, int column) {
        fields[n++] = {type, at, bytes, row, column};
        at += bytes;
    };
    add(ResultsFieldType::SIGNATURE, 3, 0, 0);
    add(ResultsFieldType::DESCRIPTION, RESULTS_DESCRIPTION_BYTES, 0, 0);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column) add(ResultsFieldType::FIGURE, sizeof(double), row, column);
    for (int mix = 0; mix < APPLICATION_TEST_COUNT; ++mix) add(ResultsFieldType::FIGURE, sizeof(double), RESULTS_MIX_ROW, mix);
    return fields;
}
constexpr std::array<ResultsField, RESULTS_FIELD_COUNT> RESULTS_FIELDS = results_fields();
static_assert(RESULTS_FIELDS.back().offset + RESULTS_FIELDS.back().bytes == static_cast<std::size_t>(RESULTS_FILE_BYTES),
              "the fields fill the file exactly");

// The figure a field holds.
double results_figure(const ResultsFigures& figures, const ResultsField& field);

// The file's bytes (RESULTS_FILE_BYTES of them) for a description of
// RESULTS_DESCRIPTION_BYTES (zero-filled, no terminator needed) and figures.
void encode_results_file(const char* description, const ResultsFigures& figures, uint8_t* bytes);
// The description (up to its first zero byte) and the figures of a file's
// bytes; false when they are not RESULTS_FILE_BYTES long with the signature.
bool decode_results_file(const uint8_t* bytes, std::size_t size, char (&description)[RESULTS_DESCRIPTION_BYTES + 1],
                         ResultsFigures* figures);

// Writes the record's figures to the file named by name (an 80-character
// buffer, rewritten with the composed name); interactive asks for a missing
// name and a description and confirms the save with message 105, showing
// the file's full path beside it. A file written is kept in the record's
// results_file_path.
void save_results(RunReport& report, char* name, int16_t interactive);

// The place of a results file name: with a drive, or starting with "\" or
// "/", it names its own place; otherwise it goes to the start directory.
// ".DAT" is added when the composed name holds no ".". False when the
// composed name would not fit 79 characters (composed is then empty).
bool compose_results_name(const char* name, char* composed);

// The text cut in the middle ("head...tail") to at most most characters.
void shorten_middle(const char* text, std::size_t most, char* out);
