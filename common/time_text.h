// Times as the port's own outputs print them: scaled to ns, us, ms or s so
// that a figure keeps three significant digits whether it is a memory
// drive's microsecond or a disk's ten milliseconds; rates the same way in MiB/s.
#pragma once
#include <cstddef>
#include <string>

// seconds as "812 ns", "1.23 us", "45.6 ms", "2.50 s" (from 1000 s on, whole
// seconds); "0" for 0 and "-" for a value that is not a number. A negative
// time keeps its sign.
void format_scaled_time(char* text, std::size_t size, double seconds);
std::string scaled_time(double seconds);
// seconds as a number alone in the unit that like_seconds is shown in (its
// own unit when like_seconds is 0), for a range beside a figure: "1.20" for
// 1.2 us beside 1.23 us.
std::string time_in_unit_of(double seconds, double like_seconds);
// A rate in bytes a second as MiB/s with three significant digits, as the
// port's own lines give rates ("812", "45.6", "1.23", "0.0123"), with
// " MiB/s" after it or the number alone; "-" for a value that is not a number.
std::string mib_per_second_text(double bytes_per_second, bool with_unit);
