// The simulated machine for tests: virtual time, a scripted keyboard, captured
// standard output and recorded console delays. The cell memories are read
// directly through platform/video.h.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/host_load.h"

// Thrown where the real machine would end the process.
struct SimExit {
    int status;
};

// Switches the platform to a fresh simulated machine: virtual time 0, empty
// key buffer and script, cleared screen memories, default cursor.
void sim_start();
// Back to the real machine.
void sim_stop();

// Virtual time in seconds.
double sim_time();
void sim_advance(double seconds);
// Virtual seconds that one clock reading (one polling pass) costs.
void sim_set_pass_seconds(double seconds);
// Virtual seconds that one reading of the scheduler's counters costs (0
// unless set), kept off the tick clock's time line as the real machine does.
void sim_set_reading_seconds(double seconds);
// A busy processor: every polling pass inside a spin (the timer's waits for
// a tick edge) lasts this many times its own time on the wall clock, the
// rest taken by other work, which the tick clock's time line leaves out as
// a stall. 1 is a processor of the program's own. There a wait for a tick
// edge sleeps until shortly before the edge, as the real machine's does, and
// wakes the given seconds late (its processor's run queue).
void sim_set_busy_processor(double spin_stretch, double wake_up_delay);

// Keys typed while the program waits for one: each scripted key enters the
// buffer when the program blocks on an empty buffer.
void sim_type_key(int code);
void sim_type_extended(int scan_code);
void sim_type_text(const char* text);
// A key that arrives at a virtual time, whatever the program is doing.
void sim_type_key_at(double seconds, int code);
void sim_type_extended_at(double seconds, int scan_code);
// Keys already typed ahead: straight into the buffer.
void sim_press(int code);
void sim_press_extended(int scan_code);
// Drops every scripted and pending key.
void sim_clear_keys();
// Scripted keys not yet delivered.
int sim_keys_left();

// A signal as if it had arrived from outside.
void sim_raise_signal(int sig);

struct SimDelay {
    double at;  // virtual time when the delay began
    int milliseconds;
};
const std::vector<SimDelay>& sim_delays();
// Called at the start of every console delay (to capture the screen there).
void sim_on_delay(std::function<void()> hook);
// Called whenever the program blocks waiting for a key (to look at a dialog).
void sim_on_key_wait(std::function<void()> hook);
// Called at every key-pending test that finds the buffer empty (after
// every disk access of a measurement, for example).
void sim_on_service(std::function<void()> hook);
// Called at every idle pause of a waiting loop.
void sim_on_idle(std::function<void()> hook);
// As the real machine does in a batch run: the reporter is called at most
// every 5 virtual seconds while the program works.
void sim_report_progress(void (*reporter)());
// Virtual seconds spent in idle pauses.
double sim_idle_seconds();

// What the program wrote to standard output.
const std::string& sim_console_output();
// What the program wrote as its data (a batch run's report).
const std::string& sim_standard_output();
int sim_clear_screen_count();
// The host load the program reads; a test raises it to disturb a measurement.
// Its wall clock is virtual time.
HostLoad& sim_host_load();
// Each sleep of the clock check's blocking work is followed by a wait of the
// seconds for a processor.
void sim_set_wakeup_wait(double seconds);
// The program is stopped for the seconds, then continued (SIGSTOP, SIGCONT).
void sim_stop_program(double seconds);
// A SIGCONT to the program while it runs.
void sim_continue_program();
