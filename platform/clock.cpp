// Clock services forwarded to the machine in use.
#include "platform/clock.h"
#include "platform/machine.h"

#include <ctime>

int32_t read_tick_count() { return platform_detail::machine().ticks(); }

double run_seconds() { return platform_detail::machine().seconds(); }

void pause_before_tick_edge() { platform_detail::machine().pause_before_tick_edge(); }

void console_delay(int milliseconds) { platform_detail::machine().delay_ms(milliseconds); }

void idle_pause(int milliseconds) { platform_detail::machine().idle_ms(milliseconds); }

const char* calendar_time_text()
{
    static char text[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // ctime form: "Sun Dec 20 01:47:27 2026\n"
    std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y\n", &local);
    if (text[8] == '0') text[8] = ' ';  // ctime pads the day with a blank
    return text;
}
