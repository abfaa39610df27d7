#pragma once
// Touches that make the level feel alive:
//   ParkingGauge - the parking gauge's frame, its glow while the bus is aligned in
//                  a bay, and the "Straighten up" sign while the bus stands in a bay
//                  more than RayCastControllerScript::kMaxAngle off its line.
//   CameraEase   - on a cut-scene camera: as it comes on, it starts where the chase
//                  camera was and eases to its own place over `seconds`.
//   HornListener - on a pedestrian: the horn sounding within `hearing` metres of the
//                  bus makes them hop and turn to look at it.
//   KnockBack    - on a pedestrian: hit by the bus, they are thrown clear of it,
//                  tumble and lie on the ground.
#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class ParkingGauge : public Component {
public:
    Ref<SceneObject> fill, frame, glow, straighten;
    float pulseRate = 5; // glow pulses a second

    void lateUpdate() override;
    static void reflect(Reflection<ParkingGauge>& r);

private:
    float clock_ = 0;
};

class CameraEase : public Component {
public:
    float seconds = 0.9f;
    void awake() override;
    void onEnable() override;
    void lateUpdate() override;
    // 0 as the camera comes on .. 1 once it sits in its own place.
    float progress() const { return seconds > 0 ? std::min(1.0f, elapsed_ / seconds) : 1.0f; }
    static void reflect(Reflection<CameraEase>& r);

private:
    Vec3 homePos_{0};
    Quat homeRot_{1, 0, 0, 0};
    Vec3 fromPos_{0};
    Quat fromRot_{1, 0, 0, 0};
    float elapsed_ = 0;
    bool easing_ = false;
};

class HornListener : public Component {
public:
    float hearing = 30; // metres from the bus
    float hopHeight = 0.35f;
    float hopSeconds = 0.45f;

    // Every pedestrian in earshot of `where` reacts.
    static void sound(World& world, Vec3 where);

    void lateUpdate() override;
    bool reacting() const { return hop_ > 0; }
    static void reflect(Reflection<HornListener>& r);

private:
    float hop_ = 0; // seconds of the hop left
    Vec3 look_{0};
    float lift_ = 0;     // how far up this frame
    Vec3 lastSet_{NAN};  // where the hop last put them
};

class KnockBack : public Component {
public:
    float speed = 9; // m/s thrown
    float lift = 5;  // m/s upward at the hit
    void onCollisionEnter(SceneObject& other) override;
    void lateUpdate() override;
    bool knocked() const { return knocked_; }
    static void reflect(Reflection<KnockBack>& r);

private:
    bool knocked_ = false;
    Vec3 velocity_{0};
    float tumbled_ = 0;
    Vec3 axis_{1, 0, 0};
    float ground_ = 0;
};

} // namespace bl
