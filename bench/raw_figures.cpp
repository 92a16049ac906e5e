// Raw figure records.
#include "bench/raw_figures.h"

RawResults our_computer_raw = {};
RawResults PS2_raw_results = {};
const char* const access_name[3] = {"Read", "Write", "Update"};
