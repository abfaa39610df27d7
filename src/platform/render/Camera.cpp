/*
 * Binds five scene-data keys to the Camera members of the same names; registering the type runs
 * reflect, which fills its field list.
 */
#include "platform/render/Camera.h"

#include "platform/reflect/Registry.h"

namespace bl {

void Camera::reflect(Reflection<Camera>& r) {
    r.field("fieldOfView", &Camera::fieldOfView);
    r.field("nearClip", &Camera::nearClip);
    r.field("farClip", &Camera::farClip);
    r.field("depth", &Camera::depth);
    r.field("minAspect", &Camera::minAspect);
}

void registerCameraTypes() {
    Registry::get().add<Camera>("Camera");
}

} // namespace bl
