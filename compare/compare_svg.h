// The comparison as pictures: plain SVG 1.1 text, always well-formed XML 1.0.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "compare/compare.h"

// A chart holds at most this many columns; more go into further charts.
constexpr std::size_t MOST_CHART_COLUMNS = 12;

// The value axis of a panel: linear from 0 to the next round number at or
// above the panel's largest value, or logarithmic from decade to decade
// where its values span more than LOGARITHMIC_SPAN times (values under
// lowest counting as lowest, zeros not at all).
constexpr double LOGARITHMIC_SPAN = 100.0;
struct ChartAxis {
    double start = 0.0, end = 1.0;
    bool logarithmic = false;
    int ticks = 5;  // intervals between the start and the end
};
ChartAxis chart_axis(const std::vector<double>& values, double lowest);
// Where v lies on the axis: 0 at its start, 1 at its end; values beyond
// (zeros on a logarithmic axis) are held at the ends.
double axis_fraction(const ChartAxis& axis, double v);
// The values at the axis's ticks, its start and its end included.
std::vector<double> axis_ticks(const ChartAxis& axis);

// Chart part of parts (1-based) of the comparison, with the columns from
// first_column on (at most MOST_CHART_COLUMNS): a title naming the drives,
// the dates and the runs left out, a legend, and one panel per kind of
// figure (rates per second, MiB/s, times in ms), each on the axis its own
// figures fix (chart_axis), saying whether higher or lower is better and
// when the axis is logarithmic. Every figure of every column has a bar with
// its value and marks printed, whiskers from the minimum to the maximum of
// repeated runs, or the word "missing"; a disturbed figure's bar is pale; the
// reference machine is a dashed line at its value.
std::string comparison_svg(const Comparison& c, std::size_t first_column, std::size_t part, std::size_t parts);
