// The plan of a run's length and the arithmetic of its progress: what each
// phase and measurement should take by the time budgets, and from where the
// run stands, the share done and the time left. Pure: the caller keeps the
// run's state and the clock.
#pragma once
#include <array>

#include "platform/time_line.h"

constexpr int PLAN_PHASES = 7;
// A run of a repeated measurement waits for a tick edge at its start and half
// a tick on average at its end.
constexpr double RUN_WAIT_SECONDS = 1.5 / TICKS_PER_SECOND;

struct PlanPhase {
    const char* name;
    int measurements;  // 0: one probe without measurements of its own
    double weight;     // planned seconds of each measurement, or of the probe
    double fills;      // cache fills per measurement
    double extra;      // planned seconds after the last measurement
};
using RunPlan = std::array<PlanPhase, PLAN_PHASES>;

// What the plan is made from.
struct PlanSettings {
    double raw_budget_seconds;
    double application_budget_seconds;
    int file_megabytes;
    int user_cases;
};

// Seconds a repeated measurement of the budget should take.
double planned_measurement_seconds(double budget_seconds);
// The plan of a whole run, before anything was measured.
RunPlan plan_run(const PlanSettings& settings);
// Planned seconds of a phase at its fixed weights (the share's measure).
double phase_weight(const PlanPhase& phase);

// What each measurement to come should take on the clock by the drive's
// pace as its measurements so far show it, its cache fills apart: negative
// where the pace does not tell yet (the plan stands in). Suites of more
// measurements than this keep the plan for the rest.
constexpr int MOST_FORECAST_UNITS = 8;
using UnitForecast = std::array<std::array<double, MOST_FORECAST_UNITS>, PLAN_PHASES>;

// Where the run stands.
struct PlanPosition {
    int phase;            // index into the plan
    int measurement;      // 1-based within the phase; 0 before its first
    double unit_seconds;  // how long the running probe or measurement has run
    double fill_seconds;  // one cache fill
    // The probes finished so far: what they took, what the plan gave them.
    double actual_probe_seconds, planned_probe_seconds;
    // What the running measurement still takes by the pace of its runs so
    // far; negative while unknown (its plan stands in).
    double unit_rest_seconds = -1.0;
    // How much longer on the clock than their timed seconds the runs so far
    // lasted (1 on a quiet machine): the measurements still to come take as
    // much longer than planned.
    double clock_stretch = 1.0;
    // What a run takes on the clock beyond its timed seconds, as the runs so
    // far showed: the measurements to come take it for each of their runs.
    double run_overhead_seconds = RUN_WAIT_SECONDS;
    // The forecast of the measurements by the drive's pace; null: none.
    const UnitForecast* forecast = nullptr;
};

// A run under way tells its own end by the share of its accesses done, once
// that share is at least this (in per cent).
constexpr int RUN_PERCENT_TO_TELL = 10;
// What the running run still takes when it reached percent of its accesses
// reached seconds after its start and has lasted elapsed seconds; negative
// while the share is too small to tell.
double running_run_rest(double reached, int percent, double elapsed);

// What a finished run, not its measurement's first, tells of the runs to
// come. One shorter than this share of the budget (a run the repetition rule
// follows with ten times as many accesses) is mostly its tick waits, start
// and end: the clock's seconds beyond its timed ones. A longer one tells how
// much longer than its timed seconds a run lasts on the clock, less the
// overhead the short runs showed; never less than 1.
constexpr double SHORT_RUN_SHARE = 0.1;
struct RunLesson {
    bool short_run;
    double overhead_seconds;  // a short run's; 0 for a long one
    double clock_per_timed;   // a long run's; 1 for a short one
};
RunLesson learn_from_run(double clock_seconds, double timed_seconds, double budget_seconds,
                         double overhead_seconds);

struct ProgressEstimate {
    double done_fraction;  // of the plan's fixed weights, below 1 while the run works
    double left_seconds;
};
ProgressEstimate estimate_progress(const RunPlan& plan, const PlanPosition& at);

// How far a sample of the drive's pace was off on the measurements done:
// each finished measurement's own seconds per access against the sample's
// of the same access. A
// drifting pace is followed: each lesson counts this much less at the next,
// and none counts beyond this factor either way.
constexpr double PACE_LESSON_KEEP = 0.5;
constexpr double MOST_PACE_LESSON = 4.0;
struct PaceCorrection {
    double ratio_sum = 0.0;  // the lessons' ratios, older ones kept less
    double weight = 0.0;     // their weights, alike
};
void learn_pace_correction(PaceCorrection& c, double measured_seconds, double forecast_seconds);
// The factor for a pace still forecast; 1 before any lesson.
double pace_correction(const PaceCorrection& c);
