#include "menus/HorizontalRotation.h"

#include "platform/scene/SceneObject.h"

namespace bl {

void HorizontalRotation::onEnable() {
    // A turn left running from an earlier activation would fight the new one.
    turn_.cancel();
    turn_ = tween::rotateLocal(transform(), Vec3(0, value, 0), kTurnSeconds).ignoreTimeScale().target(object());
}

void HorizontalRotation::reflect(Reflection<HorizontalRotation>& r) {
    r.field("axis", &HorizontalRotation::axis);
    r.field("value", &HorizontalRotation::value);
    r.field("time", &HorizontalRotation::time);
    r.field("delay", &HorizontalRotation::delay);
    r.field("easeType", &HorizontalRotation::easeType);
}

} // namespace bl
