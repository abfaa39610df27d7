#include "platform/core/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bl {

namespace {
constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
} // namespace

int32_t clampToInt32(int64_t v) { return int32_t(std::clamp(v, kMin, kMax)); }

int32_t saturatingAdd(int32_t a, int64_t b) {
    // Past the 32-bit range b only needs to keep its side of it for the sum to saturate.
    return clampToInt32(int64_t(a) + std::clamp(b, 2 * kMin, 2 * kMax));
}

int32_t truncateToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= double(kMax)) return int32_t(kMax);
    if (v <= double(kMin)) return int32_t(kMin);
    return int32_t(std::trunc(v));
}

} // namespace bl
