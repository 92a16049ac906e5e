// The measuring thread's time line and the readings it is made of, as pure
// rules: raw clock readings and /proc texts in, figures out. The real machine
// feeds them from the operating system, the tests from tables.
#pragma once
#include <cstdint>

constexpr int64_t NANOS_PER_SECOND = 1000000000;
// The emulated PC's tick counter runs at 18.2 Hz.
constexpr double TICKS_PER_SECOND = 18.2;

// One clock reading ends on the next boundary of this step, so that a polling
// pass of the interval timer lasts the same in calibration and latch,
// whatever one clock_gettime call costs at the moment.
constexpr int64_t CLOCK_READING_NANOS = 1000;
// A reading that ends later than this past its boundary was stalled (the
// processor was taken away, as a virtual machine's is thousands of times a
// second, or given to another process for whole milliseconds). Between two
// readings of one spin only a comparison and an increment run, so a longer
// gap there is a stall too, however long.
constexpr int64_t STALLED_READING_NANOS = 300;
// A thread woken when its I/O completes waits a few microseconds for its
// processor even on a quiet machine; the allowance lies well above that
// wait, so what it waits beyond the allowance, per wake-up, was taken by
// others.
constexpr int64_t WAKEUP_ALLOWANCE_NANOS = 20000;

// The tick clock's time line: the monotonic clock less what was left out of
// it (stalls inside the timer's spins, the thread's waits for a processor
// during timed work, the platform's own readings of the scheduler).
struct StallFreeClock {
    int64_t start_nanos = 0;    // the raw clock at program start
    int64_t offset_nanos = 0;   // everything left out so far
    int64_t stalled_nanos = 0;  // the part of it that were stalls inside spins
    int64_t last_reading = 0;   // the last reading, on the time line
    int32_t last_tick = -1;
    bool in_spin = false;  // the last two readings gave the same tick
    int64_t offset_at_work_end = 0;  // offset_nanos where timed work last ended
};

// One reading of the tick clock; read() gives the raw monotonic clock in
// nanoseconds and is called until the reading's boundary has passed. Inside a
// spin the gap since the last reading is a stall and left out; after a new
// tick it may be the work being timed, which always counts.
template <class Read>
int32_t stall_free_tick(StallFreeClock& c, Read&& read)
{
    int64_t clock = read() - c.offset_nanos;
    int64_t gap = clock - c.last_reading;
    if (c.in_spin && gap > STALLED_READING_NANOS) {
        c.offset_nanos += gap;
        c.stalled_nanos += gap;
        clock -= gap;
    }
    int64_t boundary = (clock / CLOCK_READING_NANOS + 1) * CLOCK_READING_NANOS;
    while (clock < boundary) clock = read() - c.offset_nanos;
    if (clock - boundary > STALLED_READING_NANOS) {
        c.offset_nanos += clock - boundary;
        c.stalled_nanos += clock - boundary;
        clock = boundary;
    }
    auto tick = static_cast<int32_t>(static_cast<double>(clock - c.start_nanos) / NANOS_PER_SECOND * TICKS_PER_SECOND);
    c.in_spin = tick == c.last_tick;
    c.last_tick = tick;
    c.last_reading = clock;
    return tick;
}

// The next reading follows a pause of the platform's own, which counts in
// full and is never taken for a stall.
inline void stall_free_pause(StallFreeClock& c) { c.in_spin = false; }

// Where timed work ends: leaves up to nanos out of the time line at the raw
// clock reading now, never more than the time line moved since its last
// reading, so that no reading runs backwards; returns what was left out.
int64_t stall_free_leave_out(StallFreeClock& c, int64_t nanos, int64_t raw_now);
// The same for the time of a reading of the platform's own (a sample of the
// machine's load), wherever it falls: it ends no timed work, so what was left
// out since the work's end is still given back at the next start edge.
int64_t stall_free_set_aside(StallFreeClock& c, int64_t nanos, int64_t raw_now);

// The host load: counters that only grow; a measurement takes the difference
// of two readings.
struct HostLoad {
    int64_t involuntary_switches = 0;  // the thread was put off the processor while it could run
    int64_t voluntary_switches = 0;    // the thread gave the processor up (to wait for its I/O)
    int64_t run_queue_nanos = 0;       // the thread was ready but waited for a processor
    int64_t steal_nanos = 0;           // the hypervisor's steal on the processors the thread ran on
    int64_t stall_nanos = 0;           // stalls the tick clock left out of its spins
    // The timed work so far (see time_line_work_begins): its time on the
    // wall clock, the waits for a processor left out of it, the waits that
    // could not be left out, and the steal during it.
    int64_t timed_wall_nanos = 0, left_out_nanos = 0, unattributed_nanos = 0, timed_steal_nanos = 0;
    int64_t wall_nanos = 0;    // the monotonic clock at the reading
    int processor = -1;        // the processor the thread was on at the reading (-1: unknown)
    // That processor's busy time (every task's, /proc/stat, 10 ms ticks),
    // how often the thread was found on another processor than at the
    // reading before (any reading of the steal), and the program's own
    // processor time: other work's share of a processor the thread stayed on.
    int64_t processor_busy_nanos = 0, processor_changes = 0, own_cpu_nanos = 0;
    int processors = 0;        // processors online (0: unknown)
    // Samples of the machine's runnable tasks (running or waiting for a
    // processor, this thread included), their sum, and the samples with more
    // runnable tasks than processors (some task was waiting then).
    int64_t runnable_samples = 0, runnable_sum = 0, runnable_over_samples = 0;
    // The program was stopped (SIGSTOP, SIGTSTP) and continued: how often,
    // and the time from its last sign of life to the continue.
    int64_t stops = 0, stopped_nanos = 0;
};
// The waits between timed steps (the latch's spin after the work, the wait
// for the next step's start edge) keep the drive's wall-clock pattern: a
// busy processor stretches the latch's spin, whose stalls the time line
// leaves out, so its edge comes late on the wall clock; the wait for the
// next start edge gives that back. The time line then moves on by what it
// left out since timed work last ended (lag), at most to this margin before
// its next edge, which then comes at once: the start edge falls where a
// quiet processor puts it, or right away where the stretched spin ran past
// that. line_now is the time line's time now, from the program's start.
constexpr int64_t GIVE_BACK_MARGIN_NANOS = 20000;
int64_t give_back_nanos(int64_t lag, int64_t line_now);
// The give-back at the raw clock reading now; the next reading follows a
// pause. Returns what was given back.
int64_t stall_free_give_back(StallFreeClock& c, int64_t raw_now);
// The first tick edge after line_now (both from the program's start).
int64_t next_edge_nanos(int64_t line_now);
// A wait for a start edge that woke past the edge it slept for (other work
// held the processor) takes the next edge at once, not a tick later: the
// time line moves on to the margin before it. Returns how far it moved.
int64_t stall_free_edge_at_once(StallFreeClock& c, int64_t raw_now);

// The scheduler's counters of the measuring thread at one moment.
struct SchedulerReading {
    int64_t wall_nanos = 0;       // the raw monotonic clock at the reading
    int64_t reading_nanos = 0;    // what the reading itself took
    int64_t run_queue_nanos = 0;  // ready to run but waiting for a processor, at the reading's end
    int64_t voluntary_switches = 0;
    int64_t steal_nanos = 0;  // the hypervisor's steal on the processors the thread ran on
    // The run-queue wait at the reading's start: a wait during the reading
    // itself is the reading's, whose time is not on the time line either.
    int64_t run_queue_at_start_nanos = 0;
};

// What the thread waited for a processor from the end of one reading to the
// start of the next, beyond the wake-up allowance of each voluntary switch;
// never negative.
int64_t waiting_beyond_allowance(const SchedulerReading& before, const SchedulerReading& after);

// Field 2 of /proc/<pid>/task/<tid>/schedstat ("on-cpu waiting timeslices",
// nanoseconds); false when the text does not hold it.
bool parse_schedstat(const char* text, int64_t* run_queue_nanos);
// The steal column (the eighth number) of every processor's line of
// /proc/stat ("cpu0 ...", not the total "cpu  ..."), in nanoseconds, into
// steal[processor] for processors below most, and where busy is given its
// busy time (user, nice, system, irq, softirq) into busy[processor]; the
// number of processor lines read, 0 when the text holds none or the tick
// rate is not positive.
int parse_processor_steal(const char* text, long ticks_per_second, int64_t* steal, int64_t* busy, int most);
// The runnable tasks of the whole machine from /proc/loadavg (the number
// before the "/" of its fourth field); false when the text does not hold it.
bool parse_runnable_tasks(const char* text, int64_t* runnable);

// The processor's time-stamp counter as the monotonic clock: a base pair and
// the rate between two pairs.
struct CounterScale {
    uint64_t base_count = 0;
    int64_t base_nanos = 0;
    double nanos_per_count = 0.0;  // 0 while the counter is not in use
};
// A pair read close together belongs together: the counter read between two
// monotonic readings no more than this apart.
constexpr int64_t TIGHT_PAIR_NANOS = 1000;
// The time of a counter reading taken between two clock readings: their
// middle; false when the two are too far apart to date it.
bool tight_pair(int64_t before_nanos, int64_t after_nanos, int64_t* pair_nanos);
// The scale from two pairs, the later one as its base; false when the
// counter did not advance.
bool counter_scale(uint64_t first_count, int64_t first_nanos, uint64_t last_count, int64_t last_nanos,
                   CounterScale* scale);
// Nanoseconds on the monotonic clock at a counter reading; a reading a little
// before the base (another processor's counter) counts back from it.
int64_t counter_nanos(const CounterScale& scale, uint64_t count);
