#pragma once
// Order statistics of per-frame timings, for the counters of the frame benchmarks.
#include <algorithm>
#include <cmath>
#include <vector>

namespace bl::bench {

// The q-quantile (0..1) of the samples by the nearest-rank rule; 0 without samples.
inline double quantile(std::vector<double> samples, double q) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    size_t rank = size_t(std::ceil(q * double(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

} // namespace bl::bench
