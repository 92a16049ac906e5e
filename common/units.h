// Units and buffer sizes shared by every part of the program.
#pragma once
#include <cstdint>

constexpr int32_t BYTES_PER_KILOBYTE = 1024;
constexpr int32_t BYTES_PER_MEGABYTE = 1048576;

constexpr double MILLISECONDS_PER_SECOND = 1000.0;

// A line of text: 79 characters and the terminator.
constexpr int TEXT_BUFFER_CHARS = 80;
