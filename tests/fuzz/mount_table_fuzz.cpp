// libFuzzer target: the mount-table parser over any table text.
#include "platform/drives.h"

#include <cstdint>
#include <cstring>
#include <string>

// Parses the bytes into a fixed table, then traps when the returned count lies outside 0 to 24 or
// a filled entry holds an unterminated text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr int MOST_ENTRIES = 24;
    std::string text(reinterpret_cast<const char*>(data), size);
    static MountEntry entries[MOST_ENTRIES];
    int n = parse_mount_table(text.c_str(), entries, MOST_ENTRIES);
    if (n < 0 || n > MOST_ENTRIES) __builtin_trap();
    // The table is static and keeps entries from earlier inputs, so just the first n are looked
    // at.
    for (int i = 0; i < n; ++i) {
        const MountEntry& e = entries[i];
        if (std::memchr(e.mount_point, '\0', sizeof e.mount_point) == nullptr) __builtin_trap();
        if (std::memchr(e.fs_type, '\0', sizeof e.fs_type) == nullptr) __builtin_trap();
        if (std::memchr(e.device, '\0', sizeof e.device) == nullptr) __builtin_trap();
    }
    return 0;
}
