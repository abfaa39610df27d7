#include "platform/core/Math.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/gtc/constants.hpp>

namespace bl {

namespace {
// glm::angleAxis, without the sine and cosine for a turn of exactly +0, which gives
// exactly (1, +0, +0, +0): most turns here are about one axis (walk cycles, wheels,
// headings), so the other two are zero.
Quat turn(float radians, Vec3 axis) {
    // The bits, not ==: -0 must still take glm's path (the browser's library has no std::bit_cast).
    uint32_t bits;
    std::memcpy(&bits, &radians, sizeof bits);
    if (bits == 0) return Quat(1, 0, 0, 0);
    return glm::angleAxis(radians, axis);
}
} // namespace

Quat eulerDegrees(Vec3 d) {
    Vec3 r = glm::radians(d);
    Quat qx = turn(r.x, Vec3(1, 0, 0));
    Quat qy = turn(r.y, Vec3(0, 1, 0));
    Quat qz = turn(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 toEulerDegrees(Quat q) {
    // Decompose R = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    float sx = -m[2][1];
    sx = glm::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

} // namespace bl

namespace bl {

Vec3 slerpPoints(Vec3 a, Vec3 b, float t) {
    if (!(t > 0.0f)) return a;
    if (t >= 1.0f) return b;
    const float la = glm::length(a), lb = glm::length(b);
    const float len = la + (lb - la) * t;
    // A point at the origin has no direction: the glide is a straight line then.
    if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
    const Vec3 da = a / la, db = b / lb;
    const float c = glm::clamp(glm::dot(da, db), -1.0f, 1.0f);
    const float angle = std::acos(c);
    Vec3 dir;
    if (angle < 1e-4f) {
        dir = glm::normalize(da + (db - da) * t);
    } else if (glm::pi<float>() - angle < 1e-4f) {
        // Opposite directions: every great circle joins them; turn about one that
        // is square to the start.
        Vec3 axis = glm::cross(da, Vec3(0, 1, 0));
        if (glm::length(axis) < 1e-3f) axis = glm::cross(da, Vec3(1, 0, 0));
        dir = glm::angleAxis(angle * t, glm::normalize(axis)) * da;
    } else {
        const float s = std::sin(angle);
        dir = (std::sin((1.0f - t) * angle) / s) * da + (std::sin(t * angle) / s) * db;
    }
    return dir * len;
}

} // namespace bl
