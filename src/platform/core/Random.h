#pragma once
// Every random draw of the game comes from here, seeded once at start-up
// (--seed), so a headless run is repeatable.
#include <cstdint>
#include <random>

namespace bl::Random {
void seed(uint64_t seed);
uint64_t currentSeed();
// Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
int range(int minInclusive, int maxExclusive);
// Float in [min, max].
float range(float min, float max);
// Float in [0, 1].
float value();
std::mt19937_64& engine();
} // namespace bl::Random
