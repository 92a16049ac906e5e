// Histogram of access times.
#include "bench/histogram.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double SECONDS_PER_NANO = 1e-9;
}

// Needed before the first histogram_add, as the struct has no initializers: a count of 0 makes
// that call take its time as shift, minimum and maximum.
void histogram_clear(AccessHistogram* h)
{
    h->counts.fill(0);
    h->count = 0;
    h->min_nanos = h->max_nanos = h->shift_nanos = 0;
    h->sum = h->sum_squares = 0.0;
}

// Inverts histogram_bucket: bucket 193 is group 1, sub 1, so (64 + 1) << 2 = 260 ns.
int64_t histogram_bucket_lower(int bucket)
{
    if (bucket < HISTOGRAM_EXACT_NANOS) return bucket;
    int group = (bucket - HISTOGRAM_EXACT_NANOS) / HISTOGRAM_SUB_BUCKETS;
    int sub = (bucket - HISTOGRAM_EXACT_NANOS) % HISTOGRAM_SUB_BUCKETS;
    return static_cast<int64_t>(HISTOGRAM_SUB_BUCKETS + sub) << (group + 1);
}

int64_t histogram_bucket_upper(int bucket)
{
    if (bucket < HISTOGRAM_EXACT_NANOS) return bucket + 1;
    int group = (bucket - HISTOGRAM_EXACT_NANOS) / HISTOGRAM_SUB_BUCKETS;
    return histogram_bucket_lower(bucket) + (int64_t{1} << (group + 1));
}

// Adds the shift back: times of 100, 102 and 107 ns leave shift 100 and sum 9, so 103 ns.
double histogram_mean(const AccessHistogram& h)
{
    if (h.count == 0) return 0.0;
    return (static_cast<double>(h.shift_nanos) + h.sum / static_cast<double>(h.count)) * SECONDS_PER_NANO;
}

double histogram_stddev(const AccessHistogram& h)
{
    if (h.count < 2) return 0.0;
    double n = static_cast<double>(h.count);
    // The shift cancels out of a variance. Rounding can leave a result slightly below zero, which
    // the next line turns into 0.
    double variance = (h.sum_squares - h.sum * h.sum / n) / (n - 1.0);
    return variance > 0.0 ? std::sqrt(variance) * SECONDS_PER_NANO : 0.0;
}

double histogram_percentile(const AccessHistogram& h, double fraction)
{
    if (h.count == 0) return 0.0;
    auto rank = static_cast<int64_t>(std::ceil(fraction * static_cast<double>(h.count)));
    if (rank < 1) rank = 1;
    if (rank >= h.count) return static_cast<double>(h.max_nanos) * SECONDS_PER_NANO;
    int64_t seen = 0;
    int bucket = 0;
    for (; bucket < HISTOGRAM_BUCKETS - 1; ++bucket) {
        seen += h.counts[static_cast<std::size_t>(bucket)];
        if (seen >= rank) break;
    }
    double middle = (static_cast<double>(histogram_bucket_lower(bucket)) +
                     static_cast<double>(histogram_bucket_upper(bucket) - 1)) / 2.0;
    // With 1000 times all at 260 ns, bucket 193 has its middle at 261.5, which is pulled back to
    // 260.
    if (middle < static_cast<double>(h.min_nanos)) middle = static_cast<double>(h.min_nanos);
    if (middle > static_cast<double>(h.max_nanos)) middle = static_cast<double>(h.max_nanos);
    return middle * SECONDS_PER_NANO;
}

void histogram_percentile_interval(const AccessHistogram& h, double fraction, double* low, double* high)
{
    // The guard avoids dividing by zero. Fraction 0.5 of 100 accesses has a spread of 0.098, hence
    // ranks 41 and 60.
    double spread = h.count > 0 ? 1.96 * std::sqrt(fraction * (1.0 - fraction) / static_cast<double>(h.count)) : 0.0;
    *low = histogram_percentile(h, std::max(fraction - spread, 0.0));
    *high = histogram_percentile(h, std::min(fraction + spread, 1.0));
}
