// The emulated PC behind the platform services: a real form on Linux and a
// simulated form that the tests link (tests/sim). Only platform/ and the
// simulated machine see this interface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "platform/time_line.h"

namespace platform_detail {

class Machine {
public:
    virtual ~Machine() = default;
    // One reading of the 18.2 Hz tick counter.
    virtual int32_t ticks() = 0;
    // Seconds since the program started, pauses and stalls included.
    virtual double seconds() = 0;
    // The console's millisecond delay (a pause the user sees).
    virtual void delay_ms(int ms) = 0;
    // An idle pause between polls of a waiting loop.
    virtual void idle_ms(int ms) = 0;
    // Sleeps until shortly before the next tick edge (a pause of its own),
    // after the time line has given back what it left out since timed work
    // ended (stall_free_give_back).
    virtual void pause_before_tick_edge() = 0;
    // Cheap housekeeping after a key-pending test finds the buffer empty:
    // move typed keys into the buffer, refresh the display when due.
    virtual void service() = 0;
    // Blocks until the key buffer holds at least one code.
    virtual void wait_for_key() = 0;
    // Standard output of the program (bell and plain messages).
    virtual void console_write(const char* text) = 0;
    // The run's data on standard output (a batch run's report); false when
    // it could not be written.
    virtual bool output_write(const char* data, std::size_t length) = 0;
    // The local calendar time, with tm_gmtoff set.
    virtual std::tm local_time() = 0;
    // Clears the visible screen (console function).
    virtual void clear_screen() = 0;
    // Gives the terminal back (nothing to do where there is none).
    virtual void restore() {}
    // Shows the text as the terminal's title, where it has one; null gives
    // the title it had back.
    virtual void set_title(const char* /*text*/) {}
    // The reporter is called now and then while the program works: at most
    // every 5 seconds in a batch run, about every second in a terminal.
    virtual void report_progress(void (*/*reporter*/)()) {}
    // Work of a known length for checking the clock: the processor kept
    // busy for nanos, or the thread asleep for nanos (as it is when it waits
    // for its I/O); neither is a pause of the platform's own.
    virtual void spin_work(int64_t nanos) = 0;
    virtual void blocking_work(int64_t nanos) = 0;
    // Nanoseconds on the monotonic clock for timing one access.
    virtual int64_t access_clock_nanos() = 0;
    // The measuring thread's host load so far.
    virtual HostLoad host_load() = 0;
    // The scheduler's counters now; the reading's own time is not on the
    // tick clock's time line.
    virtual SchedulerReading scheduler_reading() = 0;
    // Timed work ends here: leaves up to nanos out of the tick clock's time
    // line (never more than it moved since its last reading); returns what
    // was left out.
    virtual int64_t leave_out(int64_t nanos) = 0;
    // Ends the process; the terminal is restored first.
    [[noreturn]] virtual void end_process(int status) = 0;
};

// The machine in use; the real one unless a test switched to simulation.
Machine& machine();
void set_machine(Machine* m);

}  // namespace platform_detail
