// Intervals of mean access times.
#include "bench/interval.h"

#include <cmath>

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
