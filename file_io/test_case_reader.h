// Reader of the user test-case file: one record per call, a name line and one
// to ten entries of duty cycle, access letter, sequential weight and record size.
#pragma once
#include <cstdint>
#include <cstdio>

#include "data/test_case.h"

constexpr int TC_GOOD = 0;
constexpr int TC_NUMBER_EXPECTED = 1;
constexpr int TC_ACCESS_EXPECTED = 2;
constexpr int TC_END_IN_ENTRY = 3;
constexpr int TC_NO_RECORD = 4;
constexpr int TC_DUTY_NOT_100 = 5;

// Reads the next record; 0 for a good one, 4 when there is none, 1, 2, 3 or 5
// for a faulty one (its name kept, entry_count 0, the stream moved on to the
// next record).
int read_test_case(std::FILE* stream, TestCase* test_case);

// Helpers. Text is read as DOS text mode does: CR LF counts as one line feed.
int skip_blanks(std::FILE* stream);
int get_newline(std::FILE* stream);
int next_record_available(std::FILE* stream);
void skip_to_next_record(std::FILE* stream);
void read_test_name(std::FILE* stream, char* name);
void read_mode(std::FILE* stream, int16_t* mode);
int read_integer(std::FILE* stream, int16_t* value);
int read_long(std::FILE* stream, int32_t* value);
int read_access_type(std::FILE* stream, int16_t* letter);
