// The disturbance of a run, from the host load read before and after it.
#pragma once
#include "platform/host_load.h"
#include "report/report.h"

// The disturbance between two readings around a run of run_seconds.
Disturbance disturbance_between(const HostLoad& before, const HostLoad& after, double run_seconds);
// The disturbance of the timed work since the reading (a probe's many
// intervals together): its run time is the timed work less what was left out.
Disturbance disturbance_since(const HostLoad& before);

