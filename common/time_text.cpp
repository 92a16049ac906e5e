// Times scaled to a unit that keeps three significant digits, and rates.
#include "common/time_text.h"
#include "common/units.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {
struct TimeUnit {
    const char* name;
    double seconds;
};
constexpr std::array<TimeUnit, 4> UNITS = {{{"ns", 1e-9}, {"us", 1e-6}, {"ms", 1e-3}, {"s", 1.0}}};
// A figure that rounds to 1000 of a unit is shown in the next one.
constexpr double NEXT_UNIT_FROM = 999.5;
}  // namespace

namespace {
// The unit a time is shown in.
std::size_t unit_of(double seconds)
{
    const double magnitude = std::fabs(seconds);
    std::size_t u = 0;
    while (u + 1 < UNITS.size() && magnitude / UNITS[u].seconds >= NEXT_UNIT_FROM) ++u;
    return u;
}

// The number of seconds in the unit, with the decimals that leave three
// significant digits once rounded.
void format_in_unit(char* text, std::size_t size, double seconds, std::size_t u, bool with_unit)
{
    const double x = seconds / UNITS[u].seconds;
    const double m = std::fabs(x);
    const int decimals = m >= 99.95 ? 0 : m >= 9.995 ? 1 : 2;
    std::snprintf(text, size, "%.*f%s%s", decimals, x, with_unit ? " " : "", with_unit ? UNITS[u].name : "");
}
}  // namespace

void format_scaled_time(char* text, std::size_t size, double seconds)
{
    if (std::isnan(seconds)) {
        std::snprintf(text, size, "-");
        return;
    }
    if (seconds == 0.0) {
        std::snprintf(text, size, "0");
        return;
    }
    format_in_unit(text, size, seconds, unit_of(seconds), true);
}

std::string scaled_time(double seconds)
{
    char text[48];
    format_scaled_time(text, sizeof text, seconds);
    return text;
}

std::string mib_per_second_text(double bytes_per_second, bool with_unit)
{
    if (std::isnan(bytes_per_second)) return "-";
    const double x = bytes_per_second / BYTES_PER_MEGABYTE, m = std::fabs(x);
    const int decimals = m >= 99.95 ? 0 : m >= 9.995 ? 1 : m >= 0.9995 ? 2 : m >= 0.09995 ? 3 : 4;
    char text[48];
    std::snprintf(text, sizeof text, "%.*f%s", decimals, x, with_unit ? " MiB/s" : "");
    return text;
}

std::string time_in_unit_of(double seconds, double like_seconds)
{
    if (std::isnan(seconds)) return "-";
    if (seconds == 0.0) return "0";
    char text[48];
    format_in_unit(text, sizeof text, seconds, unit_of(like_seconds == 0.0 ? seconds : like_seconds), false);
    return text;
}
