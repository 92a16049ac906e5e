// The reference machine's figures, the IBM PS/2 model 95's.
#pragma once

// Copies them into PS2_raw_results and the io_per_second of
// PS2_application_results (every other field stays as it is).
void load_reference_figures();
