// libFuzzer target: the comparison's JSON report reader over any bytes.
#include "tests/fuzz/compare_input_fuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bytes that would not be taken for a report are read as one after a brace.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.find_first_not_of(" \t\r\n") == std::string::npos || bytes[bytes.find_first_not_of(" \t\r\n")] != '{')
        bytes.insert(0, "{");
    fuzz_compare_input(bytes);
    return 0;
}
