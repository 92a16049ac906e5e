// Intervals of mean access times and of the probes' rates.
#include "common/interval.h"

#include <algorithm>
#include <cmath>
#include <limits>

double standard_error(double stddev_seconds, long long count)
{
    return count >= 2 ? stddev_seconds / std::sqrt(static_cast<double>(count)) : 0.0;
}

namespace {
// The 95th percentile of the chi-square distribution of 1 to 7 degrees of
// freedom: runs whose means lie no further apart than that are taken to agree.
constexpr double CHI_SQUARE_95[] = {3.841, 5.991, 7.815, 9.488, 11.070, 12.592, 14.067};

double chi_square_95(int degrees)
{
    constexpr int known = static_cast<int>(sizeof CHI_SQUARE_95 / sizeof CHI_SQUARE_95[0]);
    return CHI_SQUARE_95[(degrees < known ? degrees : known) - 1];
}

bool weighed(const RunMean& run)
{
    return run.standard_error_seconds > 0.0 && run.count >= INTERVAL_LEAST_RUN_ACCESSES;
}
}  // namespace

double interval_half_width(const RunMean* runs, int count)
{
    if (count <= 0) return 0.0;
    const RunMean& last = runs[count - 1];
    double weights = 0.0, weights_squared = 0.0, weighted = 0.0;
    int used = 0;
    for (int k = 0; k < count; ++k) {
        if (!weighed(runs[k])) continue;
        double w = 1.0 / (runs[k].standard_error_seconds * runs[k].standard_error_seconds);
        weights += w;
        weights_squared += w * w;
        weighted += w * runs[k].mean_seconds;
        ++used;
    }
    double between = 0.0;  // the variance of the runs' true means about each other
    if (used >= 2) {
        double pooled = weighted / weights, q = 0.0;
        for (int k = 0; k < count; ++k) {
            if (!weighed(runs[k])) continue;
            double d = (runs[k].mean_seconds - pooled) / runs[k].standard_error_seconds;
            q += d * d;
        }
        double excess = q - (used - 1);
        if (q > chi_square_95(used - 1)) between = excess / (weights - weights_squared / weights);
    }
    return INTERVAL_Z * std::sqrt(last.standard_error_seconds * last.standard_error_seconds + between);
}

void rate_interval_of(double rate, double half_seconds, double scale, double* low, double* high)
{
    double seconds = 1.0 / rate;
    *low = scale / (seconds + half_seconds);
    *high = seconds > half_seconds ? scale / (seconds - half_seconds) : std::numeric_limits<double>::infinity();
}

void ratio_add(RatioSamples* s, double bytes, double seconds)
{
    ++s->count;
    s->bytes += bytes;
    s->seconds += seconds;
    s->bytes_squared += bytes * bytes;
    s->seconds_squared += seconds * seconds;
    s->bytes_seconds += bytes * seconds;
}

namespace {
// The two-sided 95 % point of Student's t of 1 to 30 degrees of freedom: a
// probe of few steps knows its spread only roughly.
constexpr double STUDENT_T_95[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
                                   2.201,  2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
                                   2.080,  2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};

double student_t_95(long long degrees)
{
    constexpr long long known = static_cast<long long>(sizeof STUDENT_T_95 / sizeof STUDENT_T_95[0]);
    if (degrees <= known) return STUDENT_T_95[degrees - 1];
    // Beyond the table, the first term of its expansion about the normal's.
    double z = INTERVAL_Z;
    return z + (z * z * z + z) / (4.0 * static_cast<double>(degrees));
}
}  // namespace

// The rate is a ratio of sums, so its error is that of the seconds a byte,
// T = sum t / sum b: the bytes of each piece are fixed by the probe and only
// the times vary, so T is linear in them and its standard error comes from
// the spread of the pieces' residuals t - T b about it (the ratio
// estimator's, which holds where a long step varies more than a short one).
// A mean of the pieces' own rates would weigh a 16 KB step as much as a
// megabyte and is not the figure reported; the interval of T, turned over,
// never reaches a negative rate.
std::optional<double> seconds_per_byte_half_width(const RatioSamples& s)
{
    if (s.count < 2 || !(s.bytes > 0.0)) return std::nullopt;
    double n = static_cast<double>(s.count), t = s.seconds / s.bytes;
    double residuals = s.seconds_squared - 2.0 * t * s.bytes_seconds + t * t * s.bytes_squared;
    double mean_bytes = s.bytes / n;
    double error = std::sqrt(std::max(residuals, 0.0) / (n * (n - 1.0))) / mean_bytes;
    return student_t_95(s.count - 1) * error;
}
