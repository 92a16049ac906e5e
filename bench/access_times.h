// Access times beyond the mean: every timed access of a run is also timed on
// its own (one reading of the access clock before, one after) into a
// histogram, and the host load is read around the run. The measurement
// keeps its reported run's distribution and disturbance for the JSON report,
// the log's "Access time distribution" section and a batch run's warnings.
// The interval timer still times the run; its figures are the report's.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/disturbance.h"
#include "bench/histogram.h"
#include "common/interval.h"
#include "report/report.h"
#include "platform/host_load.h"

// The run being timed.
extern AccessHistogram Run_Access_Times;

// Before a run's timer starts: an empty histogram, the host load noted.
void access_run_begin();
// Around one access: the reading before it, then its time into the
// histogram. An access that held a stop of the program counts from the
// continue on.
extern int64_t Access_Stops;  // the program's stops at the access's start
// No access times, stops or runs kept, as at start.
void reset_access_times_state();
inline int64_t access_start()
{
    Access_Stops = stop_record().stops;
    return read_access_clock();
}
inline void access_done(int64_t start)
{
    int64_t now = read_access_clock();
    StopRecord stops = stop_record();
    if (stops.stops != Access_Stops && stops.last_continue_nanos > start) start = stops.last_continue_nanos;
    histogram_add(&Run_Access_Times, now - start);
}
// After the run's timer is latched, with the run's time.
void access_run_end(double run_seconds);
// Before a measurement's first run: no runs' means yet.
void access_measurement_begins();

// A probe's time line (the creation, the read-cache or read-rate probe) from
// the host load read before it, into its slot of Run_Report; a disturbed one
// gets a warning line on standard error in a batch run.
void keep_probe_time_line(std::optional<Disturbance>* slot, const HostLoad& before, const char* label);
// Runs the probe and keeps its time line in the slot; gives what the probe gives.
template <typename Probe>
auto time_probe(std::optional<Disturbance>* slot, const char* label, Probe probe)
{
    HostLoad before = read_host_load();
    auto result = probe();
    keep_probe_time_line(slot, before, label);
    return result;
}

// The last run (the one whose mean the measurement reports) becomes the
// measurement's distribution in Run_Report; a disturbed one gets a warning
// line on standard error in a batch run.
void keep_access_times(const std::string& key, const std::string& label);
// The summary of a filled histogram (key, label and disturbance left empty).
AccessTimesReport access_times_of(const AccessHistogram& h);

// The log section "Access time distribution": a line per kept measurement,
// each time in ns, us, ms or s, a marked one with its causes, then the notes
// that explain a figure (one "Note:" line each). Written only with --latency.
void print_access_time_section(const std::vector<std::string>& notes);
// A batch run's closing line on standard error: how many measurements (and
// probes) were marked, and for which causes; nothing when none was.
void warn_marked_count();
