// libFuzzer target: DOS names to host paths and the results-name
// composition, over any name, on a fixed drive table.
#include "file_io/volume.h"
#include "platform/drives.h"
#include "report/results_file.h"
#include "windows/windows.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
void load_drives()
{
    static bool loaded = false;
    if (loaded) return;
    drives_load_from("/dev/vda / ext4 rw 0 0\n/dev/vdb /mnt/data xfs rw 0 0\ntmpfs /tmp tmpfs rw 0 0\n", "/tmp");
    loaded = true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    load_drives();
    std::string name(reinterpret_cast<const char*>(data), size);
    name = name.substr(0, std::strlen(name.c_str()));  // a C text ends at its first NUL
    char host[HOST_PATH_CHARS];
    dos_to_host(name.c_str(), host, sizeof host);
    if (std::memchr(host, '\0', sizeof host) == nullptr) __builtin_trap();
    char small[16];
    dos_to_host(name.c_str(), small, sizeof small);
    if (std::memchr(small, '\0', sizeof small) == nullptr) __builtin_trap();

    std::snprintf(original_path, sizeof original_path, "C:\\tmp\\");
    if (name.size() < TEXT_BUFFER_CHARS) {
        char composed[TEXT_BUFFER_CHARS];
        bool fits = compose_results_name(name.c_str(), composed);
        if (std::memchr(composed, '\0', sizeof composed) == nullptr) __builtin_trap();
        if (!fits && composed[0] != '\0') __builtin_trap();
    }
    return 0;
}
