#pragma once
// FNV-1a over 8-byte words, then the tail bytes: quick, and enough to tell one
// file, recipe or picture from another. Not for anything an attacker chooses.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bl {

inline constexpr uint64_t kFnvOffset = 1469598103934665603ull;

inline uint64_t fnv1a(const void* data, size_t n, uint64_t h = kFnvOffset) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 1099511628211ull;
    }
    for (; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

} // namespace bl
