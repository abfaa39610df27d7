/*
 * Sums any number of overlapping shakes into one position and one rotation offset per frame and
 * lays it on the camera's local pose. ShakeOnce queues a shake, lateUpdate ages the queue and
 * applies the sum, and the next update takes that same stored offset off again, so the camera
 * never drifts. Code that moves the camera must therefore run between the two calls.
 */
#include "level/CameraShake.h"

#include <cmath>

#include "platform/prefs/Prefs.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "state/Keys.h"

namespace bl {

namespace {
float hash(float x) {
    float s = std::sin(x * 127.1f + 311.7f) * 43758.5453f;
    return s - std::floor(s); // 0..1
}
} // namespace

float CameraShaker::Shake::envelope() const {
    if (over()) return -1;
    if (age < fadeIn) return fadeIn > 0 ? age / fadeIn : 1;
    // With fadeIn 0.5 and fadeOut 2, age 0.25 gives 0.5 on the way up and age 1.5 gives 1 - 1/2 =
    // 0.5 on the way down.
    return fadeOut > 0 ? 1 - (age - fadeIn) / fadeOut : 0;
}

float CameraShaker::noise(float t, float seed) {
    float i = std::floor(t);
    float f = t - i;
    float u = f * f * (3 - 2 * f); // smoothstep between lattice values
    float a = hash(i + seed * 57.0f), b = hash(i + 1 + seed * 57.0f);
    return (a + (b - a) * u) * 2 - 1;
}

void CameraShaker::awake() { Instance = this; }

void CameraShaker::ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime) {
    Shake s{magnitude, roughness, std::max(0.0f, fadeInTime), std::max(0.0f, fadeOutTime)};
    // Each shake gets its own seed, so overlapping shakes read different noise and do not move in
    // step.
    s.seed = nextSeed_;
    nextSeed_ += 13.37f;
    shakes_.push_back(s);
    ++started_;
}

void CameraShaker::update() {
    if (!applied_) return;
    Transform& t = transform();
    t.setLocalPosition(t.localPosition() - posOffset_);
    // lateUpdate multiplied the offset on the right, so its inverse must go on the right too.
    t.setLocalRotation(t.localRotation() * glm::inverse(eulerDegrees(rotOffset_)));
    applied_ = false;
}

void CameraShaker::lateUpdate() {
    float dt = Time::deltaTime();
    Vec3 pos(0, 0, 0), rot(0, 0, 0);
    for (Shake& s : shakes_) {
        s.age += dt;
        s.tick += dt * s.roughness;
        // The clamp turns the -1 of a finished shake into no movement.
        float amp = std::max(0.0f, s.envelope()) * s.magnitude;
        Vec3 n(noise(s.tick, s.seed), noise(s.tick, s.seed + 1), noise(s.tick, s.seed + 2));
        pos += n * amp;
        rot += n * amp;
    }
    std::erase_if(shakes_, [](const Shake& s) { return s.over(); });
    posOffset_ = pos * positionInfluence;
    rotOffset_ = rot * rotationInfluence;
    Transform& t = transform();
    t.setLocalPosition(t.localPosition() + posOffset_);
    t.setLocalRotation(t.localRotation() * eulerDegrees(rotOffset_));
    applied_ = true;
}

void CameraShaker::reflect(Reflection<CameraShaker>& r) {
    r.field("positionInfluence", &CameraShaker::positionInfluence);
    r.field("rotationInfluence", &CameraShaker::rotationInfluence);
}

void CameraShakerOnGas::start() { prefs::setInt(keys::Shaker, 0); }

void CameraShakerOnGas::update() {
    // The pref lets one press through per level start, however long the pedal is held.
    if (!pressing || prefs::getInt(keys::Shaker) != 0) return;
    if (CameraShaker* shaker = CameraShaker::Instance.get()) shaker->ShakeOnce(kMagnitude, kRoughness, kFadeIn, kFadeOut);
    prefs::setInt(keys::Shaker, 1);
}

void CameraShakerOnGas::reflect(Reflection<CameraShakerOnGas>&) {}

} // namespace bl
