// The per-access clock and what the processor's other users take from the
// measuring thread, read through the machine in use so that the simulated
// machine can give exact figures.
#pragma once
#include <cstdint>

#include "platform/time_line.h"

// The stops of the program so far. A stop during a timed access or timed
// work is left out of its time, and the measurement is marked.
struct StopRecord {
    int64_t stops = 0, stopped_nanos = 0;
    int64_t last_continue_nanos = 0;  // the access clock at the last continue
};
StopRecord stop_record();
// The program was continued at now_nanos (the access clock), its thread
// having made voluntary_switches so far (-1: not known): the time since its
// last access clock reading was a stop, unless the thread cannot have been
// stopped. Async-signal-safe.
//
// SIGTSTP is caught and announces its stop, so the continue after it ends a
// stop for certain. SIGSTOP cannot be caught: a continue without notice may
// end one or may have been sent to a program that was running. A stopped
// thread leaves its processor of its own accord (the kernel counts a
// voluntary switch), so a thread without a voluntary switch since a reading
// it made was not stopped: such a continue is no stop. Nor is one that
// finds the program in its wait for a tick edge, before any timed work
// begins: whatever it ended, no figure holds it. A continue that finds the
// thread after a sleep of its own (a drive's blocking access, for one)
// cannot be told from the end of a SIGSTOP and counts as a stop.
void program_continued(int64_t now_nanos, int64_t voluntary_switches);
// Around SIGTSTP's own stop: true before it, false once it is over (a
// stop the system refused leaves no notice behind). Async-signal-safe.
void announce_program_stop(bool announced);
// The thread's voluntary switches read while it ran: from here on it was
// not stopped unless the count grows.
void note_voluntary_switches(int64_t voluntary_switches);
// Around the wait for a tick edge before a timer starts.
void tick_edge_wait_begins();
void tick_edge_wait_ends();
// No notice of a stop, no switches noted, no wait, as at start (the stop
// record itself only grows).
void reset_continue_state();

// The timer's marks on the time line. The work being timed begins right after
// a start edge or a latch's edge and ends where a latch begins to spin; what
// the measuring thread waited for a processor over it, beyond a wake-up
// allowance per voluntary switch, is left out of the time line there, as a
// stall inside a spin is. A begin without an end is dropped by the next begin.
void time_line_work_begins();
void time_line_work_ends();

// Totals over all timed work so far; they only grow.
struct TimedWork {
    int64_t wall_nanos = 0;          // on the wall clock
    int64_t left_out_nanos = 0;      // waits for a processor left out of the time line
    int64_t unattributed_nanos = 0;  // waits that could not be left out (none passed on the time line)
    int64_t steal_nanos = 0;         // the hypervisor's steal over it, which stays in
};
const TimedWork& timed_work_totals();
// What other work took from the timed work since the totals were read and
// that stayed in it: the steal and the waits that could not be left out.
int64_t remaining_since(const TimedWork& before);

// Nanoseconds on the monotonic clock, for timing one access on its own; it
// knows nothing of ticks and stalls.
// Every reading is also the program's last sign of life before a stop.
int64_t read_access_clock();

// The counters now, with the time line's totals of timed work.
HostLoad read_host_load();

namespace platform_detail {
// CLOCK_MONOTONIC in nanoseconds. Where the kernel's own clock source is the
// processor's time-stamp counter, the counter is read directly (a third of
// the cost of a clock_gettime call on a virtual machine), scaled by a rate
// measured against CLOCK_MONOTONIC when the clock was first set up.
int64_t os_access_clock_nanos();
// Sets the access clock up (a few milliseconds); before the first measurement.
void os_access_clock_setup();

// The operating system's figures for the calling thread (getrusage,
// /proc/thread-self/schedstat, /proc/stat, /proc/loadavg); stall_nanos and
// the stops are left 0.
HostLoad os_host_load();
// One sample of the machine's runnable tasks into the totals os_host_load
// gives; at most one a RUNNABLE_SAMPLE_NANOS, the rest return at once.
constexpr int64_t RUNNABLE_SAMPLE_NANOS = 10000000;
void os_sample_runnable(int64_t now_nanos);
// The scheduler's counters for the time line: the run-queue wait, the
// voluntary switches and the steal (the run-queue wait read first, and given
// as the wait at the reading's end too).
SchedulerReading os_scheduler_reading();
// The run-queue wait alone (/proc/thread-self/schedstat).
int64_t os_run_queue_nanos();
}  // namespace platform_detail
