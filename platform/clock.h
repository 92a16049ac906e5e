// Tick counter of the emulated PC (18.2 Hz) and calendar time.
#pragma once
#include <cstdint>
#include <string>

constexpr double TICKS_PER_SECOND = 18.2;

// One clock reading: whole ticks since program start, never running backwards.
int32_t read_tick_count();

// Seconds since the program started on the wall clock (CLOCK_MONOTONIC),
// everything included; for telling the user how long the run takes.
double run_seconds();

// Sleeps until shortly before the next tick edge, so that a wait for the edge
// spins only its last stretch. A pause of the platform's own: it counts in
// full on the tick clock's time line and is never taken for a stall.
void pause_before_tick_edge();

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

// The console's millisecond delay; the display is brought up to date first.
void console_delay(int milliseconds);

// Sleeps a few milliseconds inside an idle wait so that it keeps no processor busy.
void idle_pause(int milliseconds);

// The current local date and time in ctime form (24 characters and a line end).
const char* calendar_time_text();
// The current local date and time in ISO 8601 with its offset from UTC.
std::string iso_8601_time_text();
