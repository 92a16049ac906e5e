// libFuzzer target: the comparison's results data file reader over any bytes
// after the signature.
#include "tests/fuzz/compare_input_fuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.compare(0, 3, "OIS") != 0) bytes.insert(0, "OIS");
    fuzz_compare_input(bytes);
    return 0;
}
