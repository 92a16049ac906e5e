// The comparison as pictures: plain SVG 1.1 text, always well-formed XML 1.0.
#pragma once
#include <cstddef>
#include <string>

#include "compare/compare.h"

// A chart holds at most this many columns; more go into further charts.
constexpr std::size_t MOST_CHART_COLUMNS = 12;

// Chart part of parts (1-based) of the comparison, with the columns from
// first_column on (at most MOST_CHART_COLUMNS): a title naming the drives,
// the dates and the runs left out, a legend, and one panel per kind of
// figure (rates per second, MB/s, times in ms), each on a linear axis from 0
// that its own figures fix, saying whether higher or lower is better. Every figure of every column has
// a bar with its value printed, whiskers from the minimum to the maximum of
// repeated runs, or the word "missing"; the reference machine is a dashed line.
std::string comparison_svg(const Comparison& c, std::size_t first_column, std::size_t part, std::size_t parts);
