// The 95 % interval of a measurement's mean access time: from the spread of
// its reported run's accesses and, where it made several runs, from how far
// the runs' means lie apart beyond what their own spreads explain.
#pragma once

// z of a two-sided 95 % interval of a normal distribution.
constexpr double INTERVAL_Z = 1.96;

// One run's mean access time and its standard error (the spread of its
// accesses over the root of their number; 0 for fewer than two).
struct RunMean {
    double mean_seconds = 0.0;
    double standard_error_seconds = 0.0;
    long long count = 0;  // its accesses
};

// A run of fewer accesses tells too little of its own spread (the standard
// error of ten skewed access times is itself far off) to weigh the runs'
// means against each other.
constexpr long long INTERVAL_LEAST_RUN_ACCESSES = 100;

// The standard error of a mean of count accesses of the standard deviation.
double standard_error(double stddev_seconds, long long count);

// The half-width of the 95 % interval of the last run's mean: its own
// standard error, together with the variance between the runs' means beyond
// their standard errors where the means lie further apart than chance
// explains at 95 % (Cochran's Q test; DerSimonian and Laird's estimate of the
// variance, weighting each run by its precision; runs without a standard error or of fewer than
// INTERVAL_LEAST_RUN_ACCESSES accesses take no part in it).
double interval_half_width(const RunMean* runs, int count);
