// Files that must never be left half-written.
#pragma once
#include <cstddef>
#include <cstdint>

// Writes the bytes as the whole of the host file: to a temporary name beside
// it, then renamed, so that the name never holds a cut file. Null on success,
// else the reason. Only a regular file (or a new one) is replaced.
const char* write_whole_file(const char* host_name, const uint8_t* bytes, std::size_t length);
