#include "level/TownLife.h"

#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"

namespace bl {

namespace {
constexpr float kPi = 3.14159265358979f;
}

void Drift::update() {
    // A drifting object (a cloud) is only ever seen: where nothing is drawn it stays.
    if (!world().drawn()) return;
    Vec3 p = transform().localPosition() + velocity * Time::deltaTime();
    float span = wrapMax - wrapMin;
    if (span > 0) {
        if (p.x > wrapMax) p.x -= span;
        if (p.x < wrapMin) p.x += span;
    }
    transform().setLocalPosition(p);
}

void Drift::reflect(Reflection<Drift>& r) {
    r.field("velocity", &Drift::velocity);
    r.field("wrapMin", &Drift::wrapMin);
    r.field("wrapMax", &Drift::wrapMax);
}

void Circle::update() {
    if (!started_) {
        angle_ = phase;
        started_ = true;
    }
    float dt = Time::deltaTime();
    if (radius > 0) angle_ = std::fmod(angle_ + speed / radius * dt, 2.0f * kPi);
    beat_ = std::fmod(beat_ + flapRate * dt, 1.0f);
    // A bird (and its wings) is only ever seen: nothing in the game reads where it
    // flies, so where nothing is drawn it is not posed.
    if (!world().drawn()) return;
    // Counter-clockwise seen from above: x = cos, z = sin; the way ahead is (-sin, cos).
    transform().setLocalPosition(centre + Vec3(std::cos(angle_), 0, std::sin(angle_)) * radius);
    float heading = std::atan2(-std::sin(angle_), std::cos(angle_));
    transform().setLocalRotation(eulerDegrees(Vec3(0, glm::degrees(heading), 0)));
    if (SceneObject* w = flap.get())
        w->transform.setLocalRotation(eulerDegrees(Vec3(0, 0, flapAngle * std::sin(beat_ * 2.0f * kPi))));
}

void Circle::reflect(Reflection<Circle>& r) {
    r.field("centre", &Circle::centre);
    r.field("radius", &Circle::radius);
    r.field("speed", &Circle::speed);
    r.field("phase", &Circle::phase);
    r.field("flap", &Circle::flap);
    r.field("flapRate", &Circle::flapRate);
    r.field("flapAngle", &Circle::flapAngle);
}

} // namespace bl
