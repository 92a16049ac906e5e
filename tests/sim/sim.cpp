// The simulated machine: deterministic time and keys for tests.
#include "tests/sim/sim.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/video.h"

#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <deque>
#include <stdexcept>

// Stands in for the platform's machine with a clock that moves when calls charge time to it and a
// keyboard fed from a script. sim_start installs a fresh instance, and the functions that go
// through current() throw until it has. The program's polling reaches service, which handles a
// raised signal, runs the hook, reports progress and delivers keys that are due; a blocking wait
// reaches wait_for_key, which delivers the next key whatever its time. Both push into the shared
// key buffer.
extern volatile std::sig_atomic_t caught_signal;
void handle_caught_signal();

namespace {
// 2026-01-02 03:04:05 UTC, the simulated machine's calendar at virtual time 0.
constexpr std::time_t SIM_CALENDAR_START = 1767323045;

constexpr double PROGRESS_SECONDS = 5.0;
// The real machine's wait for a tick edge spins its last millisecond.
constexpr double SLEEP_ENDS_BEFORE_EDGE_SECONDS = 0.001;

struct ScriptedKey {
    double at;  // negative: when the program waits for a key
    int first;
    int second;  // -1 for an ordinary key
};

class SimMachine final : public platform_detail::Machine {
public:
    double time = 0.0;
    double pass_seconds = 1e-6;
    double reading_seconds = 0.0;  // what one scheduler reading costs
    double idle_seconds = 0.0;
    std::deque<ScriptedKey> script;
    std::vector<SimDelay> delays;
    std::function<void()> delay_hook;
    std::function<void()> key_wait_hook;
    std::function<void()> idle_hook;
    std::function<void()> service_hook;
    void (*progress_reporter)() = nullptr;
    double last_progress = 0.0;
    std::string output;
    std::string standard_output;
    int clears = 0;
    HostLoad load;
    double wakeup_wait = 0.0;  // after each sleep of blocking work, waiting for a processor
    // The tick clock's time line is virtual time less what was left out of it.
    double left_out = 0.0;
    double left_out_at_work_end = 0.0;
    double last_reading = 0.0;
    double spin_stretch = 1.0;
    double wake_up_delay = 0.0;
    int32_t last_tick = -1;

    int32_t ticks() override
    {
        time += pass_seconds;
        if (spin_stretch > 1.0 && last_tick >= 0 && std::floor((time - left_out) * 18.2) == last_tick) {
            // Inside a spin other work takes the processor; the time line leaves it out.
            double stall = pass_seconds * (spin_stretch - 1.0);
            time += stall;
            left_out += stall;
        }
        last_reading = time - left_out;
        last_tick = static_cast<int32_t>(std::floor(last_reading * 18.2));
        return last_tick;
    }

    void delay_ms(int ms) override
    {
        delays.push_back({time, ms});
        // The hook runs before the time is charged, so it sees the screen and clock as the delay
        // begins, with the delay already recorded.
        if (delay_hook) delay_hook();
        time += ms / 1000.0;
    }

    void idle_ms(int ms) override
    {
        if (idle_hook) idle_hook();
        service();
        time += ms / 1000.0;
        idle_seconds += ms / 1000.0;
    }

    double seconds() override { return time; }

    // As the real machine does: what the time line left out since timed work
    // ended is given back. On a busy processor the wait then sleeps until
    // shortly before the edge, as the real one does, and spins only the rest;
    // on a processor of its own a spin over the whole wait reaches the edge
    // at the same virtual time, and is kept so that every time stays exact.
    void pause_before_tick_edge() override
    {
        int64_t lag = std::llround((left_out - left_out_at_work_end) * 1e9);
        left_out -= static_cast<double>(give_back_nanos(lag, std::llround((time - left_out) * 1e9))) * 1e-9;
        if (spin_stretch <= 1.0) return;
        double line = time - left_out;
        double edge = static_cast<double>(next_edge_nanos(std::llround(line * 1e9))) * 1e-9;
        double wake = edge - SLEEP_ENDS_BEFORE_EDGE_SECONDS;
        if (wake <= line) return;
        time += std::floor((wake - line) / pass_seconds) * pass_seconds + wake_up_delay;
        line = time - left_out;
        if (line >= edge) {
            int64_t line_nanos = std::llround(line * 1e9);
            left_out -= static_cast<double>(give_back_nanos(next_edge_nanos(line_nanos) - line_nanos, line_nanos)) * 1e-9;
        }
    }

    void service() override
    {
        if (caught_signal) handle_caught_signal();
        if (service_hook) service_hook();
        if (progress_reporter && time - last_progress >= PROGRESS_SECONDS) {
            // Set before the call, so a reporter that itself leads back to service does not report
            // again at once.
            last_progress = time;
            progress_reporter();
        }
        while (!script.empty() && script.front().at >= 0.0 && script.front().at <= time) deliver_front();
    }

    void wait_for_key() override
    {
        if (caught_signal) handle_caught_signal();
        if (key_wait_hook) key_wait_hook();
        if (script.empty()) throw std::runtime_error("simulated keyboard: the program waits for a key that no test typed");
        // A timed key pulls the clock forward to its moment, from 2.0 to 5.0 for a key due at 5.0;
        // an untimed one holds -1.0 and arrives without time passing.
        if (script.front().at > time) time = script.front().at;
        deliver_front();
    }

    void console_write(const char* text) override { output += text; }
    bool output_write(const char* data, std::size_t length) override
    {
        standard_output.append(data, length);
        return true;
    }

    // A fixed calendar (UTC) advancing with virtual time, so that the dates
    // a run prints are the same in every run.
    std::tm local_time() override
    {
        std::time_t now = SIM_CALENDAR_START + static_cast<std::time_t>(time);
        std::tm local{};
        gmtime_r(&now, &local);
        return local;
    }
    void clear_screen() override { ++clears; }

    // Work of a known length takes exactly that; a sleep is a wake-up.
    void spin_work(int64_t nanos) override { time += static_cast<double>(nanos) * 1e-9; }
    void blocking_work(int64_t nanos) override
    {
        time += static_cast<double>(nanos) * 1e-9 + wakeup_wait;
        load.voluntary_switches += 1;
        load.run_queue_nanos += std::llround(wakeup_wait * 1e9);
    }

    // The clock of one access reads virtual time as it is, costing nothing.
    int64_t access_clock_nanos() override { return std::llround(time * 1e9); }
    HostLoad host_load() override
    {
        HostLoad now = load;
        now.wall_nanos = std::llround(time * 1e9);
        return now;
    }
    SchedulerReading scheduler_reading() override
    {
        SchedulerReading r;
        r.wall_nanos = std::llround(time * 1e9);
        // As on the real machine, the reading's own time is off the tick
        // clock's time line.
        time += reading_seconds;
        left_out += reading_seconds;
        r.reading_nanos = std::llround(reading_seconds * 1e9);
        r.run_queue_nanos = r.run_queue_at_start_nanos = load.run_queue_nanos;
        r.voluntary_switches = load.voluntary_switches;
        r.steal_nanos = load.steal_nanos;
        return r;
    }
    int64_t leave_out(int64_t nanos) override
    {
        int64_t moved = std::llround((time - left_out - last_reading) * 1e9);
        int64_t left = nanos < moved ? nanos : moved;
        if (left < 0) left = 0;
        left_out += static_cast<double>(left) * 1e-9;
        left_out_at_work_end = left_out;
        return left;
    }

    [[noreturn]] void end_process(int status) override { throw SimExit{status}; }

private:
    void deliver_front()
    {
        ScriptedKey k = script.front();
        script.pop_front();
        if (k.second >= 0) key_buffer_push_extended(k.second);
        else key_buffer_push(k.first);
    }
};

SimMachine* sim = nullptr;

SimMachine& current()
{
    if (!sim) throw std::logic_error("simulated machine not started");
    return *sim;
}

}  // namespace

void sim_start()
{
    delete sim;
    sim = new SimMachine();
    platform_detail::set_machine(sim);
    key_buffer_clear();
    console_report_waiting(nullptr);  // a run that ended in its measurements left its own
    caught_signal = 0;
    std::memset(cell_memory(COLOUR_SEGMENT), 0, SCREEN_CELLS * sizeof(uint16_t));
    std::memset(cell_memory(MONOCHROME_SEGMENT), 0, SCREEN_CELLS * sizeof(uint16_t));
    Screen_Address = COLOUR_SEGMENT;
    video_set_cursor_shape(DEFAULT_CURSOR_SHAPE);
    console_place_cursor(0, 0);
}

void sim_stop()
{
    // Detached first, so the platform does not keep a pointer to a deleted machine.
    platform_detail::set_machine(nullptr);
    delete sim;
    sim = nullptr;
}

double sim_time() { return current().time; }
void sim_advance(double seconds) { current().time += seconds; }
void sim_set_pass_seconds(double seconds) { current().pass_seconds = seconds; }
void sim_set_reading_seconds(double seconds) { current().reading_seconds = seconds; }
void sim_set_busy_processor(double spin_stretch, double wake_up_delay)
{
    current().spin_stretch = spin_stretch;
    current().wake_up_delay = wake_up_delay;
}

void sim_type_key(int code) { current().script.push_back({-1.0, code, -1}); }
void sim_type_extended(int scan_code) { current().script.push_back({-1.0, 0, scan_code}); }
void sim_type_text(const char* text)
{
    // The cast keeps codes above 127 positive where char is signed: 0xB0 stays 176 instead of
    // becoming -80.
    for (const char* p = text; *p; ++p) sim_type_key(static_cast<unsigned char>(*p));
}
// The script keeps the order of these calls and service looks at its front alone, so timed keys
// must be added in rising time: one for 2.0 added after one for 5.0 waits until 5.0.
void sim_type_key_at(double seconds, int code) { current().script.push_back({seconds, code, -1}); }
void sim_type_extended_at(double seconds, int scan_code) { current().script.push_back({seconds, 0, scan_code}); }
void sim_press(int code) { key_buffer_push(code); }
void sim_press_extended(int scan_code) { key_buffer_push_extended(scan_code); }
void sim_clear_keys()
{
    current().script.clear();
    key_buffer_clear();
}
int sim_keys_left() { return static_cast<int>(current().script.size()); }

// Stores the number; the handler runs when the program next polls or waits for a key.
void sim_raise_signal(int sig) { caught_signal = sig; }

const std::vector<SimDelay>& sim_delays() { return current().delays; }
void sim_on_delay(std::function<void()> hook) { current().delay_hook = std::move(hook); }
void sim_on_key_wait(std::function<void()> hook) { current().key_wait_hook = std::move(hook); }
void sim_on_service(std::function<void()> hook) { current().service_hook = std::move(hook); }
void sim_on_idle(std::function<void()> hook) { current().idle_hook = std::move(hook); }
void sim_report_progress(void (*reporter)())
{
    current().progress_reporter = reporter;
    current().last_progress = current().time;
}
double sim_idle_seconds() { return current().idle_seconds; }
const std::string& sim_console_output() { return current().output; }
const std::string& sim_standard_output() { return current().standard_output; }
int sim_clear_screen_count() { return current().clears; }
HostLoad& sim_host_load() { return current().load; }
void sim_continue_program() { program_continued(std::llround(current().time * 1e9), current().load.voluntary_switches); }
void sim_stop_program(double seconds)
{
    read_access_clock();  // its last sign of life before the stop
    current().load.voluntary_switches += 1;  // a stopped thread leaves its processor of its own accord
    current().time += seconds;
    sim_continue_program();
}
void sim_set_wakeup_wait(double seconds) { current().wakeup_wait = seconds; }
