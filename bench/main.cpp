// Program entry.
#include "bench/run.h"

int main(int argc, char** argv) { return quorvane_main(argc, argv); }
