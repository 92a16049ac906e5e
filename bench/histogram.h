// A histogram of access times with bounded relative error: log-linear
// buckets in nanoseconds (1 ns wide below 128 ns, then 64 per power of two
// up to 2^37 ns, about 137 s), so a bucket's middle is within 0.8 % of every
// time in it. Fixed size (8 KB), no allocation: it is filled inside the
// timed loops.
#pragma once
#include <array>
#include <cstdint>

constexpr int HISTOGRAM_EXACT_NANOS = 128;  // below this every nanosecond has its bucket
constexpr int HISTOGRAM_SUB_BUCKETS = 64;   // buckets per power of two above it
constexpr int HISTOGRAM_TOP_POWER = 37;     // times from 2^37 ns on share the last bucket
constexpr int HISTOGRAM_BUCKETS = HISTOGRAM_EXACT_NANOS + (HISTOGRAM_TOP_POWER - 7) * HISTOGRAM_SUB_BUCKETS;

struct AccessHistogram {
    std::array<uint32_t, HISTOGRAM_BUCKETS> counts;
    int64_t count;
    int64_t min_nanos, max_nanos;
    // Sums of the times less the first one, so that the variance of times
    // close to each other keeps its precision.
    int64_t shift_nanos;
    double sum, sum_squares;
};

void histogram_clear(AccessHistogram* h);

// The bucket of a time (negative times count as 0).
inline int histogram_bucket(int64_t nanos)
{
    if (nanos < HISTOGRAM_EXACT_NANOS) return nanos < 0 ? 0 : static_cast<int>(nanos);
    constexpr int64_t top = (int64_t{1} << HISTOGRAM_TOP_POWER) - 1;
    if (nanos > top) nanos = top;
    int power = 63 - __builtin_clzll(static_cast<unsigned long long>(nanos));  // 7 or more
    int shift = power - 6;
    return HISTOGRAM_EXACT_NANOS + (power - 7) * HISTOGRAM_SUB_BUCKETS + static_cast<int>(nanos >> shift) -
           HISTOGRAM_SUB_BUCKETS;
}

inline void histogram_add(AccessHistogram* h, int64_t nanos)
{
    if (nanos < 0) nanos = 0;
    ++h->counts[static_cast<std::size_t>(histogram_bucket(nanos))];
    if (h->count == 0) {
        h->shift_nanos = nanos;
        h->min_nanos = h->max_nanos = nanos;
    }
    ++h->count;
    if (nanos < h->min_nanos) h->min_nanos = nanos;
    if (nanos > h->max_nanos) h->max_nanos = nanos;
    double d = static_cast<double>(nanos - h->shift_nanos);
    h->sum += d;
    h->sum_squares += d * d;
}

// The first time of a bucket and the first time past it.
int64_t histogram_bucket_lower(int bucket);
int64_t histogram_bucket_upper(int bucket);

// Figures of a filled histogram, in seconds.
double histogram_mean(const AccessHistogram& h);
double histogram_stddev(const AccessHistogram& h);
// The time below which the fraction (0 to 1) of the accesses lies, by
// nearest rank: the middle of the bucket that holds that rank, kept within
// the smallest and largest time. 0 for an empty histogram.
double histogram_percentile(const AccessHistogram& h, double fraction);
// The 95 % interval of that percentile: the percentiles at the ranks the
// binomial spread of the count below it reaches (fraction plus and minus
// 1.96 times the root of fraction (1 - fraction) / count), within 0 and 1.
void histogram_percentile_interval(const AccessHistogram& h, double fraction, double* low, double* high);
