// Built-in operation mixes modelling typical application environments.
#include "data/application_tests.h"

namespace {
// Keeps the six mixes as constants and gives the program changeable copies, which
// reset_application_tables can restore at any time. This entry fills the unused places of a mix.
constexpr TestCaseEntry none = {0, ' ', 0, 0};

// The duty cycles of each mix add up to 100, as in 70 + 25 + 5, and the number after the entries
// says how many of them are in use. A mix's position matters: load_reference_figures fills the
// reference results by the same index.
constexpr ApplicationTest initial_tests[APPLICATION_TEST_COUNT] = {
    {"CAD / CAM",
     {{{30, 'R', 50, 8192}, {10, 'W', 50, 8192}, {50, 'R', 30, 65536}, {10, 'W', 30, 65536}, none, none, none, none,
       none, none},
      4, "Workstation Environment", 1, 0.0},
     0.0},
    {"Transact.",
     {{{70, 'R', 0, 512}, {25, 'U', 0, 512}, {5, 'R', 100, 512}, none, none, none, none, none, none, none},
      3, "Transaction Environment", 1, 0.0},
     0.0},
    {"Multimedia",
     {{{40, 'R', 50, 65536}, {20, 'W', 50, 65536}, {30, 'R', 50, 262144}, {10, 'W', 50, 262144}, none, none, none,
       none, none, none},
      4, "Multimedia Environment", 0, 0.0},
     0.0},
    {" DB Query",
     {{{95, 'R', 0, 1024}, {5, 'U', 0, 1024}, none, none, none, none, none, none, none, none},
      2, "Database Environment", 1, 0.0},
     0.0},
    {" Logging",
     {{{100, 'W', 0, 64}, none, none, none, none, none, none, none, none, none}, 1, "Data Logging Environment", 1, 0.0},
     0.0},
    {"Archiving",
     {{{50, 'R', 100, 65536}, {50, 'W', 100, 65536}, none, none, none, none, none, none, none, none},
      2, "Archive Environment", 1, 0.0},
     0.0},
};
}  // namespace

ApplicationTest application_tests[APPLICATION_TEST_COUNT] = {initial_tests[0], initial_tests[1], initial_tests[2],
                                                             initial_tests[3], initial_tests[4], initial_tests[5]};
ApplicationTest PS2_application_results[APPLICATION_TEST_COUNT] = {};


// Also clears the reference results, so load_reference_figures has to run again before they are
// compared with.
void reset_application_tables()
{
    for (int i = 0; i < APPLICATION_TEST_COUNT; ++i) {
        application_tests[i] = initial_tests[i];
        PS2_application_results[i] = ApplicationTest{};
    }
}
