#pragma once
// Things that move about the town on their own, for the look of it:
//   Drift  - slides its object at `velocity` (m/s); along x it wraps from wrapMax
//            back to wrapMin, so a cloud that has crossed the sky comes round again.
//   Circle - flies its object round a horizontal circle about `centre` at `speed`
//            (m/s), facing the way it flies, starting `phase` radians round; the
//            `flap` object (its wings) beats about the forward axis.
#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class Drift : public Component {
public:
    Vec3 velocity{2, 0, 0};
    float wrapMin = -500, wrapMax = 500;

    void update() override;
    static void reflect(Reflection<Drift>& r);
};

class Circle : public Component {
public:
    Vec3 centre{0, 40, 0};
    float radius = 40;
    float speed = 10;
    float phase = 0;
    Ref<SceneObject> flap;
    float flapRate = 7;   // beats a second
    float flapAngle = 35; // degrees up and down

    void update() override;
    float angle() const { return angle_; }
    static void reflect(Reflection<Circle>& r);

private:
    bool started_ = false;
    float angle_ = 0, beat_ = 0;
};

} // namespace bl
