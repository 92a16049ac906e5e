// A test case: a mix of up to ten kinds of operation on the test file.
#pragma once
#include <cstdint>

constexpr int MAX_TEST_CASE_ENTRIES = 10;
constexpr int TEST_CASE_NAME_CHARS = 80;

struct TestCaseEntry {
    int16_t duty_cycle;  // percent of the operations
    int16_t access;      // 'R' read, 'W' write, 'U' update
    int16_t seq_wt;      // percent that continue sequentially
    int32_t recsize;     // bytes
};

struct TestCase {
    TestCaseEntry entries[MAX_TEST_CASE_ENTRIES];
    int16_t entry_count;
    char name[TEST_CASE_NAME_CHARS];
    int16_t mode;
    double measured_time;  // seconds per operation; -99.0 when broken
};
