// The time line's rules and the readers of the scheduler's texts.
#include "platform/time_line.h"

#include <cstdio>
#include <cstring>

// Does the time line's arithmetic on values the caller supplies, reading no clock or file itself.
// Time is left out by raising offset_nanos, which later readings subtract from the raw clock. Two
// scheduler readings yield the excess wait, and two counter pairs yield a scale that turns counts
// into nanoseconds.
int64_t stall_free_leave_out(StallFreeClock& c, int64_t nanos, int64_t raw_now)
{
    // With offset 100, last reading 900 and raw clock 1500 the line moved 500, so a request for
    // 800 leaves out 500.
    int64_t moved = raw_now - c.offset_nanos - c.last_reading;
    int64_t left = nanos < moved ? nanos : moved;
    if (left <= 0) return 0;
    c.offset_nanos += left;
    return left;
}

int64_t waiting_beyond_allowance(const SchedulerReading& before, const SchedulerReading& after)
{
    int64_t waited = after.run_queue_at_start_nanos - before.run_queue_nanos;
    // Two switches allow 40000 ns, so a wait of 50000 returns 10000.
    int64_t allowed = (after.voluntary_switches - before.voluntary_switches) * WAKEUP_ALLOWANCE_NANOS;
    return waited > allowed ? waited - allowed : 0;
}

bool parse_schedstat(const char* text, int64_t* run_queue_nanos)
{
    unsigned long long on_cpu = 0, waiting = 0;
    if (std::sscanf(text, "%llu %llu", &on_cpu, &waiting) != 2) return false;
    *run_queue_nanos = static_cast<int64_t>(waiting);
    return true;
}

bool parse_steal_nanos(const char* text, long ticks_per_second, long processors, int64_t* steal_nanos)
{
    // The blank after cpu keeps per-processor lines such as cpu0 from matching.
    if (std::strncmp(text, "cpu ", 4) != 0 || ticks_per_second <= 0 || processors <= 0) return false;
    unsigned long long v[8] = {};
    if (std::sscanf(text + 4, "%llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                    &v[6], &v[7]) < 8)
        return false;
    double seconds = static_cast<double>(v[7]) / static_cast<double>(ticks_per_second) / static_cast<double>(processors);
    *steal_nanos = static_cast<int64_t>(seconds * NANOS_PER_SECOND);
    return true;
}

bool tight_pair(int64_t before_nanos, int64_t after_nanos, int64_t* pair_nanos)
{
    if (after_nanos - before_nanos > TIGHT_PAIR_NANOS) return false;
    *pair_nanos = before_nanos + (after_nanos - before_nanos) / 2;
    return true;
}

bool counter_scale(uint64_t first_count, int64_t first_nanos, uint64_t last_count, int64_t last_nanos,
                   CounterScale* scale)
{
    // Equal counts would divide by zero below, and a smaller last count would wrap to a huge
    // difference.
    if (last_count <= first_count) return false;
    scale->base_count = last_count;
    scale->base_nanos = last_nanos;
    scale->nanos_per_count = static_cast<double>(last_nanos - first_nanos) / static_cast<double>(last_count - first_count);
    return true;
}

int64_t counter_nanos(const CounterScale& scale, uint64_t count)
{
    // The unsigned difference wraps below the base and the signed cast makes it negative: base
    // 1000 and count 990 give -10.
    return scale.base_nanos + static_cast<int64_t>(static_cast<double>(static_cast<int64_t>(count - scale.base_count)) * scale.nanos_per_count);
}
