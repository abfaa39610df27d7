#include "platform/spline/SplineFollower.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"

namespace bl {

void SplineFollower::setPath(SplinePath* path) {
    spline = Ref<SplinePath>(path);
    distance = 0;
    direction_ = 1;
    finished_ = false;
}

void SplineFollower::fixedUpdate() {
    SplinePath* path = spline.get();
    if (!path) return;
    if (finished_) {
        // Told to ping-pong after it stopped at an end: it turns round and walks back.
        if (endBehavior != EndBehavior::PingPong || path->closed) return;
        finished_ = false;
        direction_ = -direction_;
    }
    float total = path->length();
    if (!std::isfinite(distance)) distance = 0;
    distance += float(direction_) * speed * Clock::kFixedStep;
    if (path->closed && total > 0) {
        distance = std::fmod(distance, total);
        if (distance < 0) distance += total;
    } else if (endBehavior == EndBehavior::PingPong && total > 0) {
        // Bounce off the ends (more than once only when a tick is longer than the path).
        for (int i = 0; i < 8 && (distance > total || distance < 0); ++i) {
            if (distance > total) distance = 2 * total - distance;
            else distance = -distance;
            direction_ = -direction_;
        }
        distance = std::clamp(distance, 0.0f, total);
    } else if (distance >= total || distance <= 0) {
        bool atEnd = (speed * float(direction_) > 0) ? distance >= total : distance <= 0;
        distance = std::clamp(distance, 0.0f, total);
        if (atEnd || total <= 0) finished_ = true;
    }
    place(*path);
}

void SplineFollower::place(const SplinePath& path) {
    Vec3 pos, dir;
    path.pose(distance, pos, dir);
    float sign = float(direction_) * (speed < 0 ? -1.0f : 1.0f);
    dir *= sign;
    Quat rot;
    Vec3 up(0, 1, 0);
    Vec3 flat(dir.x, 0, dir.z);
    if (rotateYOnly || glm::length(glm::cross(dir, up)) < 1e-4f) {
        // Standing still on the spot (no way to face): it keeps the way it faces.
        if (glm::length(flat) > 1e-5f) rot = glm::angleAxis(std::atan2(flat.x, flat.z), up);
        else rot = transform().rotation();
    } else {
        rot = glm::quatLookAtLH(glm::normalize(dir), up);
    }
    RigidBody* rb = useRigidBody ? body() : nullptr;
    if (rb && rb->isActiveAndEnabled()) {
        rb->movePosition(pos);
        rb->moveRotation(rot);
    } else {
        transform().setPosition(pos);
        transform().setRotation(rot);
    }
}

RigidBody* SplineFollower::body() {
    // Looked up again only when a component came or went.
    uint64_t v = object().componentsVersion();
    if (v != bodyVersion_) {
        body_ = object().getComponent<RigidBody>();
        bodyVersion_ = v;
    }
    return body_;
}

void SplineFollower::reflect(Reflection<SplineFollower>& r) {
    r.field("spline", &SplineFollower::spline);
    r.field("speed", &SplineFollower::speed);
    r.field("endBehavior", &SplineFollower::endBehavior);
    r.field("rotateYOnly", &SplineFollower::rotateYOnly);
    r.field("useRigidBody", &SplineFollower::useRigidBody);
    r.field("distance", &SplineFollower::distance);
}

} // namespace bl
