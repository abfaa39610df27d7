#include "level/SmoothFollowVista1.h"

#include <algorithm>
#include <cmath>

#include "level/BayFinder.h"
#include "level/GameManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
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

float SmoothFollowVista1::bayWanted(float metres, float kmh) const {
    auto ramp = [](float x, float full, float none) {
        if (none == full) return x <= full ? 1.0f : 0.0f;
        return std::clamp((none - x) / (none - full), 0.0f, 1.0f);
    };
    return ramp(metres, bayNear, bayRange) * ramp(std::fabs(kmh), bayFullSpeed, bayNoSpeed);
}

void SmoothFollowVista1::lateUpdate() {
    SceneObject* obj = tempObj.get();
    target = obj ? &obj->transform : nullptr;
    if (!target) return;
    float dt = Time::deltaTime();
    if (!started_) {
        dampedHeight_ = transform().position().y;
        heading_ = transform().eulerAngles().y;
        started_ = true;
    }

    // The bay the bus is heading for, when it is close and the bus is slow.
    Vec3 look = target->position();
    Vec3 bayAt = look;
    float want = 0;
    if (GameManager* gm = GameManager::instance.get(); gm && gm->Vehicle.get() == obj)
        if (Transform* bay = BayFinder::activeBay(*gm)) {
            bayAt = bay->position();
            Vec3 d = bayAt - look;
            float kmh = 0;
            if (auto* rb = obj->getComponent<RigidBody>()) kmh = glm::length(rb->velocity()) * 3.6f;
            want = bayWanted(std::sqrt(d.x * d.x + d.z * d.z), kmh);
        }
    bayBlend_ += (want - bayBlend_) * std::clamp(bayDamping * dt, 0.0f, 1.0f);
    float b = bayBlend_ < 1e-4f ? 0.0f : bayBlend_;

    float wantedHeading = target->eulerAngles().y;
    float wantedHeight = target->position().y + height + b * bayRise;
    // The heading and height are the camera's own from the last frame, as they were
    // before a wall or the bay view bent the camera's pose.
    float heading = heading_ = lerpAngle(heading_, wantedHeading, rotationDamping * dt);
    dampedHeight_ += (wantedHeight - dampedHeight_) * std::clamp(heightDamping * dt, 0.0f, 1.0f);
    Quat yaw = glm::angleAxis(glm::radians(heading), Vec3(0, 1, 0));
    Vec3 pos = target->position() - yaw * Vec3(0, 0, 1) * (distance + b * bayPullBack);
    pos.y = dampedHeight_;

    // A wall between the bus and the camera: the camera comes forward to it. Posts,
    // trunks and other slim things are looked past: a camera that jumped in front of
    // every lamp on a corner would shake.
    Vec3 pivot = target->position() + Vec3(0, pivotHeight, 0);
    Vec3 ray = pos - pivot;
    float length = glm::length(ray);
    if (length > 1e-3f) {
        Vec3 dir = ray / length;
        Vec3 from = pivot;
        float left = length;
        RaycastHit hit;
        for (int i = 0; i < 8 && left > 0 && Physics::sphereCast(from, clearance, dir, hit, left); ++i) {
            Vec3 size = hit.collider ? hit.collider->size() * hit.object->transform.lossyScale() : Vec3(1e9f);
            if (std::max(std::fabs(size.x), std::fabs(size.z)) >= seeThrough) {
                pos = hit.point;
                break;
            }
            // Past the slim thing, and on along the line.
            float skip = hit.distance + std::max(std::fabs(size.x), std::fabs(size.z)) + 2 * clearance;
            from += dir * skip;
            left -= skip;
        }
    }

    transform().setPosition(pos);
    if (b > 0) look += (bayAt - look) * (b * bayLookAhead);
    transform().lookAt(look);
}

void SmoothFollowVista1::reflect(Reflection<SmoothFollowVista1>& r) {
    r.field("distance", &SmoothFollowVista1::distance);
    r.field("height", &SmoothFollowVista1::height);
    r.field("heightDamping", &SmoothFollowVista1::heightDamping);
    r.field("rotationDamping", &SmoothFollowVista1::rotationDamping);
    r.field("clearance", &SmoothFollowVista1::clearance);
    r.field("pivotHeight", &SmoothFollowVista1::pivotHeight);
    r.field("seeThrough", &SmoothFollowVista1::seeThrough);
    r.field("bayRange", &SmoothFollowVista1::bayRange);
    r.field("bayNear", &SmoothFollowVista1::bayNear);
    r.field("bayFullSpeed", &SmoothFollowVista1::bayFullSpeed);
    r.field("bayNoSpeed", &SmoothFollowVista1::bayNoSpeed);
    r.field("bayRise", &SmoothFollowVista1::bayRise);
    r.field("bayPullBack", &SmoothFollowVista1::bayPullBack);
    r.field("bayLookAhead", &SmoothFollowVista1::bayLookAhead);
    r.field("bayDamping", &SmoothFollowVista1::bayDamping);
}

} // namespace bl
