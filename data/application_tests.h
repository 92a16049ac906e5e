// The six built-in application tests and the reference machine's results.
#pragma once
#include "data/test_case.h"

constexpr int APPLICATION_TEST_COUNT = 6;
constexpr int SHORT_NAME_CHARS = 20;

struct ApplicationTest {
    char short_name[SHORT_NAME_CHARS];
    TestCase test_case;
    double io_per_second;
};

extern ApplicationTest application_tests[APPLICATION_TEST_COUNT];
extern ApplicationTest PS2_application_results[APPLICATION_TEST_COUNT];

// Puts both tables back to their initial values (used at start and by tests).
void reset_application_tables();
