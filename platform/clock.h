// Tick counter of the emulated PC (18.2 Hz) and calendar time.
#pragma once
#include <cstdint>
#include <string>

#include "platform/time_line.h"

// One clock reading: whole ticks since program start, never running backwards.
int32_t read_tick_count();

// Seconds since the program started on the wall clock (CLOCK_MONOTONIC),
// everything included; for telling the user how long the run takes.
double run_seconds();

// Sleeps until shortly before the next tick edge, so that a wait for the edge
// spins only its last stretch. A pause of the platform's own: it counts in
// full on the tick clock's time line and is never taken for a stall. The
// edge falls where it falls on a quiet processor, however long other work
// made the last latch's spin on the wall clock, and a wake-up that other
// work held past it takes the next edge at once (see stall_free_give_back
// and stall_free_edge_at_once).
void pause_before_tick_edge();

// The console's millisecond delay; the display is brought up to date first.
void console_delay(int milliseconds);

// Sleeps a few milliseconds inside an idle wait so that it keeps no processor busy.
void idle_pause(int milliseconds);

// Work of a known length, timed to check the interval timer: the processor
// kept busy, or the thread asleep, for the nanoseconds.
void spin_work(int64_t nanos);
void blocking_work(int64_t nanos);

// The current local date and time in ctime form (24 characters and a line end).
const char* calendar_time_text();
// The current local date and time in ISO 8601 with its offset from UTC.
std::string iso_8601_time_text();
