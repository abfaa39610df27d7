#include "platform/core/Random.h"

namespace bl::Random {
namespace {
uint64_t g_seed = 1;
std::mt19937_64 g_engine{1};
} // namespace

void seed(uint64_t s) {
    g_seed = s;
    g_engine.seed(s);
}
uint64_t currentSeed() { return g_seed; }
std::mt19937_64& engine() { return g_engine; }

int range(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hi - 1);
    return d(g_engine);
}

float range(float lo, float hi) {
    if (hi <= lo) return lo;
    // 24 random bits give every float step in [0,1] without the bias of generate_canonical.
    float t = float(g_engine() >> 40) / float((1u << 24) - 1);
    return lo + (hi - lo) * t;
}

float value() { return range(0.0f, 1.0f); }
} // namespace bl::Random
