// Disturbance of a measurement.
#include "bench/disturbance.h"

namespace {
// Subtracts two readings of the host's running counters to show how much a run was held up between
// them: waits for a processor, stolen time, stalls, stops and the load of other work.
// disturbance_since takes the second reading itself, works out the timed span and hands both
// readings to disturbance_between. That fills the record field by field and judges it last.
constexpr double SECONDS_PER_NANO = 1e-9;

// A counter that stood still or went backwards gives 0, so no span comes out negative.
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
    // Each voluntary switch is allowed a short wait on waking; only the excess counts as taken.
    // The clamp below keeps an unused allowance from cancelling steal or stall time.
    double waiting = d.run_queue_seconds - static_cast<double>(d.voluntary_switches) * WAKEUP_ALLOWANCE_SECONDS;
    d.taken_seconds = (waiting > 0.0 ? waiting : 0.0) + d.steal_seconds + d.stall_seconds;
    d.wall_seconds = seconds_between(before.timed_wall_nanos, after.timed_wall_nanos);
    d.left_out_seconds = seconds_between(before.left_out_nanos, after.left_out_nanos);
    d.unattributed_seconds = seconds_between(before.unattributed_nanos, after.unattributed_nanos);
    d.remaining_seconds = d.unattributed_seconds + seconds_between(before.timed_steal_nanos, after.timed_steal_nanos);
    d.elapsed_seconds = seconds_between(before.wall_nanos, after.wall_nanos);
    d.processor = after.processor;
    d.processors = after.processors;
    // Busy time less the process's own can be laid to other work only if the process stayed on one
    // processor throughout. With 2 s elapsed, 1.5 s busy and 1.0 s its own, the share is 0.25.
    if (before.processor >= 0 && before.processor == after.processor &&
        before.processor_changes == after.processor_changes && d.elapsed_seconds >= OTHER_WORK_LEAST_SECONDS) {
        double other = static_cast<double>((after.processor_busy_nanos - before.processor_busy_nanos) -
                                           (after.own_cpu_nanos - before.own_cpu_nanos)) *
                       SECONDS_PER_NANO / d.elapsed_seconds;
        d.other_work_share = other < 0.0 ? 0.0 : other > 1.0 ? 1.0 : other;
    }
    int64_t samples = after.runnable_samples - before.runnable_samples;
    // Without samples in between, the means would divide by zero.
    if (samples > 0) {
        d.runnable_tasks = static_cast<double>(after.runnable_sum - before.runnable_sum) / static_cast<double>(samples);
        d.busy_sample_share = static_cast<double>(after.runnable_over_samples - before.runnable_over_samples) /
                              static_cast<double>(samples);
    }
    d.stops = after.stops - before.stops;
    d.stopped_seconds = seconds_between(before.stopped_nanos, after.stopped_nanos);
    // Reads the fields set above, so it has to come after them.
    d.marks = disturbance_marks(d);
    d.disturbed = d.marks != 0;
    return d;
}

Disturbance disturbance_since(const HostLoad& before)
{
    HostLoad after = read_host_load();
    double timed = seconds_between(before.timed_wall_nanos, after.timed_wall_nanos) -
                   seconds_between(before.left_out_nanos, after.left_out_nanos);
    return disturbance_between(before, after, timed);
}
