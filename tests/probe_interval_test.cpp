// How exact the probes' figures are: the transfer rates' 95 % intervals from
// the spread of their own steps and reads, and the cache verdicts' brackets
// as intervals of the cache's size.
#include "tests/sim_fixture.h"

#include "bench/run.h"
#include "cache/deferred_write.h"
#include "cache/read_cache.h"
#include "common/interval.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/test_file.h"
#include "file_io/transfer_rate.h"
#include "file_io/volume.h"
#include "report/json_report.h"
#include "report/report.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>

namespace {
using nlohmann::json;
constexpr int64_t KB = 1024;
constexpr int64_t MB = 1024 * 1024;

// Whether [rate's interval] holds the true rate.
bool holds(double rate, const std::optional<double>& half, double true_rate)
{
    if (!half) return false;
    double low, high;
    rate_interval_of(rate, *half, 1.0, &low, &high);
    return low <= true_rate && true_rate <= high;
}

class ProbeIntervalTest : public DriveTest {};

// A drive whose every transfer from the medium takes its bytes at the rate
// plus an exponential time of mean jitter_seconds, drawn from the seed's
// generator: the true mean time of a run of transfers is known.
SimDriveModel jittered_disk(double megabytes_per_second, double jitter_seconds, uint64_t seed)
{
    SimDriveModel m;
    m.access_seconds = 0.0;
    m.bytes_per_second = megabytes_per_second * MB;
    m.transfer_jitter_seconds = jitter_seconds;
    m.jitter_seed = seed;
    return m;
}
}  // namespace

// The seconds a byte of pieces of known times: the ratio estimator's spread,
// with Student's t for few pieces.
TEST(RatioSamples, SecondsAByteFromThePiecesSpread)
{
    RatioSamples none;
    EXPECT_FALSE(seconds_per_byte_half_width(none));
    RatioSamples one;
    ratio_add(&one, 1000.0, 1.0);
    EXPECT_FALSE(seconds_per_byte_half_width(one));  // one piece tells nothing of its spread

    RatioSamples alike;
    for (int k = 0; k < 3; ++k) ratio_add(&alike, 1000.0, 1.0);
    ASSERT_TRUE(seconds_per_byte_half_width(alike));
    EXPECT_EQ(*seconds_per_byte_half_width(alike), 0.0);

    // Two pieces of 1000 bytes in 1 s and 3 s: T = 2 ms a byte, residuals
    // -1 and +1 s, standard error sqrt(2 / 2) / 1000 = 1 ms a byte; t of one
    // degree of freedom 12.706.
    RatioSamples two;
    ratio_add(&two, 1000.0, 1.0);
    ratio_add(&two, 1000.0, 3.0);
    EXPECT_NEAR(*seconds_per_byte_half_width(two), 12.706e-3, 1e-9);

    // Unequal pieces weigh by their bytes: 1000 bytes in 1 s and 3000 in
    // 5 s give T = 1.5 ms, residuals -0.5 and +0.5 s, mean piece 2000
    // bytes: sqrt(0.5 / 2) / 2000 = 0.25 ms a byte.
    RatioSamples unequal;
    ratio_add(&unequal, 1000.0, 1.0);
    ratio_add(&unequal, 3000.0, 5.0);
    EXPECT_NEAR(*seconds_per_byte_half_width(unequal), 12.706 * 0.25e-3, 1e-9);

    // The rate's interval is the time's turned over; where the time's reaches
    // 0 the rate has no upper bound.
    double low, high;
    rate_interval_of(500.0, 0.5e-3, 1.0, &low, &high);
    EXPECT_DOUBLE_EQ(low, 400.0);
    EXPECT_DOUBLE_EQ(high, 2000.0 / 3.0);
    rate_interval_of(500.0, 2e-3, 1.0, &low, &high);
    EXPECT_TRUE(std::isinf(high));
}

// Over 100 seeded runs on a drive of known rate and spread, the read probe's
// 95 % interval holds the true rate in about 95: at least 89 and not all 100
// (each bound is a chance of under 1 % for an interval that truly holds 95 %).
TEST_F(ProbeIntervalTest, TheReadRatesIntervalHoldsTheTrueRate)
{
    int held = 0;
    for (uint64_t seed = 1; seed <= 100; ++seed) {
        prepare_drive(jittered_disk(8.0, 0.001, seed), 1);
        create_test_file();
        int64_t reads_before = sim_drive_reads();
        std::optional<double> half;
        double rate = read_transfer_rate(fp0, nullptr, &half) * MB;
        int64_t reads = sim_drive_reads() - reads_before;
        // The 1 MB file's 16 records of 64 KB, each at 8 MiB/s, and one
        // jitter a transfer.
        double bytes = 16.0 * 65536.0;
        double true_rate = bytes / (bytes / (8.0 * MB) + static_cast<double>(reads) * 0.001);
        held += holds(rate, half, true_rate) ? 1 : 0;
        end_case();
    }
    EXPECT_GE(held, 89);
    EXPECT_LE(held, 99);
}

// The same of the write rate from the creation's steps (16 KB to 1 MB, each
// weighed by its bytes) on a drive with no deferred-write cache, where the
// rate is the average of every step.
TEST_F(ProbeIntervalTest, TheWriteRatesIntervalHoldsTheTrueRate)
{
    int held = 0;
    for (uint64_t seed = 1; seed <= 100; ++seed) {
        prepare_drive(jittered_disk(2.0, 0.002, seed), 4);
        int64_t writes_before = sim_drive_writes();
        fp0 = create_file(record_write_step);
        ASSERT_NE(fp0, nullptr);
        int64_t writes = sim_drive_writes() - writes_before;
        set_active_window(&result);
        double rate = 0.0;
        EXPECT_EQ(check_deferred_write_cache(-1, 0, 0.0, &rate), 0) << seed;
        double bytes = 4.0 * MB;
        double true_rate = bytes / (bytes / (2.0 * MB) + static_cast<double>(writes) * 0.002);
        held += holds(rate * MB, deferred_write_rate_half_width(), true_rate) ? 1 : 0;
        end_case();
    }
    EXPECT_GE(held, 89);
    EXPECT_LE(held, 99);
}

// A rate of one piece has no interval, in the probe and in the report; of
// two it has. Here the rate is that after the cache's collapse at 64 KB:
// the steps after it are its pieces.
TEST_F(ProbeIntervalTest, OnePieceGivesNoInterval)
{
    prepare_drive(SimDriveModel{}, 1);
    set_active_window(&result);
    for (int after : {1, 2}) {
        check_deferred_write_cache(0, 16 * KB, 0.0001, nullptr);
        check_deferred_write_cache(1, 32 * KB, 0.0001, nullptr);
        check_deferred_write_cache(2, 64 * KB, 0.1, nullptr);  // collapses
        for (int k = 0; k < after; ++k)
            check_deferred_write_cache(static_cast<int16_t>(3 + k), (128 + 64 * k) * KB, 0.2 + 0.01 * k, nullptr);
        double rate = 0.0;
        EXPECT_EQ(check_deferred_write_cache(-1, 0, 0.0, &rate), 64 * KB);
        EXPECT_GT(rate, 0.0);
        EXPECT_EQ(deferred_write_rate_half_width().has_value(), after == 2) << after;
        Run_Report.write_rate_bytes_per_second = rate * MB;
        Run_Report.write_rate_half_seconds_per_byte = deferred_write_rate_half_width();
        json r = json::parse(json_report_text(Run_Report));
        EXPECT_EQ(r["interval_write_rate_bytes_per_second"].is_null(), after == 1) << after;
        EXPECT_TRUE(r["interval_read_rate_bytes_per_second"].is_null());  // not measured
    }
}

// Each verdict's interval is its bracket, and it holds the drive's true
// cache size: both bounds for "between" and "about", the lower one alone for
// "larger", none for "none".
TEST_F(ProbeIntervalTest, EachVerdictsIntervalIsItsBracket)
{
    struct Case {
        const char* what;
        bool read_probe;
        int64_t cache_bytes;
        int16_t megabytes;
        const char* verdict;
    };
    const Case cases[] = {
        {"read cache of 256 KB", true, 256 * KB, 4, "between"},
        {"read cache larger than the file", true, 64 * MB, 2, "larger"},
        {"no read cache", true, 0, 2, "none"},
        {"deferred-write cache of 512 KB", false, 512 * KB, 2, "between"},
        {"no deferred-write cache", false, 0, 2, "none"},
    };
    for (const Case& c : cases) {
        SimDriveModel m;
        m.access_seconds = 0.0;
        // A drive faster than the file's size in a second is taken to cache it all.
        m.bytes_per_second = c.cache_bytes > c.megabytes * MB ? 100.0 * MB : 1.0 * MB;
        (c.read_probe ? m.read_cache_bytes : m.write_cache_bytes) = c.cache_bytes;
        prepare_drive(m, c.megabytes);
        fp0 = create_file(record_write_step);
        ASSERT_NE(fp0, nullptr) << c.what;
        set_active_window(&result);
        check_deferred_write_cache(-1, 0, 0.0, nullptr);
        if (c.read_probe) {
            close_file(fp0);
            fp0 = reopen_file();
            check_read_cache();
        }
        json r = json::parse(json_report_text(Run_Report));
        const json& verdict = r[c.read_probe ? "read_cache" : "deferred_write_cache"];
        ASSERT_TRUE(verdict.is_object()) << c.what;
        EXPECT_EQ(verdict["verdict"], c.verdict) << c.what;
        const json& interval = verdict["interval_bytes"];
        if (std::string(c.verdict) == "none") {
            EXPECT_TRUE(interval.is_null()) << c.what;
        } else {
            ASSERT_TRUE(interval.is_array()) << c.what;
            EXPECT_EQ(interval[0], verdict["lower_bytes"]) << c.what;
            EXPECT_EQ(interval[1], verdict["upper_bytes"]) << c.what;  // null for "larger"
            EXPECT_LE(interval[0].get<int64_t>(), c.cache_bytes) << c.what;
            if (!interval[1].is_null()) {
                EXPECT_GE(interval[1].get<int64_t>(), c.cache_bytes) << c.what;
            }
        }
        end_case();
        reset_report_state();
    }
}
