// The drive under test: its choice from the command line or a prompt, its
// free space, the default test file size and the test file's path.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "windows/windows.h"

struct TestConfig {
    char volume_id[TEXT_BUFFER_CHARS];
    int16_t volume_number;  // 0 = A
    char test_file_name[TEXT_BUFFER_CHARS];
    char results_file_name[TEXT_BUFFER_CHARS];
    int16_t duration;   // minutes
    int16_t file_size;  // megabytes
    // Free space is 64-bit: drives of today pass 4 GiB many times over.
    uint64_t free_kilobytes;
    int64_t free_megabytes;
};

extern TestConfig Volume_Info;
extern char original_volume_name[TEXT_BUFFER_CHARS];
extern char original_directory[TEXT_BUFFER_CHARS];
extern char original_path[TEXT_BUFFER_CHARS];
void reset_volume_state();

int16_t current_volume_number();
// Makes drive n current; an unusable n changes nothing. Returns the current drive.
int16_t set_current_volume(int n);
// The letter of drive n in a shared static buffer, or null when drive n is unusable.
const char* volume_name(int n);
int16_t convert_to_volume_number(const char* text);
void list_volumes();
int16_t get_test_volume_number();
// "\" and the current directory of the current drive ("\" at the root).
void get_current_directory(char* out);
uint64_t kilobytes_free_on_volume(int n);
int16_t default_file_size(int64_t free_mb);
// The whole selection; returns early with Escape_Test set on a user break.
void get_volume_info();

// A byte count in binary units with one decimal ("80.1 GiB", "512.0 KiB").
std::string binary_size_text(uint64_t bytes);
// What --drives prints: each drive letter with its free space, filesystem
// and mount point, then the current drive and its directory.
void print_drive_table(std::FILE* out);
