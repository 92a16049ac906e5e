// Files that must never be left half-written.
#pragma once
#include <cstddef>
#include <cstdint>

// Writes the bytes as the whole of the host file: to a temporary name beside
// it, then renamed, so that the name never holds a cut file. Null on success,
// else the reason. Only a regular file (or a new one) is replaced.
const char* write_whole_file(const char* host_name, const uint8_t* bytes, std::size_t length);
// Why a whole-file write of the host name would fail, found out now as the
// write would find it: by making and removing a file beside it. Null when it
// would succeed.
const char* whole_file_refusal(const char* host_name);
// Why opening the host file for writing where it is would fail, found out
// without truncating it: an existing file is opened for writing and closed,
// for a new one a file is made and removed beside the place the name leads
// to. Null when it would succeed.
const char* in_place_refusal(const char* host_name);
