// Clock services forwarded to the machine in use.
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/time_line.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

int32_t read_tick_count() { return platform_detail::machine().ticks(); }

double run_seconds() { return platform_detail::machine().seconds(); }

void pause_before_tick_edge() { platform_detail::machine().pause_before_tick_edge(); }

namespace {
TimedWork totals;
bool work_open = false;
SchedulerReading work_start;
}  // namespace

void time_line_work_begins()
{
    work_start = platform_detail::machine().scheduler_reading();
    work_open = true;
}

void time_line_work_ends()
{
    if (!work_open) return;
    work_open = false;
    platform_detail::Machine& m = platform_detail::machine();
    SchedulerReading now = m.scheduler_reading();
    int64_t waited = waiting_beyond_allowance(work_start, now);
    int64_t left = m.leave_out(waited);
    totals.wall_nanos += now.wall_nanos - (work_start.wall_nanos + work_start.reading_nanos);
    totals.left_out_nanos += left;
    totals.unattributed_nanos += waited - left;
    if (now.steal_nanos > work_start.steal_nanos) totals.steal_nanos += now.steal_nanos - work_start.steal_nanos;
}

const TimedWork& timed_work_totals() { return totals; }

int64_t remaining_since(const TimedWork& before)
{
    return totals.unattributed_nanos - before.unattributed_nanos + totals.steal_nanos - before.steal_nanos;
}

void console_delay(int milliseconds) { platform_detail::machine().delay_ms(milliseconds); }

void idle_pause(int milliseconds) { platform_detail::machine().idle_ms(milliseconds); }

const char* calendar_time_text()
{
    static char text[32];
    std::tm local = platform_detail::machine().local_time();
    // ctime form: "Sun Dec 20 01:47:27 2026\n"
    std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y\n", &local);
    if (text[8] == '0') text[8] = ' ';  // ctime pads the day with a blank
    return text;
}

std::string iso_8601_time_text()
{
    std::tm local = platform_detail::machine().local_time();
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    long offset_minutes = local.tm_gmtoff / 60;
    char zone[40];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset_minutes < 0 ? '-' : '+', std::labs(offset_minutes) / 60,
                  std::labs(offset_minutes) % 60);
    return std::string(text) + zone;
}
