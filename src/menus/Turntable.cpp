/*
 * Adds a small turn each frame.
 */
#include "menus/Turntable.h"

#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"

namespace bl {

void Turntable::update() {
    // At speed 12, a frame of 0.05 seconds turns it 0.6 degrees.
    float step = speed * Time::unscaledDeltaTime();
    if (step != 0) transform().setLocalRotation(transform().localRotation() * eulerDegrees(Vec3(0, step, 0)));
}

void Turntable::reflect(Reflection<Turntable>& r) {
    r.field("speed", &Turntable::speed);
}

} // namespace bl
