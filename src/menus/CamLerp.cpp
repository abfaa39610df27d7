/*
 * Moves the camera towards the current child of parent each frame, restarting the progress t
 * whenever a button picks a point.
 */
#include "menus/CamLerp.h"

#include <algorithm>

#include "platform/core/Math.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"

namespace bl {

void CamLerp::start() { t = 0; }

void CamLerp::update() {
    // t is not capped here; f is. At t = 0.5 a frame closes half of the gap still left, not half
    // of the whole way.
    t += Time::deltaTime() / time2reach;
    SceneObject* holder = parent.get();
    Transform* target = holder ? holder->transform.child(num) : nullptr;
    if (!target) return;
    Transform& me = transform();
    const float f = std::min(t, 1.0f);
    // Copies the pose outright, so the camera also stays on a point that moves.
    if (f >= 1.0f) {
        me.setPosition(target->position());
        me.setRotation(target->rotation());
        return;
    }
    me.setPosition(slerpPoints(me.position(), target->position(), f));
    me.setRotation(glm::normalize(glm::slerp(me.rotation(), target->rotation(), f)));
}

// Without a holder or children the answer is 0, never -1, which keeps num a valid lower bound.
int CamLerp::lastPoint() const {
    SceneObject* holder = parent.get();
    return holder ? std::max(0, holder->transform.childCount() - 1) : 0;
}

void CamLerp::OnNext() {
    t = 0;
    num = std::min(num + 1, lastPoint());
}

void CamLerp::OnPrevious() {
    t = 0;
    num = std::max(num - 1, 0);
}

void CamLerp::reflect(Reflection<CamLerp>& r) {
    r.field("parent", &CamLerp::parent);
    r.method("OnNext", &CamLerp::OnNext);
    r.method("OnPrevious", &CamLerp::OnPrevious);
}

} // namespace bl
