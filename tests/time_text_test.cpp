// Scaled times: the unit changes where a figure would round to 1000 of the
// smaller one, and three significant digits stay on either side of each
// change of decimals.
#include "common/time_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(ScaledTime, ThreeSignificantDigitsInTheUnitThatFits)
{
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {0.4e-9, "0.40 ns"},
        {9.994e-9, "9.99 ns"},
        {9.996e-9, "10.0 ns"},
        {99.94e-9, "99.9 ns"},
        {99.96e-9, "100 ns"},
        {812e-9, "812 ns"},
        {999.4e-9, "999 ns"},
        {999.6e-9, "1.00 us"},
        {1.234e-6, "1.23 us"},
        {999.4e-6, "999 us"},
        {999.6e-6, "1.00 ms"},
        {45.64e-3, "45.6 ms"},
        {999.4e-3, "999 ms"},
        {999.6e-3, "1.00 s"},
        {2.5, "2.50 s"},
        {1234.0, "1234 s"},
        {-1.234e-6, "-1.23 us"},
    };
    for (const Case& c : cases) EXPECT_EQ(scaled_time(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(scaled_time(std::nan("")), "-");
}

TEST(ScaledTime, ARangeInTheUnitOfItsFigure)
{
    EXPECT_EQ(time_in_unit_of(1.2e-6, 1.23e-6), "1.20");
    EXPECT_EQ(time_in_unit_of(950e-9, 1.23e-6), "0.95");
    EXPECT_EQ(time_in_unit_of(12.3e-6, 1.23e-6), "12.3");
    EXPECT_EQ(time_in_unit_of(36.6e-6, 0.0), "36.6");
    EXPECT_EQ(time_in_unit_of(0.0, 1.23e-6), "0");
}
