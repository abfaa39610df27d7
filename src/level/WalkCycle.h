#pragma once
// Legs and arms that swing while a person moves and hang still when they stand:
// sits on a passenger or pedestrian whose limbs are child objects pivoting at the hip
// and shoulder. The swing follows the distance walked, so a slow walker takes slow
// steps; limbs ease back to rest within a few frames of stopping.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class WalkCycle : public Component {
public:
    Ref<SceneObject> leftLeg, rightLeg, leftArm, rightArm;
    float stride = 1.4f;        // metres walked per full cycle of both legs
    float legSwing = 30;        // degrees forward and back at the hip
    float armSwing = 24;        // degrees at the shoulder
    float minSpeed = 0.15f;     // m/s below which the person counts as standing
    float settleRate = 10;      // per second, how fast the limbs return to rest

    void start() override;
    void lateUpdate() override;

    bool walking() const { return walking_; }
    float phase() const { return phase_; }

    static void reflect(Reflection<WalkCycle>& r);

private:
    void pose(float swing01);
    Vec3 last_{0, 0, 0};
    bool hasLast_ = false;
    bool walking_ = false;
    float phase_ = 0;   // 0..1 around the cycle
    float amount_ = 0;  // 0 standing .. 1 full swing
};

} // namespace bl
