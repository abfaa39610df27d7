#pragma once
// Fast reads of the plainest field values straight from a scene document: numbers,
// true/false, strings and [x, y, z]-like arrays of numbers. A read takes the value
// only when the field's FieldCodec would take it and give exactly the same result;
// for anything else it returns false and the FieldCodec reads the value as JSON
// (and reports what is wrong with it), so the two never disagree. Only kinds whose
// FieldCodec is the one in FieldCodec.h have a fast read (enumerations, for one,
// may read names in a FieldCodec of their own).
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/core/Math.h"
#include "platform/scene/SceneNode.h"

namespace bl {

template <typename V, typename = void> struct NodeCodec {
    static constexpr bool available = false;
};

namespace detail {
// FieldCodec's readFloat, where it succeeds.
inline bool nodeFloat(SceneNode n, float& out) {
    if (!n.isNumber()) return false;
    double d = n.number();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return false;
    out = float(d);
    return true;
}
template <size_t N> bool nodeFloats(SceneNode n, std::array<float, N>& a) {
    if (!n.isArray() || n.size() != N) return false;
    for (size_t i = 0; i < N; ++i)
        if (!nodeFloat(n.item(i), a[i])) return false;
    return true;
}
} // namespace detail

template <> struct NodeCodec<bool> {
    static constexpr bool available = true;
    static bool read(SceneNode n, bool& v) {
        if (!n.isBool()) return false;
        v = n.boolean();
        return true;
    }
};

template <typename I> struct NodeCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr bool available = true;
    static bool read(SceneNode n, I& v) {
        if (n.isUnsigned()) {
            uint64_t u = n.asUnsigned();
            if (u > uint64_t(std::numeric_limits<I>::max())) return false;
            v = I(u);
            return true;
        }
        if (!n.isSigned()) return false;
        int64_t s = n.asSigned();
        if constexpr (std::is_unsigned_v<I>) {
            if (s < 0 || uint64_t(s) > uint64_t(std::numeric_limits<I>::max())) return false;
        } else if (s < int64_t(std::numeric_limits<I>::min()) || s > int64_t(std::numeric_limits<I>::max())) {
            return false;
        }
        v = I(s);
        return true;
    }
};

template <> struct NodeCodec<float> {
    static constexpr bool available = true;
    static bool read(SceneNode n, float& v) { return detail::nodeFloat(n, v); }
};

template <> struct NodeCodec<double> {
    static constexpr bool available = true;
    static bool read(SceneNode n, double& v) {
        if (!n.isNumber() || !std::isfinite(n.number())) return false;
        v = n.number();
        return true;
    }
};

template <> struct NodeCodec<std::string> {
    static constexpr bool available = true;
    static bool read(SceneNode n, std::string& v) {
        if (!n.isString()) return false;
        v.assign(n.string());
        return true;
    }
};

template <> struct NodeCodec<Vec2> {
    static constexpr bool available = true;
    static bool read(SceneNode n, Vec2& v) {
        std::array<float, 2> a{};
        if (!detail::nodeFloats<2>(n, a)) return false;
        v = {a[0], a[1]};
        return true;
    }
};

template <> struct NodeCodec<Vec3> {
    static constexpr bool available = true;
    static bool read(SceneNode n, Vec3& v) {
        std::array<float, 3> a{};
        if (!detail::nodeFloats<3>(n, a)) return false;
        v = {a[0], a[1], a[2]};
        return true;
    }
};

template <> struct NodeCodec<Quat> {
    static constexpr bool available = true;
    static bool read(SceneNode n, Quat& v) {
        if (n.isArray() && n.size() == 4) {
            std::array<float, 4> a{};
            if (!detail::nodeFloats<4>(n, a)) return false;
            Quat q(a[3], a[0], a[1], a[2]);
            if (glm::length(q) < 1e-6f) return false;
            v = glm::normalize(q);
            return true;
        }
        std::array<float, 3> a{};
        if (!detail::nodeFloats<3>(n, a)) return false;
        v = eulerDegrees({a[0], a[1], a[2]});
        return true;
    }
};

// The array forms; "#RRGGBB" is left to the FieldCodec.
template <> struct NodeCodec<Color> {
    static constexpr bool available = true;
    static bool read(SceneNode n, Color& v) {
        if (!n.isArray() || (n.size() != 3 && n.size() != 4)) return false;
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < n.size(); ++i)
            if (!detail::nodeFloat(n.item(i), c[i]) || c[i] < 0 || c[i] > 1) return false;
        v = {c[0], c[1], c[2], c[3]};
        return true;
    }
};

} // namespace bl
