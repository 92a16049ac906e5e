// Disturbance of a measurement: what the processor's other users took from
// the measuring thread while a run was timed, and whether that passes the
// bound beyond which the run's figure is not the drive's alone.
#pragma once
#include <cstdint>

#include "platform/host_load.h"

// A run is disturbed when the time taken from it (waiting for a processor
// beyond what its wake-ups need, stolen by the hypervisor, stalled inside
// the timer's spins) exceeds this fraction of the run's time.
constexpr double DISTURBANCE_BOUND_FRACTION = 0.01;
// A thread woken when its I/O completes waits a few microseconds for its
// processor even on a quiet machine (2 to 7 on this project's virtual
// machine); what it waits beyond this, per wake-up, was taken by others.
constexpr double WAKEUP_ALLOWANCE_SECONDS = 20e-6;

struct Disturbance {
    double run_seconds = 0.0;  // the run's time by the interval timer
    int64_t involuntary_switches = 0, voluntary_switches = 0;
    double run_queue_seconds = 0.0, steal_seconds = 0.0, stall_seconds = 0.0;
    // The run-queue wait beyond the wake-ups' allowance, the steal and the stalls.
    double taken_seconds = 0.0;
    bool disturbed = false;
};

// The disturbance between two readings around a run of run_seconds.
Disturbance disturbance_between(const HostLoad& before, const HostLoad& after, double run_seconds);
