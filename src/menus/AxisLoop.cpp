/*
 * Turns the axis name into one endless back-and-forth tween, choosing the anchored variant for
 * widgets and the local one for other objects.
 */
#include "menus/AxisLoop.h"

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace bl {

void AxisLoop::start() {
    Transform& tr = transform();
    // A widget is placed by its anchored position, which is its local position
    // inside the parent's rectangle.
    RectTransform* rt = object().getComponent<RectTransform>();
    TweenHandle h;
    if (axis == "x" || axis == "X") h = rt ? tween::moveAnchoredX(*rt, value, time) : tween::moveLocalX(tr, value, time);
    else if (axis == "y" || axis == "Y") h = rt ? tween::moveAnchoredY(*rt, value, time) : tween::moveLocalY(tr, value, time);
    else if (axis == "z" || axis == "Z") {
        if (rt) {
            // Starts from the present anchored position so that x and y keep their values while
            // only z moves.
            Vec3 to = rt->anchoredPosition;
            to.z = value;
            h = tween::moveAnchored(*rt, to, time);
        } else {
            h = tween::moveLocalZ(tr, value, time);
        }
    } else {
        // Leaves before the handle is configured, as no tween was made.
        BL_WARN("'", object().name, "': no axis '", axis, "' to move along (x, y or z); it stays still");
        return;
    }
    // A loop count of -1 repeats without end; PingPong runs every second leg backwards.
    h.ease(easeType).delay(delay).loops(-1, LoopType::PingPong).target(object());
}

} // namespace bl
