#pragma once
// Whole numbers the game keeps (the wallet, earnings, seconds on the clock) saturate
// at the ends of the 32-bit range instead of wrapping round.
#include <cstdint>

namespace bl {

// v held to the 32-bit range.
int32_t clampToInt32(int64_t v);
// a + b held to the 32-bit range: the wallet and earnings never wrap round.
int32_t saturatingAdd(int32_t a, int64_t b);
// The whole part of v (toward zero) held to the 32-bit range; infinities go to the
// nearer end of the range like any other out-of-range value; NaN is 0.
int32_t truncateToInt(double v);

} // namespace bl
