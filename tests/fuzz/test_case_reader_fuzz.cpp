// libFuzzer target: the test-case reader over any file contents.
#include "file_io/test_case_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* f = fmemopen(const_cast<uint8_t*>(size ? data : reinterpret_cast<const uint8_t*>("")), size, "r");
    if (!f) return 0;
    TestCase tc = {};
    // Every call consumes input or ends the reading; the bound is a safety net.
    for (size_t calls = 0; calls <= size + 1; ++calls) {
        int code = read_test_case(f, &tc);
        if (code < 0 || code > 5) __builtin_trap();
        if (tc.entry_count < 0 || tc.entry_count > MAX_TEST_CASE_ENTRIES) __builtin_trap();
        if (std::memchr(tc.name, '\0', sizeof tc.name) == nullptr) __builtin_trap();
        if (code == 4) break;
    }
    std::fclose(f);
    return 0;
}
