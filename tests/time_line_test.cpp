// The time line's rules on known readings: the stall-free tick clock's gap
// rules, what the time line may leave out and what it gives back before a
// start edge, the run-queue wait beyond the wake-ups' allowance, the /proc
// texts and the time-stamp counter's scale.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "n_timer/n_timer.h"
#include "platform/host_load.h"
#include "platform/time_line.h"
#include "tests/sim/sim.h"

namespace {

// The raw clock as a script of readings; the last one repeats.
struct ScriptedClock {
    std::vector<int64_t> readings;
    std::size_t next = 0;
    int64_t operator()()
    {
        int64_t r = readings[next < readings.size() ? next : readings.size() - 1];
        ++next;
        return r;
    }
};

TEST(StallFreeClock, GapRules)
{
    // One tick lasts 54,945,054.9 ns; every case starts in tick 0.
    struct Case {
        const char* what;
        int64_t last;         // the last reading, on the time line
        bool in_spin;         // the last two readings gave the same tick
        bool pause;           // the platform paused since
        int64_t offset;       // left out before
        std::vector<int64_t> raw;
        int32_t tick;
        int64_t reading;      // on the time line
        int64_t stalled;      // left out as stalls by this reading
        bool in_spin_after;
    };
    const Case cases[] = {
        {"a gap inside a spin is a stall", 1000, true, false, 0, {5001000, 5002000}, 0, 2000, 5000000, true},
        {"a gap of 300 ns in a spin is the spin's own", 1000, true, false, 0, {1300, 2000}, 0, 2000, 0, true},
        {"a gap of 301 ns in a spin is a stall", 1000, true, false, 0, {1301, 2301}, 0, 2000, 301, true},
        {"the gap after a new tick is the work", 1000, false, false, 0, {5001000, 5002000}, 0, 5002000, 0, true},
        {"the gap after a pause counts in full", 1000, true, true, 0, {5001000, 5002000}, 0, 5002000, 0, true},
        {"a reading 300 ns past its boundary", 1000, false, false, 0, {1500, 2300}, 0, 2300, 0, true},
        {"a reading 301 ns past its boundary is stalled", 1000, false, false, 0, {1500, 2301}, 0, 2000, 301, true},
        {"the time line is the raw clock less what was left out", 1000, false, false, 4000000, {4001500, 4002000}, 0,
         2000, 0, true},
        {"a reading past the tick edge", 54944500, true, false, 0, {54944700, 54945100}, 1, 54945100, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StallFreeClock clock;
        clock.offset_nanos = c.offset;
        clock.last_reading = c.last;
        clock.last_tick = 0;
        clock.in_spin = c.in_spin;
        if (c.pause) stall_free_pause(clock);
        ScriptedClock raw{c.raw};
        EXPECT_EQ(stall_free_tick(clock, raw), c.tick);
        EXPECT_EQ(clock.last_reading, c.reading);
        EXPECT_EQ(clock.stalled_nanos, c.stalled);
        EXPECT_EQ(clock.offset_nanos, c.offset + c.stalled);
        EXPECT_EQ(clock.in_spin, c.in_spin_after);
        EXPECT_EQ(raw.next, c.raw.size());  // every reading taken, none beyond the boundary
    }
}

TEST(StallFreeClock, LeavesOutNoMoreThanTheTimeLineMoved)
{
    struct Case {
        int64_t nanos, raw_now;
        int64_t left;
    };
    // The last reading was at 1,000,000 ns on the time line, 500 ns left out before.
    const Case cases[] = {
        {300000, 2000500, 300000},   // less than it moved: all of it
        {1000000, 2000500, 1000000}, // exactly what it moved
        {1000001, 2000500, 1000000}, // more: only what it moved, so no reading runs backwards
        {5000, 1000500, 0},          // nothing moved
        {-5, 2000500, 0},
    };
    for (const Case& c : cases) {
        StallFreeClock clock;
        clock.offset_nanos = 500;
        clock.last_reading = 1000000;
        EXPECT_EQ(stall_free_leave_out(clock, c.nanos, c.raw_now), c.left) << c.nanos;
        EXPECT_EQ(clock.offset_nanos, 500 + c.left);
        EXPECT_EQ(clock.stalled_nanos, 0);
    }
}

// The wait for a start edge gives back what the time line left out since
// timed work ended, at most up to the margin before the time line's next
// edge. Edge 2 lies at 109,890,110 ns.
TEST(StallFreeClock, GivesBackUpToTheNextEdge)
{
    constexpr int64_t EDGE_2 = 109890110;
    constexpr int64_t ROOM_AT_60_MS = EDGE_2 - GIVE_BACK_MARGIN_NANOS - 60000000;
    struct Case {
        const char* what;
        int64_t lag, line_now;
        int64_t back;
    };
    const Case cases[] = {
        {"less than the room before the edge: all of it", 5000000, 60000000, 5000000},
        {"exactly the room", ROOM_AT_60_MS, 60000000, ROOM_AT_60_MS},
        {"more: up to the margin before the edge, which comes at once", ROOM_AT_60_MS + 1, 60000000, ROOM_AT_60_MS},
        {"right at the margin before the edge: nothing", 5000000, EDGE_2 - GIVE_BACK_MARGIN_NANOS, 0},
        {"inside the margin: nothing", 5000000, EDGE_2 - 1, 0},
        {"on the edge: up to the next one's margin", 5000000, EDGE_2, 5000000},
        {"nothing left out", 0, 60000000, 0},
        {"less left out than at the work's end", -300, 60000000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(give_back_nanos(c.lag, c.line_now), c.back) << c.what;

    // On the clock: 8 ms left out, 3 ms of it by the end of the timed work
    // (its waits for a processor), 5 ms since (the latch's stalls).
    StallFreeClock clock;
    clock.start_nanos = 1000;
    clock.offset_nanos = 8000000;
    clock.offset_at_work_end = 3000000;
    clock.last_reading = 59000000;
    clock.last_tick = 1;
    clock.in_spin = true;
    EXPECT_EQ(stall_free_give_back(clock, 1000 + 60000000 + 8000000), 5000000);
    EXPECT_EQ(clock.offset_nanos, 3000000);
    EXPECT_FALSE(clock.in_spin);  // the jump is no stall
    EXPECT_EQ(stall_free_give_back(clock, 1000 + 60000000 + 3000000), 0);  // given back once
    // The waits left out where timed work ends stay out.
    EXPECT_EQ(stall_free_leave_out(clock, 2000000, 1000 + 70000000 + 3000000), 2000000);
    EXPECT_EQ(clock.offset_at_work_end, 5000000);
    EXPECT_EQ(stall_free_give_back(clock, 1000 + 71000000 + 5000000), 0);
    // A reading of the platform's own between the latch and the next start
    // edge (a sample of the machine's load) is set aside as well, but ends
    // no work: the latch's 4 ms stay to be given back, with the sample's.
    clock.offset_nanos += 4000000;  // the latch's stalls
    EXPECT_EQ(stall_free_set_aside(clock, 10000, 1000 + 75000000 + 9000000), 10000);
    EXPECT_EQ(clock.offset_at_work_end, 5000000);
    EXPECT_EQ(stall_free_give_back(clock, 1000 + 76000000 + 9010000), 4010000);
}

// A wait that woke past the edge it slept for takes the next edge at once:
// the time line moves on to the margin before it, and the tick after that
// margin is the next one.
TEST(StallFreeClock, AWakeUpPastTheEdgeTakesTheNextAtOnce)
{
    constexpr int64_t EDGE_2 = 109890110, EDGE_3 = 164835165;
    EXPECT_EQ(next_edge_nanos(EDGE_2 - 1), EDGE_2);
    EXPECT_EQ(next_edge_nanos(EDGE_2), EDGE_3);
    StallFreeClock clock;
    clock.start_nanos = 1000;
    clock.offset_nanos = 1000000;
    clock.last_reading = EDGE_2 - 500000;
    clock.last_tick = 1;
    int64_t woke = 1000 + 1000000 + EDGE_2 + 2000000;  // 2 ms past edge 2 on the time line
    EXPECT_EQ(stall_free_edge_at_once(clock, woke), EDGE_3 - GIVE_BACK_MARGIN_NANOS - (EDGE_2 + 2000000));
    ScriptedClock raw{{woke, woke + 1000}};
    EXPECT_EQ(stall_free_tick(clock, raw), 2);
    ScriptedClock later{{woke + GIVE_BACK_MARGIN_NANOS, woke + GIVE_BACK_MARGIN_NANOS + 1000}};
    EXPECT_EQ(stall_free_tick(clock, later), 3);
    EXPECT_EQ(clock.stalled_nanos, 0);
}

TEST(SchedulerReadings, WaitingBeyondTheWakeUpAllowance)
{
    // Waits during either reading are the readings' own: only the wait from
    // the end of the first to the start of the second counts.
    struct Case {
        int64_t run_queue, voluntary, beyond;
    };
    const Case cases[] = {
        {0, 0, 0},
        {5000000, 0, 5000000},            // no wake-ups: every wait was taken
        {20000 * 100, 100, 0},            // 20 us per wake-up exactly
        {20000 * 100 + 1, 100, 1},        // a nanosecond more
        {20000 * 100 - 1, 100, 0},        // never negative
    };
    for (const Case& c : cases) {
        SchedulerReading before{7, 0, 1000000, 50, 3, 900000};  // it waited 0.1 ms during the first reading
        SchedulerReading after = before;
        after.run_queue_at_start_nanos = before.run_queue_nanos + c.run_queue;
        after.run_queue_nanos = after.run_queue_at_start_nanos + 300000;  // and 0.3 ms during the second
        after.voluntary_switches += c.voluntary;
        EXPECT_EQ(waiting_beyond_allowance(before, after), c.beyond) << c.run_queue << " " << c.voluntary;
    }
}

TEST(SchedulerReadings, SchedstatTexts)
{
    struct Case {
        const char* text;
        bool ok;
        int64_t run_queue;
    };
    const Case cases[] = {
        {"52638261 1893764 917\n", true, 1893764},
        {"18446744073709551 9223372036854775807 1\n", true, 9223372036854775807},
        {"52638261\n", false, 0},
        {"", false, 0},
        {"on cpu\n", false, 0},
    };
    for (const Case& c : cases) {
        int64_t got = -1;
        EXPECT_EQ(parse_schedstat(c.text, &got), c.ok) << c.text;
        EXPECT_EQ(got, c.ok ? c.run_queue : -1) << c.text;  // untouched when the text does not hold it
    }
}

TEST(SchedulerReadings, StealOfEachProcessorFromProcStat)
{
    // The total's line is not a processor's; the steal is the eighth number.
    const char* stat = "cpu  4705 356 584 3699 23 23 10 250 0 0\n"
                       "cpu0 1393 280 284 1812 17 23 10 125 0 0\n"
                       "cpu13 1 2 3 4 5 6 7 400 0 0\nintr 1234 5 6\n";
    int64_t steal[16], busy[16];
    std::fill(std::begin(steal), std::end(steal), -1);
    std::fill(std::begin(busy), std::end(busy), -1);
    EXPECT_EQ(parse_processor_steal(stat, 100, steal, busy, 16), 2);
    EXPECT_EQ(steal[0], 1250000000);   // 125 ticks of 10 ms
    EXPECT_EQ(steal[13], 4000000000);
    EXPECT_EQ(steal[1], -1);           // no line: untouched
    // Busy: user, nice, system, irq and softirq; not idle, iowait or steal.
    EXPECT_EQ(busy[0], 19900000000);   // 1393+280+284+23+10 ticks
    EXPECT_EQ(busy[13], 190000000);    // 1+2+3+6+7
    EXPECT_EQ(busy[1], -1);
    EXPECT_EQ(parse_processor_steal(stat, 100, steal, nullptr, 13), 2);  // processor 13 counted, not stored
    struct Case {
        const char* text;
        long ticks_per_second;
        int lines;
    };
    const Case cases[] = {
        {"cpu  4705 356 584 3699 23 23 10 250 0 0\n", 100, 0},  // the total alone
        {"cpu0 4705 356 584 3699 23 23 10\n", 100, 0},          // a kernel without the steal column
        {"cpu0 4705 356 584 3699 23 23 10\ncpu1 1 2 3 4 5 6 7 8\n", 100, 1},
        {"intr 1234 5 6\n", 100, 0},
        {stat, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_processor_steal(c.text, c.ticks_per_second, steal, busy, 16), c.lines) << c.text;
}

TEST(SchedulerReadings, RunnableTasksFromLoadavg)
{
    int64_t got = -1;
    EXPECT_TRUE(parse_runnable_tasks("3.57 1.85 0.72 17/262 11669\n", &got));
    EXPECT_EQ(got, 17);
    got = -1;
    EXPECT_FALSE(parse_runnable_tasks("3.57 1.85 0.72\n", &got));
    EXPECT_FALSE(parse_runnable_tasks("", &got));
    EXPECT_EQ(got, -1);
}

TEST(CounterClock, PairsAndScale)
{
    int64_t at = 0;
    EXPECT_TRUE(tight_pair(5000, 6000, &at));  // 1000 ns apart: dated at the middle
    EXPECT_EQ(at, 5500);
    EXPECT_FALSE(tight_pair(5000, 6001, &at));

    CounterScale scale;
    EXPECT_FALSE(counter_scale(3000, 0, 3000, 1000, &scale));  // the counter stood still
    EXPECT_EQ(scale.nanos_per_count, 0.0);
    ASSERT_TRUE(counter_scale(1000, 10000, 3000, 11000, &scale));
    EXPECT_EQ(scale.nanos_per_count, 0.5);
    EXPECT_EQ(scale.base_count, 3000u);
    EXPECT_EQ(scale.base_nanos, 11000);
    struct Case {
        uint64_t count;
        int64_t nanos;
    };
    const Case cases[] = {
        {3000, 11000},
        {3200, 11100},
        {2900, 10950},  // another processor's counter a little behind the base
        {3000 + 2000000000000ull, 11000 + 1000000000000},
    };
    for (const Case& c : cases) EXPECT_EQ(counter_nanos(scale, c.count), c.nanos) << c.count;
}

}  // namespace

// The scheduler's readings that open and close a timed interval cost time of
// their own, which is neither timed work nor on the tick clock's time line:
// half a second of work is half a second however long the readings take.
TEST(SchedulerReadings, TheirOwnTimeIsNoTimedWork)
{
    double measured[2];
    int64_t timed_wall[2];
    const double reading_costs[] = {0.0, 0.01};
    for (int k = 0; k < 2; ++k) {
        sim_start();
        sim_set_reading_seconds(reading_costs[k]);
        double seconds_per_loop = 0.0;
        n_calibrate_timer(&seconds_per_loop);
        int32_t mark;
        n_start_timer(&mark);
        int64_t before = timed_work_totals().wall_nanos;
        sim_advance(0.5);
        measured[k] = n_latch_timer(&mark, &seconds_per_loop);
        timed_wall[k] = timed_work_totals().wall_nanos - before;
        sim_stop();
    }
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(timed_wall[k], 500000000, 1000) << reading_costs[k];
    EXPECT_NEAR(measured[1], measured[0], 1e-5);
    EXPECT_NEAR(measured[0], 0.5, 0.001);
}

// Which continues end a stop. SIGTSTP announces its own; SIGSTOP cannot be
// caught, so a continue without notice is a stop unless the thread cannot
// have been stopped: no voluntary switch since it last read its count (a
// stopped thread leaves its processor of its own accord), or the program in
// its wait for a tick edge, where no timed work runs.
TEST(ProgramStops, OnlyAContinueThatCanEndAStopCountsAsOne)
{
    struct Case {
        const char* what;
        bool announced;     // SIGTSTP's notice before it
        int64_t switches;   // voluntary switches since the work began (-1: the count not known)
        bool in_edge_wait;
        bool stop;
    };
    const Case cases[] = {
        {"a SIGCONT to the program at work", false, 0, false, false},
        {"a SIGSTOP's continue: the stop's own switch", false, 1, false, true},
        {"after a sleep of its own (a blocking access): cannot be told apart", false, 3, false, true},
        {"the switches not known", false, -1, false, true},
        {"SIGTSTP's continue, whatever the count", true, 0, false, true},
        {"a SIGCONT in the wait for a tick edge", false, 1, true, false},
        {"SIGTSTP in the wait for a tick edge", true, 1, true, true},
    };
    for (const Case& c : cases) {
        sim_start();
        reset_continue_state();
        sim_advance(1.0);
        time_line_work_begins();  // reads the switches, then gives a sign of life
        sim_advance(0.25);
        if (c.in_edge_wait) tick_edge_wait_begins();
        if (c.announced) announce_program_stop(true);
        StopRecord before = stop_record();
        sim_host_load().voluntary_switches += std::max<int64_t>(c.switches, 0);
        sim_advance(2.0);
        program_continued(std::llround(sim_time() * 1e9),
                          c.switches < 0 ? -1 : sim_host_load().voluntary_switches);
        if (c.announced) announce_program_stop(false);
        tick_edge_wait_ends();
        time_line_work_ends();
        StopRecord after = stop_record();
        EXPECT_EQ(after.stops - before.stops, c.stop ? 1 : 0) << c.what;
        EXPECT_EQ(after.stopped_nanos - before.stopped_nanos, c.stop ? 2250000000 : 0) << c.what;
        sim_stop();
    }
    reset_continue_state();
}
