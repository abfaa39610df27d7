/*
 * Converts JSON values into typed fields through a static read(j, v, ctx) per type, picked at
 * compile time from the field's type. Plain values are written to the field at once, and a bad one
 * throws through detail::bad. Enumerations and arrays hand the work on to the codec of the type
 * inside them. A non-null reference only has its JSON kind checked here: a step queued with
 * ctx.later() writes it when LoadContext::resolve() runs, so the field and the context must stay
 * at their addresses until then.
 */
#pragma once
// How a field's value is read from scene data. Each kind of field has a codec;
// modules add codecs for their own asset kinds by specialising FieldCodec.
// Every read checks the JSON kind and the range before converting: a bad value is
// a LoadError naming what was expected, never a silently wrong number.
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/LoadContext.h"
#include "platform/scene/SceneObject.h"

namespace bl {

// Declared but not defined, so a field type without a codec fails to compile. The second parameter
// gives the partial specialisations below a place for enable_if.
template <typename V, typename = void> struct FieldCodec;

namespace detail {
// Quotes the offending value in the message. One longer than 60 characters is cut to 57 plus the
// dots, 60 in all.
[[noreturn]] inline void bad(const nlohmann::json& j, const char* expected) {
    std::string got = j.dump();
    if (got.size() > 60) got = got.substr(0, 57) + "...";
    throw LoadError(std::string("expected ") + expected + ", got " + got);
}
inline float readFloat(const nlohmann::json& j) {
    if (!j.is_number()) bad(j, "a number");
    double d = j.get<double>();
    // Checked while still a double, since converting a value outside float's range is undefined:
    // 1e39 is refused, while 0.1 is rounded to a float.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) bad(j, "a finite float");
    return float(d);
}
template <size_t N> std::array<float, N> readFloats(const nlohmann::json& j, const char* what) {
    if (!j.is_array() || j.size() != N) bad(j, what);
    std::array<float, N> a{};
    // An error in an element quotes only that element: [1, "a", 3] reports "a", while a wrong
    // length quotes the whole array.
    for (size_t i = 0; i < N; ++i) a[i] = readFloat(j[i]);
    return a;
}
} // namespace detail

template <> struct FieldCodec<bool> {
    static void read(const nlohmann::json& j, bool& v, LoadContext&) {
        // 0 and 1 also count, but only as integers: 1.0 is a JSON float and is refused, as is 2.
        if (j.is_boolean()) v = j.get<bool>();
        else if (j.is_number_integer() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1)) v = j.get<int64_t>() == 1;
        else detail::bad(j, "true or false");
    }
};

template <typename I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static void read(const nlohmann::json& j, I& v, LoadContext&) {
        // The parser stores a non-negative literal as unsigned, and is_number_integer() is true
        // for both kinds, so this case goes first; read as int64_t, a value above its maximum
        // would wrap. For uint8_t, 255 passes and 300 throws.
        if (j.is_number_unsigned()) {
            uint64_t u = j.get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<I>::max())) detail::bad(j, "an integer in range");
            v = I(u);
        } else if (j.is_number_integer()) {
            int64_t s = j.get<int64_t>();
            // Negative literals arrive here. The sign is tested before the cast, because -1 as
            // uint64_t is the largest value there is, which a uint64_t field would accept.
            if constexpr (std::is_unsigned_v<I>) {
                if (s < 0) detail::bad(j, "a non-negative integer");
                if (uint64_t(s) > uint64_t(std::numeric_limits<I>::max())) detail::bad(j, "an integer in range");
            } else if (s < int64_t(std::numeric_limits<I>::min()) || s > int64_t(std::numeric_limits<I>::max())) {
                detail::bad(j, "an integer in range");
            }
            v = I(s);
        } else {
            detail::bad(j, "an integer");
        }
    }
};

template <typename E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    // Takes a number that fits the underlying type whether or not an enumerator has it, so code
    // that switches on the field can't assume a known value.
    static void read(const nlohmann::json& j, E& v, LoadContext& ctx) {
        std::underlying_type_t<E> u{};
        FieldCodec<std::underlying_type_t<E>>::read(j, u, ctx);
        v = E(u);
    }
};

template <> struct FieldCodec<float> {
    static void read(const nlohmann::json& j, float& v, LoadContext&) { v = detail::readFloat(j); }
};

template <> struct FieldCodec<double> {
    static void read(const nlohmann::json& j, double& v, LoadContext&) {
        if (!j.is_number() || !std::isfinite(j.get<double>())) detail::bad(j, "a number");
        v = j.get<double>();
    }
};

template <> struct FieldCodec<std::string> {
    static void read(const nlohmann::json& j, std::string& v, LoadContext&) {
        if (!j.is_string()) detail::bad(j, "a string");
        v = j.get<std::string>();
    }
};

template <> struct FieldCodec<Vec2> {
    static void read(const nlohmann::json& j, Vec2& v, LoadContext&) {
        auto a = detail::readFloats<2>(j, "[x, y]");
        v = {a[0], a[1]};
    }
};

template <> struct FieldCodec<Vec3> {
    static void read(const nlohmann::json& j, Vec3& v, LoadContext&) {
        auto a = detail::readFloats<3>(j, "[x, y, z]");
        v = {a[0], a[1], a[2]};
    }
};

// Rotations are written as Euler angles in degrees [x, y, z] or as a quaternion
// [x, y, z, w].
template <> struct FieldCodec<Quat> {
    static void read(const nlohmann::json& j, Quat& v, LoadContext&) {
        if (j.is_array() && j.size() == 4) {
            auto a = detail::readFloats<4>(j, "[x, y, z, w]");
            // The file puts w last, the constructor takes it first.
            Quat q(a[3], a[0], a[1], a[2]);
            // Normalising divides by the length, so one near zero is refused first. [0, 0, 0, 2]
            // becomes [0, 0, 0, 1].
            if (glm::length(q) < 1e-6f) detail::bad(j, "a non-zero quaternion");
            v = glm::normalize(q);
        } else {
            // Anything but a four-element array lands here, so the message names both forms.
            auto a = detail::readFloats<3>(j, "Euler angles [x, y, z] or a quaternion [x, y, z, w]");
            v = eulerDegrees({a[0], a[1], a[2]});
        }
    }
};

// Colours: [r, g, b] or [r, g, b, a] from 0 to 1, or "#RRGGBB" / "#RRGGBBAA".
template <> struct FieldCodec<Color> {
    static void read(const nlohmann::json& j, Color& v, LoadContext&) {
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#') detail::bad(j, "#RRGGBB or #RRGGBBAA");
            // Two digits starting at `at` make one channel: "80" gives 8, then 8 * 16 + 0 = 128,
            // and 128 / 255 is about 0.502. The length check above keeps both digits inside the
            // string.
            auto hex = [&](size_t at) {
                unsigned x = 0;
                for (size_t i = at; i < at + 2; ++i) {
                    char c = s[i];
                    x <<= 4;
                    if (c >= '0' && c <= '9') x |= unsigned(c - '0');
                    else if (c >= 'a' && c <= 'f') x |= unsigned(c - 'a' + 10);
                    else if (c >= 'A' && c <= 'F') x |= unsigned(c - 'A' + 10);
                    else detail::bad(j, "hex digits");
                }
                return float(x) / 255.0f;
            };
            v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
            return;
        }
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) detail::bad(j, "[r, g, b] or [r, g, b, a]");
        // Alpha starts at 1, so a three-element array gives an opaque colour.
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            c[i] = detail::readFloat(j[i]);
            if (c[i] < 0 || c[i] > 1) detail::bad(j, "colour channels from 0 to 1");
        }
        v = {c[0], c[1], c[2], c[3]};
    }
};

// References to objects of the same file, resolved once the whole file is built.
// null leaves the reference empty.
template <> struct FieldCodec<Ref<SceneObject>> {
    static void read(const nlohmann::json& j, Ref<SceneObject>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) detail::bad(j, "a path or #id of an object, or null");
        std::string path = j.get<std::string>();
        Ref<SceneObject>* target = &v;
        LoadContext* c = &ctx;
        // The object may come later in the file, so the lookup waits. The step writes through
        // `target` into the field itself, which keeps its old value until then. ctx.where is
        // copied because it will name another field by the time the step runs.
        ctx.later(ctx.where, [target, path, c] {
            SceneObject* o = c->lookup(path);
            if (!o) throw LoadError("no object '" + path + "' in this file");
            *target = Ref<SceneObject>(o);
        });
    }
};

template <typename T> struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void read(const nlohmann::json& j, Ref<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) detail::bad(j, "a path or #id of an object, or null");
        std::string path = j.get<std::string>();
        Ref<T>* target = &v;
        LoadContext* c = &ctx;
        ctx.later(ctx.where, [target, path, c] {
            SceneObject* o = c->lookup(path);
            if (!o) throw LoadError("no object '" + path + "' in this file");
            // The path names an object, and the component is found on it by type, so a missing
            // object and a missing component get separate messages.
            T* comp = o->getComponent<T>();
            if (!comp) throw LoadError("object '" + path + "' has no " + typeInfoFor<T>().name);
            *target = Ref<T>(comp);
        });
    }
};

template <typename V> struct FieldCodec<std::vector<V>> {
    static void read(const nlohmann::json& j, std::vector<V>& v, LoadContext& ctx) {
        if (!j.is_array()) detail::bad(j, "an array");
        v.clear();
        v.resize(j.size()); // sized first: deferred references point into it
        std::string base = ctx.where;
        for (size_t i = 0; i < j.size(); ++i) {
            // Errors then name the element, as in "[2]", or "[2][0]" for nested arrays. If a read
            // throws, the restore after the loop is skipped and `where` still names the failing
            // element.
            ctx.where = base + "[" + std::to_string(i) + "]";
            FieldCodec<V>::read(j[i], v[i], ctx);
        }
        ctx.where = base;
    }
};

} // namespace bl
