// The 95 % interval of a measurement's mean access time: from the spread of
// its reported run's accesses and, where it made several runs, from how far
// the runs' means lie apart beyond what their own spreads explain. And that
// of a probe's rate, from the spread of its timed steps or blocks.
#pragma once
#include <optional>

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

// The 95 % interval of a rate (units a second) whose time a unit has this
// half-width, by the time's interval carried through, times scale (a
// relative figure's): [low, high], high infinite where the time's interval
// reaches 0.
void rate_interval_of(double rate, double half_seconds, double scale, double* low, double* high);

// The timed pieces of a probe (the steps of the test file's creation, the
// blocks of a read) whose rate is the sum of their bytes over the sum of
// their seconds.
struct RatioSamples {
    long long count = 0;
    double bytes = 0.0, seconds = 0.0;
    double bytes_squared = 0.0, seconds_squared = 0.0, bytes_seconds = 0.0;
};
void ratio_add(RatioSamples* samples, double bytes, double seconds);
// The half-width of the 95 % interval of the pieces' seconds a byte (their
// seconds' sum over their bytes'), for rate_interval_of; none for fewer
// than two pieces.
std::optional<double> seconds_per_byte_half_width(const RatioSamples& samples);
