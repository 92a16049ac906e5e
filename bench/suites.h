// The application-level suite (six built-in mixes compared with the
// reference machine) and the user-defined suite (the cases of the user's file).
#pragma once

#include "data/test_case.h"

constexpr int SUITE_BAR = 1;

// Heading and the built-in cases; 1 when all completed, 0 after a break.
int do_app_tests();
int do_application_tests();
// The cases of testcase_file, which is closed afterwards; 1 at the end of
// the file, 0 after a break (Escape_Test set).
int do_test_cases();
// Lists the valid entries of a case in the log.
void print_test_case(const TestCase* test_case);
