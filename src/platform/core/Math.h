#pragma once
// Vectors, rotations and colours of the game: glm, 32-bit floats.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bl {
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    glm::vec4 vec() const { return {r, g, b, a}; }
    static Color fromVec(glm::vec4 v) { return {v.x, v.y, v.z, v.w}; }
};

// Rotation from Euler angles in degrees, applied Z, then X, then Y (as a scene
// editor shows them: yaw about the vertical axis is the outermost).
Quat eulerDegrees(Vec3 degrees);
// Euler angles in degrees, each in [0, 360), inverse of eulerDegrees.
Vec3 toEulerDegrees(Quat q);

// Spherical interpolation of two points seen as directions from the origin: the
// direction turns along the great circle while the length goes linearly from |a|
// to |b|. t is clamped to [0, 1]; t = 1 gives b exactly.
Vec3 slerpPoints(Vec3 a, Vec3 b, float t);
} // namespace bl
