// Disturbance of a measurement.
#include "bench/disturbance.h"

namespace {
constexpr double SECONDS_PER_NANO = 1e-9;

double seconds_between(int64_t before, int64_t after)
{
    return after > before ? static_cast<double>(after - before) * SECONDS_PER_NANO : 0.0;
}
}  // namespace

Disturbance disturbance_between(const HostLoad& before, const HostLoad& after, double run_seconds)
{
    Disturbance d;
    d.run_seconds = run_seconds;
    d.involuntary_switches = after.involuntary_switches - before.involuntary_switches;
    d.voluntary_switches = after.voluntary_switches - before.voluntary_switches;
    d.run_queue_seconds = seconds_between(before.run_queue_nanos, after.run_queue_nanos);
    d.steal_seconds = seconds_between(before.steal_nanos, after.steal_nanos);
    d.stall_seconds = seconds_between(before.stall_nanos, after.stall_nanos);
    double waiting = d.run_queue_seconds - static_cast<double>(d.voluntary_switches) * WAKEUP_ALLOWANCE_SECONDS;
    d.taken_seconds = (waiting > 0.0 ? waiting : 0.0) + d.steal_seconds + d.stall_seconds;
    d.disturbed = run_seconds > 0.0 && d.taken_seconds > DISTURBANCE_BOUND_FRACTION * run_seconds;
    return d;
}
