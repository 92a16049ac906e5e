// The run's plan and its progress arithmetic.
#include "bench/progress_plan.h"
#include "common/units.h"
#include "platform/clock.h"
#include "state/run_state.h"

#include <algorithm>

namespace {
constexpr double TICK_SECONDS = 1.0 / TICKS_PER_SECOND;
// A timed access waits for a tick edge before it starts and spins to the next
// one after it ends: two ticks apart from the work.
constexpr double TIMED_ACCESS_SECONDS = 2.0 * TICK_SECONDS;
// Creation: 16 KB growing to 1 MB in seven steps (1 MB in all), then 1 MB steps.
constexpr int CREATION_EXTRA_STEPS = 6;
// Read-cache probe: the blocks it usually reads before the rate collapses.
constexpr int READ_CACHE_BLOCKS = 8;
constexpr double READ_PROBE_RECORDS = 8.0 * 16.0 + 1.0;  // 64 KB records up to 8 MB and one past it
constexpr double READ_PROBE_RECORD_BYTES = 65536.0;
// A repeated measurement: about five runs.
constexpr int TYPICAL_RUNS = 5;
// The last run lasts twice the budget; the run before it lies between a tenth
// of the budget and the budget, on average 0.39 of it (spread evenly on a
// logarithmic scale), and the runs before that add a ninth of it.
constexpr double LAST_RUNS_IN_BUDGETS = 2.0 + 0.39 * 10.0 / 9.0;
constexpr double SHARE_BEFORE_END = 0.95;  // a running unit never shows as done
}  // namespace

double planned_measurement_seconds(double budget_seconds)
{
    return LAST_RUNS_IN_BUDGETS * budget_seconds + TYPICAL_RUNS * RUN_WAIT_SECONDS;
}

RunPlan plan_run(const PlanSettings& s)
{
    const double megabytes = s.file_megabytes;
    const double probe_records =
        std::min(megabytes * BYTES_PER_MEGABYTE / READ_PROBE_RECORD_BYTES, READ_PROBE_RECORDS);
    const double user = s.user_cases > 0 ? planned_measurement_seconds(s.application_budget_seconds) : 0.0;
    return {{
        {"creating the test file", 0, (megabytes + CREATION_EXTRA_STEPS) * TIMED_ACCESS_SECONDS, 0.0, 0.0},
        {"read cache", 0, READ_CACHE_BLOCKS * TIMED_ACCESS_SECONDS, 0.0, 0.0},
        {"read transfer rate", 0, probe_records * TIMED_ACCESS_SECONDS, 0.0, 0.0},
        {"FAT latency", 4, planned_measurement_seconds(FAT_BUDGET_FACTOR * s.raw_budget_seconds), 0.5, 0.0},
        {"raw access suite", 8, planned_measurement_seconds(s.raw_budget_seconds), 1.0, 0.0},
        {"application suite", 6, planned_measurement_seconds(s.application_budget_seconds), 1.0, 0.0},
        {"user-defined suite", s.user_cases, user, 1.0, s.user_cases > 0 ? USER_SUITE_END_WAIT_SECONDS : 0.0},
    }};
}

double phase_weight(const PlanPhase& p) { return (p.measurements == 0 ? 1 : p.measurements) * p.weight + p.extra; }

double running_run_rest(double reached, int percent, double elapsed)
{
    if (percent < RUN_PERCENT_TO_TELL || percent > 100) return -1.0;
    double by_pace = reached * 100.0 / percent - elapsed;
    // The next per cent is not reached yet: a run that slowed takes at least
    // this much more.
    double at_least = percent < 100 ? elapsed * (99 - percent) / (percent + 1) : 0.0;
    return std::max({by_pace, at_least, 0.0});
}

RunLesson learn_from_run(double clock_seconds, double timed_seconds, double budget_seconds, double overhead_seconds)
{
    if (timed_seconds < SHORT_RUN_SHARE * budget_seconds)
        return {true, std::max(clock_seconds - timed_seconds, 0.0), 1.0};
    return {false, 0.0, std::max((clock_seconds - overhead_seconds) / timed_seconds, 1.0)};
}

namespace {
// How long the probes take against their plan, from those finished.
double probe_correction(double actual_seconds, double planned_seconds)
{
    return planned_seconds > 0.0 ? actual_seconds / planned_seconds : 1.0;
}

// What a probe or one measurement of the phase should take from its start.
// A measurement's length is where its ladder of runs lands, which its own
// pace decides, so the measurements done, of other kinds, do not correct it:
// its timed seconds take the clock's stretch, its runs their overhead as
// learned, and its cache fills as long as the last one.
double planned_unit(const PlanPhase& p, const PlanPosition& at, double probes)
{
    if (p.measurements == 0) return p.weight * probes;
    const double waits = TYPICAL_RUNS * RUN_WAIT_SECONDS;
    return (p.weight - waits) * at.clock_stretch + TYPICAL_RUNS * at.run_overhead_seconds +
           p.fills * at.fill_seconds;
}

int units_of(const PlanPhase& p) { return p.measurements == 0 ? 1 : p.measurements; }

// What measurement unit (0-based) of phase j should take: its forecast and
// its cache fills where the drive's pace tells it, else the plan.
double unit_length(const PlanPhase& q, int j, int unit, const PlanPosition& at, double probes)
{
    if (at.forecast && q.measurements > 0 && unit < MOST_FORECAST_UNITS) {
        double f = (*at.forecast)[static_cast<std::size_t>(j)][static_cast<std::size_t>(unit)];
        if (f >= 0.0) return f + q.fills * at.fill_seconds;
    }
    return planned_unit(q, at, probes);
}
}  // namespace

ProgressEstimate estimate_progress(const RunPlan& plan, const PlanPosition& at)
{
    const PlanPhase& p = plan[static_cast<std::size_t>(at.phase)];
    // The probes are timed accesses, each two ticks apart from its work on a
    // quiet machine; a busy one wakes late for some edges and waits for the
    // next. The probes done tell how late, for those to come.
    const double probes = probe_correction(at.actual_probe_seconds, at.planned_probe_seconds);
    const bool rest_known = p.measurements > 0 && at.measurement > 0 && at.unit_rest_seconds >= 0.0;
    // A measurement whose runs tell its pace ends when they say.
    const int current = std::max(at.measurement, 1) - 1;
    const double current_plan = unit_length(p, at.phase, current, at, probes);
    const double unit_plan = rest_known ? at.unit_seconds + at.unit_rest_seconds : current_plan;

    // The share: finished phases and measurements at their planned weights,
    // the running one by its time against its plan, never quite done.
    double total = 0.0, done = 0.0;
    for (int j = 0; j < PLAN_PHASES; ++j) {
        total += phase_weight(plan[static_cast<std::size_t>(j)]);
        if (j < at.phase) done += phase_weight(plan[static_cast<std::size_t>(j)]);
    }
    const int finished = at.measurement > 0 ? at.measurement - 1 : 0;
    double running = unit_plan > 0.0 ? std::min(at.unit_seconds / unit_plan, SHARE_BEFORE_END) : SHARE_BEFORE_END;
    if (p.measurements > 0 && at.measurement == 0) running = 0.0;  // before the first measurement
    done += (finished + running) * p.weight;

    // The time left: the rest of the running unit, then every unit still to
    // come.
    double left = std::max(unit_plan - at.unit_seconds, 0.0);
    for (int unit = current + 1; unit < units_of(p); ++unit) left += unit_length(p, at.phase, unit, at, probes);
    left += p.extra;
    for (int j = at.phase + 1; j < PLAN_PHASES; ++j) {
        const PlanPhase& q = plan[static_cast<std::size_t>(j)];
        for (int unit = 0; unit < units_of(q); ++unit) left += unit_length(q, j, unit, at, probes);
        left += q.extra;
    }
    return {total > 0.0 ? done / total : 0.0, left};
}

void learn_pace_correction(PaceCorrection& c, double measured_seconds, double forecast_seconds)
{
    if (measured_seconds <= 0.0 || forecast_seconds <= 0.0) return;
    double ratio = std::clamp(measured_seconds / forecast_seconds, 1.0 / MOST_PACE_LESSON, MOST_PACE_LESSON);
    c.ratio_sum = c.ratio_sum * PACE_LESSON_KEEP + ratio;
    c.weight = c.weight * PACE_LESSON_KEEP + 1.0;
}

double pace_correction(const PaceCorrection& c) { return c.weight > 0.0 ? c.ratio_sum / c.weight : 1.0; }
