// The raw figures of this machine and of the reference.
#include "data/raw_results.h"

RawResults our_computer_raw = {};
RawResults PS2_raw_results = {};

void reset_raw_results()
{
    our_computer_raw = RawResults{};
    PS2_raw_results = RawResults{};
}
const char* const access_name[3] = {"Read", "Write", "Update"};
