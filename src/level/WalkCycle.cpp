#include "level/WalkCycle.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"

namespace bl {

void WalkCycle::start() {
    last_ = transform().position();
    hasLast_ = true;
}

void WalkCycle::lateUpdate() {
    float dt = Time::deltaTime();
    Vec3 now = transform().position();
    if (!hasLast_) {
        last_ = now;
        hasLast_ = true;
    }
    // Only ground travel counts: a passenger dropped onto the pavement is not walking.
    Vec3 d = now - last_;
    float moved = std::sqrt(d.x * d.x + d.z * d.z);
    last_ = now;
    // A teleport back to the bus stop is not a step either.
    if (moved > 2.0f) moved = 0;
    walking_ = dt > 0 && moved > minSpeed * dt;
    if (walking_ && stride > 0) phase_ = std::fmod(phase_ + moved / stride, 1.0f);
    float target = walking_ ? 1.0f : 0.0f;
    float k = std::clamp(settleRate * dt, 0.0f, 1.0f);
    if (dt > 0) amount_ += (target - amount_) * k;
    if (!walking_ && amount_ < 0.01f) amount_ = 0;
    // The limbs' swing is only ever seen (they hold no box and nothing reads them):
    // where nothing is drawn they are left as they are.
    if (world().drawn()) pose(amount_);
}

void WalkCycle::pose(float swing01) {
    float s = std::sin(phase_ * 2.0f * 3.14159265f) * swing01;
    auto set = [](Ref<SceneObject>& limb, float degrees) {
        if (SceneObject* o = limb.get()) o->transform.setLocalRotation(eulerDegrees(Vec3(degrees, 0, 0)));
    };
    // Opposite arm and leg swing together, as people walk.
    set(leftLeg, s * legSwing);
    set(rightLeg, -s * legSwing);
    set(leftArm, -s * armSwing);
    set(rightArm, s * armSwing);
}

void WalkCycle::reflect(Reflection<WalkCycle>& r) {
    r.field("leftLeg", &WalkCycle::leftLeg);
    r.field("rightLeg", &WalkCycle::rightLeg);
    r.field("leftArm", &WalkCycle::leftArm);
    r.field("rightArm", &WalkCycle::rightArm);
    r.field("stride", &WalkCycle::stride);
    r.field("legSwing", &WalkCycle::legSwing);
    r.field("armSwing", &WalkCycle::armSwing);
    r.field("minSpeed", &WalkCycle::minSpeed);
    r.field("settleRate", &WalkCycle::settleRate);
}

} // namespace bl
