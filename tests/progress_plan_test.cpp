// The progress plan's arithmetic: the first estimate of each phase from the
// budgets, the share done and the time left from where the run stands, and
// what the runs so far teach of those to come. Each constant is pinned by
// cases on both sides of it.
#include "bench/progress_plan.h"
#include "bench/random_access.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
constexpr double TICK = 1.0 / 18.2;
// The last run of twice the budget, the run before it (0.39 of the budget on
// average) and the runs before that (a ninth of it).
constexpr double LAST_RUNS = 2.0 + 0.39 * 10.0 / 9.0;
constexpr double WAITS = 5 * 1.5 * TICK;  // five runs, each waiting 1.5 ticks

// -T1: raw budget 1 s, mixes 3 s.
PlanSettings t1(int megabytes, int user_cases = 0) { return {1.0, 3.0, megabytes, user_cases}; }

// A plan of one probe and one phase of two measurements, easy to follow by hand.
RunPlan small_plan()
{
    RunPlan p{};
    p[0] = {"probe", 0, 10.0, 0.0, 0.0};
    p[1] = {"suite", 2, 20.0, 1.0, 0.0};
    for (int k = 2; k < PLAN_PHASES; ++k) p[k] = {"empty", 0, 0.0, 0.0, 0.0};
    return p;
}
}  // namespace

TEST(ProgressPlan, MeasurementTakesItsLastRunsAndTheirTickWaits)
{
    EXPECT_NEAR(planned_measurement_seconds(0.0), WAITS, 1e-12);
    EXPECT_NEAR(planned_measurement_seconds(1.0), LAST_RUNS + WAITS, 1e-12);
    EXPECT_NEAR(planned_measurement_seconds(4.0) - planned_measurement_seconds(3.0), LAST_RUNS, 1e-12);
}

TEST(ProgressPlan, FirstEstimateOfEachPhase)
{
    const RunPlan p = plan_run(t1(128));
    EXPECT_STREQ(p[0].name, "creating the test file");
    EXPECT_NEAR(p[0].weight, (128 + 6) * 2 * TICK, 1e-9);  // 1 MB steps after six smaller ones
    EXPECT_NEAR(p[1].weight, 8 * 2 * TICK, 1e-9);          // eight 64 KB blocks of the read-cache probe
    EXPECT_NEAR(p[2].weight, 129 * 2 * TICK, 1e-9);        // the transfer-rate probe's 129 records at most
    EXPECT_EQ(p[3].measurements, 4);
    EXPECT_NEAR(p[3].weight, planned_measurement_seconds(4.0), 1e-12);  // four times the raw budget
    EXPECT_DOUBLE_EQ(p[3].fills, 0.5);                                  // one fill for two quarters
    EXPECT_EQ(p[4].measurements, 8);
    EXPECT_NEAR(p[4].weight, planned_measurement_seconds(1.0), 1e-12);
    EXPECT_EQ(p[5].measurements, 6);
    EXPECT_NEAR(p[5].weight, planned_measurement_seconds(3.0), 1e-12);
    for (int k = 4; k < 7; ++k) EXPECT_DOUBLE_EQ(p[k].fills, 1.0);
}

TEST(ProgressPlan, ReadProbeRecordsStopAtEightMegabytesAndOne)
{
    struct Case {
        int megabytes;
        double records;
    };
    // 16 records of 64 KB per megabyte, up to 8 MB and one record past it.
    for (const Case& c : {Case{1, 16}, Case{8, 128}, Case{9, 129}, Case{1024, 129}}) {
        SCOPED_TRACE(c.megabytes);
        EXPECT_NEAR(plan_run(t1(c.megabytes))[2].weight, c.records * 2 * TICK, 1e-9);
    }
}

TEST(ProgressPlan, UserSuiteOnlyWithCasesAndThenItsEndWait)
{
    const RunPlan none = plan_run(t1(16, 0)), one = plan_run(t1(16, 1)), three = plan_run(t1(16, 3));
    EXPECT_EQ(phase_weight(none[6]), 0.0);
    EXPECT_NEAR(phase_weight(one[6]), planned_measurement_seconds(3.0) + 5.0, 1e-12);
    EXPECT_NEAR(phase_weight(three[6]), 3 * planned_measurement_seconds(3.0) + 5.0, 1e-12);
}

TEST(ProgressPlan, ShareAndTimeLeftFromWhereTheRunStands)
{
    const RunPlan p = small_plan();  // 10 s of probe, then 2 x 20 s and a fill each; 50 s of fixed weights
    struct Case {
        const char* where;
        PlanPosition at;
        double share, left;
    };
    const Case cases[] = {
        {"start", {0, 0, 0.0, 0.0, 0.0, 0.0}, 0.0, 10.0 + 2 * 20.0},
        {"probe half done", {0, 0, 5.0, 0.0, 0.0, 0.0}, 5.0 / 50, 5.0 + 40.0},
        // A running unit counts up to 0.95 of its plan, never as done.
        {"probe at 0.94", {0, 0, 9.4, 0.0, 0.0, 0.0}, 9.4 / 50, 0.6 + 40.0},
        {"probe at 0.96", {0, 0, 9.6, 0.0, 0.0, 0.0}, 9.5 / 50, 0.4 + 40.0},
        {"probe overrun", {0, 0, 30.0, 0.0, 0.0, 0.0}, 9.5 / 50, 40.0},
        // Before its first measurement a suite counts nothing of its own.
        {"suite before its first", {1, 0, 3.0, 0.0, 0.0, 0.0}, 10.0 / 50, 17.0 + 20.0},
        // The fills come on top of each measurement's plan.
        {"first measurement, fill of 2 s", {1, 1, 11.0, 2.0, 0.0, 0.0}, (10.0 + 11.0 / 22.0 * 20.0) / 50, 11.0 + 22.0},
        // The second measurement keeps its plan.
        {"second measurement", {1, 2, 5.0, 2.0, 0.0, 0.0}, (10.0 + 20.0 + 5.0 / 22.0 * 20.0) / 50, 22.0 - 5.0},
        // Once its runs tell their pace, the running measurement ends when
        // they say; the one after it keeps its plan.
        {"first measurement, 4 s to go by its runs", {1, 1, 11.0, 2.0, 0.0, 0.0, 4.0},
         (10.0 + 11.0 / 15.0 * 20.0) / 50, 4.0 + 22.0},
        {"first measurement, its last run over", {1, 1, 11.0, 2.0, 0.0, 0.0, 0.0},
         (10.0 + 0.95 * 20.0) / 50, 22.0},
        // A probe has no runs: its plan stands.
        {"probe with a rest given", {0, 0, 5.0, 0.0, 0.0, 0.0, 1.0}, 5.0 / 50, 5.0 + 40.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ProgressEstimate e = estimate_progress(p, c.at);
        EXPECT_NEAR(e.done_fraction, c.share, 1e-9);
        EXPECT_NEAR(e.left_seconds, c.left, 1e-9);
    }
}

// A forecast by the drive's pace takes the place of a measurement's plan,
// its fills on top; where it is negative the plan stands.
TEST(ProgressPlan, MeasurementsForecastByTheDrivesPace)
{
    const RunPlan p = small_plan();  // 10 s of probe, then 2 x 20 s and a fill each
    UnitForecast f;
    for (auto& units : f) units.fill(-1.0);
    struct Case {
        const char* where;
        PlanPosition at;
        double first, second;  // the suite's forecast
        double left;
    };
    const Case cases[] = {
        {"no forecast", {0, 0, 5.0, 2.0, 0.0, 0.0}, -1.0, -1.0, 5.0 + 2 * 22.0},
        {"both forecast", {0, 0, 5.0, 2.0, 0.0, 0.0}, 3.0, 4.0, 5.0 + 5.0 + 6.0},
        {"only the second", {0, 0, 5.0, 2.0, 0.0, 0.0}, -1.0, 4.0, 5.0 + 22.0 + 6.0},
        // The running measurement by its forecast, until its runs tell.
        {"running by its forecast", {1, 1, 1.0, 2.0, 0.0, 0.0}, 3.0, 4.0, 4.0 + 6.0},
        {"running by its runs", {1, 1, 1.0, 2.0, 0.0, 0.0, 7.0}, 3.0, 4.0, 7.0 + 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        f[1][0] = c.first;
        f[1][1] = c.second;
        PlanPosition at = c.at;
        at.forecast = &f;
        EXPECT_NEAR(estimate_progress(p, at).left_seconds, c.left, 1e-9);
    }
}

// A whole measurement at a pace: the rule's runs from ten accesses, each
// with its tick waits, at most six; a drive so fast that the sixth run stays
// under a tenth of the budget ends there, far short of the budget.
TEST(ProgressPlan, WholeMeasurementAtAPace)
{
    const double wait = 0.1;
    struct Case {
        const char* where;
        double unit;
        double seconds;
    };
    const Case cases[] = {
        // Six runs of 10 to 1 000 000 accesses, the last under a tenth of 1 s.
        {"six runs, all short", 0.05e-6, 1111110 * 0.05e-6 + 6 * wait},
        // The fifth run (100 000 accesses) just past a tenth: a sixth of twice the budget.
        {"the fifth a tenth", 1.01e-6, (111110 + 1980198) * 1.01e-6 + 6 * wait},
        // The fifth just short of a tenth: the sixth, ten times it, is the last.
        {"the fifth under a tenth", 0.99e-6, 1111110 * 0.99e-6 + 6 * wait},
        // The third run (1000 accesses) lasts 0.5 s: then one of twice the budget.
        {"a slow drive", 0.5e-3, 1110 * 0.5e-3 + 2.0 + 4 * wait},
        // The first run lasts half the budget, the second twice it.
        {"slower still", 0.05, 50 * 0.05 + 2 * wait},
        // The first run already lasts the budget.
        {"slowest", 0.1, 10 * 0.1 + wait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_NEAR(ladder_seconds(c.unit, 1.0f, wait, 1.0), c.seconds, 1e-6);
    }
    // The timed seconds stretch on the clock; the waits do not.
    EXPECT_NEAR(ladder_seconds(0.05e-6, 1.0f, wait, 1.5), 1.5 * 1111110 * 0.05e-6 + 6 * wait, 1e-6);
}

TEST(ProgressPlan, ProbesToComeTakeAsLongAsThoseDoneAgainstTheirPlan)
{
    RunPlan p = small_plan();
    p[1] = {"second probe", 0, 4.0, 0.0, 0.0};  // the suite moves behind it
    p[2] = {"suite", 2, 20.0, 1.0, 0.0};
    struct Case {
        const char* where;
        PlanPosition at;
        double left;
    };
    const Case cases[] = {
        {"on plan", {1, 0, 1.0, 0.0, 10.0, 10.0}, 3.0 + 40.0},
        {"the first took 1.5 times its plan", {1, 0, 1.0, 0.0, 15.0, 10.0}, 5.0 + 40.0},
        {"the first took half its plan", {1, 0, 1.0, 0.0, 5.0, 10.0}, 1.0 + 40.0},
        // The measurements do not take the probes' correction.
        {"in the suite", {2, 1, 0.0, 0.0, 15.0, 10.0}, 40.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_NEAR(estimate_progress(p, c.at).left_seconds, c.left, 1e-9);
    }
}

// What a measurement's runs still take, from the last run's pace and the
// repetition rule: ten times the accesses while a run lasts under a tenth of
// the budget, then as many as twice the budget needs, until one lasts it.
TEST(ProgressPlan, RunsStillToComeAtTheLastRunsPace)
{
    constexpr double WAIT = 0.1;
    struct Case {
        const char* where;
        double seconds;
        int32_t count;
        int runs;
        double rest;
    };
    const Case cases[] = {
        // A run shorter than a hundredth of the budget says too little.
        {"10 accesses in 0.0099 s", 0.0099, 10, 1, -1.0},
        {"10 accesses in 0.0101 s", 0.0101, 10, 1, 0.101 + WAIT + 1980 * 0.00101 + WAIT},
        {"10 accesses in 0.02 s", 0.02, 10, 1, 0.2 + WAIT + 2.0 + WAIT},
        // From a tenth of the budget the next run is the last, of twice it.
        {"1000 accesses in 0.5 s", 0.5, 1000, 3, 2.0 + WAIT},
        {"a run just under the budget", 0.999, 1000, 3, 0.999 * 2002 / 1000.0 + WAIT},
        {"a run of the whole budget", 1.0, 1000, 3, 0.0},
        // The sixth run is the last, however short.
        {"the sixth run", 0.02, 100000, 6, 0.0},
        {"the fifth run, short", 0.02, 10000, 5, 0.2 + WAIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_NEAR(repetition_rest_seconds(c.seconds, c.count, c.runs, 1.0f, WAIT, 1.0), c.rest, 1e-9);
    }
    // On a busy machine the timed seconds last longer on the clock; the tick
    // waits do not.
    EXPECT_NEAR(repetition_rest_seconds(0.5, 1000, 3, 1.0f, WAIT, 1.5), 2.0 * 1.5 + WAIT, 1e-9);
    EXPECT_NEAR(repetition_rest_seconds(0.0099, 10, 1, 1.0f, WAIT, 1.5), -1.0, 1e-9);
    // The next run's own share: the first of the runs to come, or none.
    double next_run = -1.0;
    EXPECT_NEAR(repetition_rest_seconds(0.02, 10, 1, 1.0f, WAIT, 1.0, &next_run), 0.2 + WAIT + 2.0 + WAIT, 1e-9);
    EXPECT_NEAR(next_run, 0.2 + WAIT, 1e-9);
    repetition_rest_seconds(1.0, 1000, 3, 1.0f, WAIT, 1.0, &next_run);
    EXPECT_EQ(next_run, 0.0);
}

// The runs after a run under way are what the rule makes of its own length.
TEST(ProgressPlan, RunsAfterARunUnderWayFollowFromItsLength)
{
    const double WAIT = 0.1;
    struct Case {
        const char* where;
        double clock;
        int32_t count;
        int runs;
        double stretch, after;
    };
    // Budget 1 s; each run takes 0.1 s on the clock beyond its timed seconds.
    const Case cases[] = {
        {"lasts the budget: none after it", 1.1, 1000, 3, 1.0, 0.0},
        {"just under the budget: the last run", 1.099, 1000, 3, 1.0, 0.999 * 2002 / 1000.0 + WAIT},
        {"over a tenth of the budget: the last run", 0.25, 1000, 3, 1.0, 0.15 * 13333 / 1000.0 + WAIT},
        {"under a tenth: ten times as many, then the last", 0.199, 1000, 3, 1.0,
         0.99 + WAIT + 0.99 * 20202 / 10000.0 + WAIT},
        {"the sixth run: none after it", 0.2, 1000, 6, 1.0, 0.0},
        {"too short to tell", 0.105, 10, 1, 1.0, -1.0},
        // On a busy machine its clock seconds are its timed ones stretched.
        {"half as long again on the clock", 0.85, 1000, 3, 1.5, 2.0 * 1.5 + WAIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_NEAR(runs_after_running_run(c.clock, c.count, c.runs, 1.0f, WAIT, c.stretch), c.after, 1e-9);
    }
}

// A run well under way ends when the share of its accesses done says.
TEST(ProgressPlan, RunningRunEndsByItsShareDone)
{
    struct Case {
        double reached;
        int percent;
        double elapsed, rest;
    };
    const Case cases[] = {
        {2.0, 9, 2.0, -1.0},     // too little done to tell
        {2.0, 10, 2.0, 18.0},    // nine times as long again
        {2.0, 10, 2.1, 17.9},    // the pace is the one at the access that reached the share
        {3.0, 50, 3.0, 3.0},
        {3.0, 50, 3.05, 2.95},
        // Stalled: without the next per cent in 30 s the run has at least
        // 89 per cent to go at under 11 per cent in 30 s.
        {2.0, 10, 30.0, 30.0 * 89 / 11},
        {3.0, 100, 3.0, 0.0},
        {3.0, 100, 3.2, 0.0},
        {3.0, 101, 3.0, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << "% at " << c.reached << " s, " << c.elapsed << " s in");
        EXPECT_NEAR(running_run_rest(c.reached, c.percent, c.elapsed), c.rest, 1e-9);
    }
}

// Short runs teach their overhead, long ones the clock's stretch; the line
// between them is a tenth of the budget, and the stretch is never below 1.
TEST(ProgressPlan, FinishedRunsTeachOverheadOrStretch)
{
    struct Case {
        const char* where;
        double clock, timed;
        RunLesson lesson;
    };
    // Budget 10 s; the short runs so far showed 0.1 s of overhead each.
    const Case cases[] = {
        {"just under a tenth of the budget", 1.2, 0.999, {true, 0.201, 1.0}},
        {"a tenth of the budget", 1.2, 1.0, {false, 0.0, 1.1}},
        {"a short run ahead of the clock", 0.5, 0.6, {true, 0.0, 1.0}},
        {"a long run on a busy machine", 6.1, 4.0, {false, 0.0, 1.5}},
        {"a long run quicker than its overhead says", 4.05, 4.0, {false, 0.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        RunLesson got = learn_from_run(c.clock, c.timed, 10.0, 0.1);
        EXPECT_EQ(got.short_run, c.lesson.short_run);
        EXPECT_NEAR(got.overhead_seconds, c.lesson.overhead_seconds, 1e-9);
        EXPECT_NEAR(got.clock_per_timed, c.lesson.clock_per_timed, 1e-9);
    }
}

// The measurements to come, of the running phase and the phases after it,
// take their timed seconds stretched as the machine stretches the runs, and
// their runs' overhead as the runs so far showed it.
TEST(ProgressPlan, MeasurementsToComeTakeTheStretchAndTheLearnedOverhead)
{
    RunPlan p = small_plan();
    p[2] = {"second suite", 1, 10.0, 0.0, 0.0};  // one measurement of 10 s, no fill
    struct Case {
        const char* where;
        double stretch, overhead;
        double left;
    };
    // At the start of the first suite's second measurement, a fill of 2 s.
    const double first_timed = 20.0 - WAITS, second_timed = 10.0 - WAITS;
    const Case cases[] = {
        {"quiet machine, the planned overhead", 1.0, 1.5 * TICK, 20.0 + 2.0 + 10.0},
        {"runs half as long again on the clock", 1.5, 1.5 * TICK,
         first_timed * 1.5 + WAITS + 2.0 + second_timed * 1.5 + WAITS},
        {"runs of 0.2 s overhead each", 1.0, 0.2, first_timed + 5 * 0.2 + 2.0 + second_timed + 5 * 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        PlanPosition at{1, 2, 0.0, 2.0, 0.0, 0.0};
        at.clock_stretch = c.stretch;
        at.run_overhead_seconds = c.overhead;
        EXPECT_NEAR(estimate_progress(p, at).left_seconds, c.left, 1e-9);
    }
}

// How far a sample of the pace was off: the recent measurements count most
// (each lesson half as much at the next), one lesson never beyond four times
// either way, and nothing is learned of a pace unknown or unmeasured.
TEST(ProgressPlan, ForecastPaceFollowsHowFarItWasOff)
{
    struct Lesson {
        double measured, forecast;
    };
    struct Case {
        const char* where;
        std::vector<Lesson> lessons;
        double factor;
    };
    const Case cases[] = {
        {"before any lesson", {}, 1.0},
        {"one lesson", {{2.0, 1.0}}, 2.0},
        {"the recent lesson counts twice the one before", {{1.0, 1.0}, {2.0, 1.0}}, 2.5 / 1.5},
        {"a drift followed", {{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}, {1.5, 1.0}}, 2.375 / 1.875},
        {"just under four times slower", {{3.9, 1.0}}, 3.9},
        {"beyond four times slower", {{4.1, 1.0}}, 4.0},
        {"just under four times faster", {{1.0, 3.9}}, 1.0 / 3.9},
        {"beyond four times faster", {{1.0, 4.1}}, 0.25},
        {"no pace measured", {{0.0, 1.0}}, 1.0},
        {"no pace forecast", {{1.0, 0.0}, {1.0, -1.0}}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        PaceCorrection correction;
        for (const Lesson& l : c.lessons) learn_pace_correction(correction, l.measured, l.forecast);
        EXPECT_NEAR(pace_correction(correction), c.factor, 1e-9);
    }
}
