// The disturbance of a run, from the host load read before and after it.
#pragma once
#include "platform/host_load.h"
#include "report/report.h"

// The disturbance between two readings around a run of run_seconds.
Disturbance disturbance_between(const HostLoad& before, const HostLoad& after, double run_seconds);
