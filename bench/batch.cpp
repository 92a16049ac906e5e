// Progress lines of a batch run.
#include "bench/batch.h"
#include "input/long_options.h"
#include "windows/percent.h"

#include <cstdio>

namespace {
const char* current_phase = nullptr;  // none before the first phase
}

void batch_phase(const char* name)
{
    current_phase = name;
    if (!Batch_Mode) return;
    std::fprintf(stderr, "quorvane: %s\n", name);
}

void batch_note(const char* text)
{
    if (Batch_Mode) std::fprintf(stderr, "quorvane: %s\n", text);
}

void batch_progress(long elapsed_seconds)
{
    if (!Batch_Mode || !current_phase) return;
    std::fprintf(stderr, "quorvane:   %s: %d%% after %ld:%02ld\n", current_phase, Last_Percentage, elapsed_seconds / 60,
                 elapsed_seconds % 60);
}
