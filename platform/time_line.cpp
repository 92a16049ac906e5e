// The time line's rules and the readers of the scheduler's texts.
#include "platform/time_line.h"

#include <cmath>
#include <cstdio>
#include <cstring>

int64_t stall_free_set_aside(StallFreeClock& c, int64_t nanos, int64_t raw_now)
{
    // Subtracting the offset puts raw_now on the time line. With raw_now 10000, offset 2000 and
    // last_reading 7000 the line moved 1000, so a request for 5000 leaves out 1000 and the line
    // stands at 7000 again.
    int64_t moved = raw_now - c.offset_nanos - c.last_reading;
    int64_t left = nanos < moved ? nanos : moved;
    if (left < 0) left = 0;
    c.offset_nanos += left;
    return left;
}

int64_t stall_free_leave_out(StallFreeClock& c, int64_t nanos, int64_t raw_now)
{
    int64_t left = stall_free_set_aside(c, nanos, raw_now);
    // The mark is set after the offset grew, so the give-back's lag starts at zero and this work's
    // own waits are never given back.
    c.offset_at_work_end = c.offset_nanos;
    return left;
}

int64_t next_edge_nanos(int64_t line_now)
{
    // Edge k lies at ceil(k / 18.2 s).
    auto next = static_cast<int64_t>(std::floor(static_cast<double>(line_now) / NANOS_PER_SECOND * TICKS_PER_SECOND)) + 1;
    // Rounding up keeps the result from falling just before the edge: from 0 the next edge is
    // 54945054.9, returned as 54945055.
    return static_cast<int64_t>(std::ceil(static_cast<double>(next) / TICKS_PER_SECOND * NANOS_PER_SECOND));
}

int64_t give_back_nanos(int64_t lag, int64_t line_now)
{
    // At 10000000 the room is 54945055 - 20000 - 10000000 = 44925055. Inside the margin it is
    // negative and nothing is given back.
    int64_t room = next_edge_nanos(line_now) - GIVE_BACK_MARGIN_NANOS - line_now;
    int64_t back = lag < room ? lag : room;
    return back > 0 ? back : 0;
}

namespace {
int64_t move_on(StallFreeClock& c, int64_t nanos)
{
    // A smaller offset moves the line forward. It may drop below offset_at_work_end; the lag is
    // then negative and the next give-back yields 0.
    c.offset_nanos -= nanos;
    // Without this, a spin's next reading would take the jump for a stall and leave it out again.
    stall_free_pause(c);
    return nanos;
}
}  // namespace

int64_t stall_free_give_back(StallFreeClock& c, int64_t raw_now)
{
    return move_on(c, give_back_nanos(c.offset_nanos - c.offset_at_work_end, raw_now - c.offset_nanos - c.start_nanos));
}

int64_t stall_free_edge_at_once(StallFreeClock& c, int64_t raw_now)
{
    int64_t line_now = raw_now - c.offset_nanos - c.start_nanos;
    // The lag passed is the whole way to the edge, which exceeds the room by the margin, so the
    // room decides.
    return move_on(c, give_back_nanos(next_edge_nanos(line_now) - line_now, line_now));
}

int64_t waiting_beyond_allowance(const SchedulerReading& before, const SchedulerReading& after)
{
    int64_t waited = after.run_queue_at_start_nanos - before.run_queue_nanos;
    int64_t allowed = (after.voluntary_switches - before.voluntary_switches) * WAKEUP_ALLOWANCE_NANOS;
    // Three voluntary switches allow 60000, so a wait of 75000 counts as 15000.
    return waited > allowed ? waited - allowed : 0;
}

bool parse_schedstat(const char* text, int64_t* run_queue_nanos)
{
    unsigned long long on_cpu = 0, waiting = 0;
    if (std::sscanf(text, "%llu %llu", &on_cpu, &waiting) != 2) return false;
    *run_queue_nanos = static_cast<int64_t>(waiting);
    return true;
}

int parse_processor_steal(const char* text, long ticks_per_second, int64_t* steal, int64_t* busy, int most)
{
    if (ticks_per_second <= 0) return 0;
    int lines = 0;
    for (const char* line = text; *line; ) {
        int processor = -1, used = 0;
        unsigned long long v[8] = {};
        // The total's line ("cpu  ...") has no number right after its name.
        if (std::strncmp(line, "cpu", 3) == 0 && line[3] >= '0' && line[3] <= '9' &&
            std::sscanf(line, "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu%n", &processor, &v[0], &v[1], &v[2],
                        &v[3], &v[4], &v[5], &v[6], &v[7], &used) == 9 &&
            used > 0 && processor >= 0) {
            // Counted before the bounds check, so the result can exceed most; entries without a
            // line keep their old values.
            ++lines;
            auto nanos = [ticks_per_second](unsigned long long ticks) {
                // Dividing as double keeps fractions of a second: 250 ticks at 100 per second give
                // 2500000000.
                return static_cast<int64_t>(static_cast<double>(ticks) / static_cast<double>(ticks_per_second) *
                                            NANOS_PER_SECOND);
            };
            if (processor < most) {
                steal[processor] = nanos(v[7]);
                if (busy) busy[processor] = nanos(v[0] + v[1] + v[2] + v[5] + v[6]);
            }
        }
        const char* end = std::strchr(line, '\n');
        if (!end) break;
        line = end + 1;
    }
    return lines;
}

bool parse_runnable_tasks(const char* text, int64_t* runnable)
{
    double one, five, fifteen;
    long long running = 0, total = 0;
    if (std::sscanf(text, "%lf %lf %lf %lld/%lld", &one, &five, &fifteen, &running, &total) != 5 || running < 0)
        return false;
    *runnable = running;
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
    // This also keeps the divisor above zero and the unsigned difference from wrapping; on failure
    // the scale is untouched.
    if (last_count <= first_count) return false;
    scale->base_count = last_count;
    scale->base_nanos = last_nanos;
    scale->nanos_per_count = static_cast<double>(last_nanos - first_nanos) / static_cast<double>(last_count - first_count);
    return true;
}

int64_t counter_nanos(const CounterScale& scale, uint64_t count)
{
    // The unsigned difference wraps for an earlier count and the signed cast restores it: 90
    // against base 100 gives -10. Only the difference passes through double, so a large base loses
    // no precision.
    return scale.base_nanos + static_cast<int64_t>(static_cast<double>(static_cast<int64_t>(count - scale.base_count)) * scale.nanos_per_count);
}
