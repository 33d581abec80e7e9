// Checked arrays, the one real-to-integer conversion, and the random source the program draws from.
#include "platform_fixture.h"

#include "platform/checked_array.h"
#include "platform/numeric.h"

#include <cmath>
#include <limits>

namespace platform_test {
namespace {

using PlatformRandom = PlatformTest;

// A bound of 3 gives four usable elements, indices 0 through 3 inclusive, so the loop writes 0,
// 10, 20 and 30 and index 3 reads back 30.
TEST(PlatformCheckedArray, IndexesFromZeroToItsUpperBoundAndFailsOutsideThem)
{
    plat::Array<int> charr(3, "charr");
    for (int i = 0; i <= 3; ++i)
        charr(i) = i * 10;
    EXPECT_EQ(charr(3), 30);
    for (int outside : {-1, 4, 1000}) {
        EXPECT_THROW(charr(outside), plat::OutOfBoundsException) << "index " << outside;
        // std::as_const picks the const overload of operator(), so both accessors are exercised;
        // for this one the test requires only some plat::Failure, not the narrower
        // OutOfBoundsException.
        EXPECT_THROW(std::as_const(charr)(outside), plat::Failure) << "index " << outside;
    }
}

TEST(PlatformToInt32, TruncatesTowardZeroSaturatesAndMapsNaNToZero)
{
    constexpr int32_t max = std::numeric_limits<int32_t>::max();
    constexpr int32_t min = std::numeric_limits<int32_t>::min();
    const double inf = std::numeric_limits<double>::infinity();
    // Each pair is an input and its expected result: fractions drop toward zero (2.9 to 2, -2.9 to
    // -2), anything at or past the int32 range clamps to its end (2147483647.5 to max,
    // -2147483648.9 to min, infinities likewise), and NaN gives 0.
    const std::pair<double, int32_t> cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.5, 0},
        {-0.5, 0},
        {-0.0, 0},
        {100.0, 100},
        {2147483646.9, 2147483646},
        {2147483647.0, max},
        {2147483647.5, max},
        {1e10, max},
        {inf, max},
        {-2147483648.0, min},
        {-2147483648.9, min},
        {-1e10, min},
        {-inf, min},
        {std::nan(""), 0},
    };
    for (auto [x, expected] : cases)
        EXPECT_EQ(plat::to_int32(x), expected) << "x = " << x;
}

TEST_F(PlatformRandom, AScriptedSourceGivesItsValuesInOrderAndThenKeepsGoing)
{
    // The scripted source hands out these three values first; past them the test only requires
    // values in [0, 1), and draws() counts every call, 3 + 1000 = 1003.
    plat::ScriptedRandom script{0.25, 0.0, 0.999};
    plat::set_random_source(&script);
    EXPECT_EQ(plat::rnd(), 0.25);
    EXPECT_EQ(plat::rnd(), 0.0);
    EXPECT_EQ(plat::rnd(), 0.999);
    for (int i = 0; i < 1000; ++i) {
        double r = plat::rnd();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
    EXPECT_EQ(script.draws(), 1003);
}

TEST_F(PlatformRandom, TheSystemSourceStaysWithinZeroToOne)
{
    double lowest = 1, highest = 0;
    // No scripted source is set in this test; with 100000 uniform draws the chance that none falls
    // below 0.01 is 0.99^100000, so the bounds checks below catch a generator confined to part of
    // the interval.
    for (int i = 0; i < 100000; ++i) {
        double r = plat::rnd();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    // Uniform over the whole interval, not a corner of it.
    EXPECT_LT(lowest, 0.01);
    EXPECT_GT(highest, 0.99);
}

} // namespace
} // namespace platform_test
