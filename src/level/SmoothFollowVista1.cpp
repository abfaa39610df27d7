#include "level/SmoothFollowVista1.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/World.h"

namespace bl {

float SmoothFollowVista1::lerpAngle(float from, float to, float t) {
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    return from + delta * std::clamp(t, 0.0f, 1.0f);
}

void SmoothFollowVista1::start() {
    auto players = world().findWithTag("Player");
    if (!players.empty()) tempObj = players.front();
}

void SmoothFollowVista1::lateUpdate() {
    SceneObject* obj = tempObj.get();
    target = obj ? &obj->transform : nullptr;
    if (!target) return;
    float dt = Time::deltaTime();
    float wantedHeading = target->eulerAngles().y;
    float wantedHeight = target->position().y + height;
    float heading = transform().eulerAngles().y;
    float currentHeight = transform().position().y;
    heading = lerpAngle(heading, wantedHeading, rotationDamping * dt);
    currentHeight = currentHeight + (wantedHeight - currentHeight) * std::clamp(heightDamping * dt, 0.0f, 1.0f);
    Quat yaw = glm::angleAxis(glm::radians(heading), Vec3(0, 1, 0));
    Vec3 pos = target->position() - yaw * Vec3(0, 0, 1) * distance;
    pos.y = currentHeight;
    transform().setPosition(pos);
    transform().lookAt(target->position());
}

void SmoothFollowVista1::reflect(Reflection<SmoothFollowVista1>& r) {
    r.field("distance", &SmoothFollowVista1::distance);
    r.field("height", &SmoothFollowVista1::height);
    r.field("heightDamping", &SmoothFollowVista1::heightDamping);
    r.field("rotationDamping", &SmoothFollowVista1::rotationDamping);
}

} // namespace bl
