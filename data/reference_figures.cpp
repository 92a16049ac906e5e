// The IBM PS/2 model 95's figures: accesses and megabytes per second of
// reads, writes and updates, and the six mixes' I/O operations per second.
#include "data/reference_figures.h"
#include "data/application_tests.h"
#include "data/raw_results.h"

namespace {
constexpr double PS2_RAW[3][2] = {
    {1000.0 / 31.86651, 0.95338},
    {1000.0 / 23.28171, 0.481059},
    {1000.0 / 36.94337, 0.588152},
};
constexpr double PS2_IO_PER_SECOND[APPLICATION_TEST_COUNT] = {13.140127, 24.937489, 5.118466,
                                                              27.677158, 17.001949, 9.474754};
}  // namespace

void load_reference_figures()
{
    for (int i = 0; i < 3; ++i) {
        PS2_raw_results.figure[i].accesses_per_second = PS2_RAW[i][0];
        PS2_raw_results.figure[i].megabytes_per_second = PS2_RAW[i][1];
    }
    for (int i = 0; i < APPLICATION_TEST_COUNT; ++i) PS2_application_results[i].io_per_second = PS2_IO_PER_SECOND[i];
}
