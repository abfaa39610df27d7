// The shared conversions: saturating sums and truncation at the edges of the
// 32-bit range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Numbers.h"

namespace bl {
namespace {

// Feeds tables of edge inputs and their expected results to saturatingAdd, clampToInt32 and
// truncateToInt, tracing each row so a failure shows its inputs.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(Numbers, SumsSaturateInsteadOfWrapping) {
    struct Case {
        int32_t a;
        int64_t b;
        int32_t sum;
    };
    // The last row needs the full 64-bit b: kMin + 4294967294 is 2147483646, while clamping b to
    // kMax before adding would give -1.
    for (Case c : {Case{100, 250, 350}, Case{kMax, 1, kMax}, Case{kMax - 5, 5, kMax}, Case{kMin, -1, kMin},
                   Case{-5, kMax, kMax - 5}, Case{0, std::numeric_limits<int64_t>::max(), kMax},
                   Case{kMax, std::numeric_limits<int64_t>::min(), kMin}, Case{kMin, int64_t(kMax) * 2, kMax - 1}}) {
        SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
        EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum);
    }
    // Widened before the addition, since kMax + 1 in 32 bits is signed overflow, which is
    // undefined.
    EXPECT_EQ(clampToInt32(int64_t(kMax) + 1), kMax);
    EXPECT_EQ(clampToInt32(int64_t(kMin) - 1), kMin);
}

TEST(Numbers, TruncationTowardZeroWithinTheRange) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        double in;
        int32_t out;
    };
    // -0.9 tells truncation from floor, which would give -1. NaN must come out as 0.
    for (Case c : {Case{42.7, 42}, Case{-0.9, 0}, Case{-1.2, -1}, Case{3e10, kMax}, Case{-3e10, kMin},
                   Case{inf, kMax}, Case{-inf, kMin}, Case{std::nan(""), 0}, Case{2147483647.0, kMax},
                   Case{-2147483648.0, kMin}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(truncateToInt(c.in), c.out);
    }
}

} // namespace
} // namespace bl
