/*
 * Each call moves to the next view and copies its x and y into the follow camera.
 */
#include "level/CameraSwitch.h"

namespace bl {

void CameraSwitch::NextView() {
    if (views.empty()) return;
    // The index wraps, so with three views 2 goes to 0.
    current = (current + 1) % int(views.size());
    if (SmoothFollowVista1* f = follow.get()) {
        f->distance = views[size_t(current)].x;
        f->height = views[size_t(current)].y;
    }
}

void CameraSwitch::reflect(Reflection<CameraSwitch>& r) {
    r.field("follow", &CameraSwitch::follow);
    r.field("views", &CameraSwitch::views);
    r.method("NextView", &CameraSwitch::NextView);
}

} // namespace bl
