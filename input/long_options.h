// The port's own long options, Linux style ("--" prefix): --help, --version,
// --batch, --quiet (also -q), --json=FILE (or --json FILE), --latency, --drives and
// --compare. The single-letter options are untouched; these are taken off the
// command line before the run sees it.
#pragma once
#include <cstdint>

#include "state/run_state.h"

// Takes the long options off argc/argv (a --compare command has been taken
// before). --help and --version print to standard output and end with 0;
// --drives returns DRIVES_ASKED, for the run to list the drives. A batch run without -D, an unknown long option in a batch run, a
// --json without a name and a JSON target that cannot be written end with 2 and a message on standard error,
// before anything is written, unless -? asks for the help. Returns -1 when the run goes on (with
// Batch_Mode and Json_Report_Name set), else the exit status. An unknown long
// option outside a batch run stays on the command line, for the parse to
// reject as it rejects every unknown option.
constexpr int DRIVES_ASKED = -2;
int take_long_options(int* argc, char** argv);
