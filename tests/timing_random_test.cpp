// Interval timer on virtual time, and the generator's sequence.
#include "tests/sim_fixture.h"

#include "n_timer/n_timer.h"
#include "platform/clock.h"
#include "random/random.h"

namespace {
// A tick holds about 54,945 such passes, so the tolerances of a few passes below are tiny
// fractions of a tick.
constexpr double PASS = 1e-6;
constexpr double TICK = 1.0 / 18.2;

class TimerTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        sim_set_pass_seconds(PASS);
    }
};
}  // namespace

TEST_F(TimerTest, CalibrationCountsPassesOfOneTick)
{
    n_calibrate_timer(&time_per_loop);
    EXPECT_NEAR(time_per_loop, PASS, PASS * 1e-3);
}

TEST_F(TimerTest, CalibrationOverTwoTicksIsTakenAsItIs)
{
    // Readings 0.9 tick apart: the edge is seen after one pass, and the next
    // reading is two ticks past the mark. No correction is applied.
    sim_set_pass_seconds(0.9 * TICK);
    double per_loop = 0.0;
    n_calibrate_timer(&per_loop);
    // Two ticks are counted over a single pass, giving 2 / 18.2 = 0.1099 s, though the pass itself
    // took 0.9 tick.
    EXPECT_DOUBLE_EQ(per_loop, 2.0 / 1.0 / 18.2);
}

TEST_F(TimerTest, WorkOfThreeAndAHalfTicksIsMeasuredBelowTheTick)
{
    n_calibrate_timer(&time_per_loop);
    int32_t mark;
    n_start_timer(&mark);
    // The work ends halfway through a tick. The latch spins on to the edge at 4 ticks and takes
    // off the half tick spent in passes, which leaves 3.5.
    sim_advance(3.5 * TICK);
    double t = n_latch_timer(&mark, &time_per_loop);
    EXPECT_NEAR(t, 3.5 * TICK, 3 * PASS);
}

TEST_F(TimerTest, StartWaitsForATickEdge)
{
    sim_advance(0.3 * TICK);
    // Minus one is no tick the start could store here, so the checks below show that the mark was
    // written. From 0.3 tick the start waits 0.7 tick, to edge 1.
    int32_t mark = -1;
    int32_t returned = n_start_timer(&mark);
    EXPECT_EQ(mark, 1);
    EXPECT_EQ(returned, mark);
    EXPECT_NEAR(sim_time(), TICK, 2 * PASS);
}

TEST_F(TimerTest, SecondLatchIsLargerAndMarkUnchanged)
{
    n_calibrate_timer(&time_per_loop);
    int32_t mark;
    n_start_timer(&mark);
    int32_t kept = mark;
    sim_advance(0.2 * TICK);
    double first = n_latch_timer(&mark, &time_per_loop);
    sim_advance(1.1 * TICK);
    double second = n_latch_timer(&mark, &time_per_loop);
    EXPECT_EQ(mark, kept);
    EXPECT_NEAR(first, 0.2 * TICK, 3 * PASS);
    // The first latch spun to the next edge (0.8 tick) before the work went on.
    EXPECT_NEAR(second, 2.1 * TICK, 5 * PASS);
    EXPECT_GT(second, first);
}

TEST_F(TimerTest, LatchRightAfterStartIsAboutZero)
{
    n_calibrate_timer(&time_per_loop);
    int32_t mark;
    n_start_timer(&mark);
    // The latch still spins for nearly a whole tick here; the passes counted cancel that tick.
    EXPECT_NEAR(n_latch_timer(&mark, &time_per_loop), 0.0, 3 * PASS);
}

TEST_F(TimerTest, WithoutCalibrationALatchGivesWholeTicks)
{
    int32_t mark;
    n_start_timer(&mark);
    sim_advance(1.5 * TICK);
    // With no time per pass measured, nothing is taken off for the spin, so 1.5 ticks come out as
    // the 2 at the next edge.
    EXPECT_DOUBLE_EQ(n_latch_timer(&mark, &time_per_loop), 2.0 / 18.2);
}

TEST_F(SimTest, GeneratorStartsWithTheKnownSequence)
{
    const uint32_t expected[] = {230196374u, 2992552869u, 248481640u, 3230261327u, 3338691594u};
    for (uint32_t value : expected) EXPECT_EQ(long_random(), value);
}

TEST_F(SimTest, BoundedDrawsUseOneStepEach)
{
    const int expected[] = {4, 59, 31, 8, 64};
    for (int value : expected) EXPECT_EQ(random_range(100), value);
    uint32_t after_five = seed;
    // Replaying five plain draws from the initial seed must end in the same state; a bounded draw
    // that retried or skipped a step would leave a different seed.
    seed = INITIAL_SEED;
    for (int i = 0; i < 5; ++i) long_random();
    EXPECT_EQ(seed, after_five);
}
