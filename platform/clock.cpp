// Clock services forwarded to the machine in use.
#include "platform/clock.h"
#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

// These services keep no clock of their own: each call goes to the machine object that
// platform_detail::machine() returns at that moment, and the two text routines format its local
// time for the user.
int32_t read_tick_count() { return platform_detail::machine().ticks(); }

double run_seconds() { return platform_detail::machine().seconds(); }

void pause_before_tick_edge() { platform_detail::machine().pause_before_tick_edge(); }

void console_delay(int milliseconds) { platform_detail::machine().delay_ms(milliseconds); }

void idle_pause(int milliseconds) { platform_detail::machine().idle_ms(milliseconds); }

void spin_work(int64_t nanos) { platform_detail::machine().spin_work(nanos); }

void blocking_work(int64_t nanos) { platform_detail::machine().blocking_work(nanos); }

const char* calendar_time_text()
{
    // The buffer outlives the call, but the next call overwrites it, so a caller that needs two
    // times must copy the first.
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
    // The sign is written apart from the digits: tm_gmtoff -12600 gives -210 minutes and "-03:30".
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset_minutes < 0 ? '-' : '+', std::labs(offset_minutes) / 60,
                  std::labs(offset_minutes) % 60);
    return std::string(text) + zone;
}
