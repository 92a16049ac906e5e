// The comparison as a picture: plain SVG 1.1 text.
#pragma once
#include <string>

#include "compare/compare.h"

// Grouped horizontal bars per figure on a log scale, one colour per column,
// min-max whiskers for repeated runs, the reference machine as a line, a
// legend and axis labels. Only numeric figures that some column has appear.
std::string comparison_svg(const Comparison& c);
