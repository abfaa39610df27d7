/*
 * Poses a waiting passenger from two flags and opens doors by way of their animators. The
 * controller's update reads the flags each frame; the parked one leads through a gradual turn to
 * DisableTarget, which resets the body and hides its group. PassengerEntrance reaches the
 * controller through the static instance, while DoorAnim and DoorSwing are linked only by the
 * animator's enabled state.
 */
#include "level/Passengers.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace bl {

void PassengerControllerScript::start() {
    instance = this;
    isVehicleArrive = false;
    isvehicleParked = false;
}

void PassengerControllerScript::update() {
    SceneObject* body = passenger.get();
    // Arrival outranks parking: while this flag is set, the turn and the reset below are not
    // reached.
    if (isVehicleArrive) {
        if (m_animatorObj) m_animatorObj->setBool("IsParked", true);
        if (body)
            if (auto* rb = body->getComponent<RigidBody>()) rb->setKinematic(false);
        return;
    }
    if (!isvehicleParked) return;
    if (m_animatorObj) m_animatorObj->setBool("IsParked", true);
    if (!body) return;
    body->setActive(true);
    if (targettowardsHardle) {
        Vec3 to = targettowardsHardle->transform.position() - body->transform.position();
        // Normalizing a near-zero vector would put NaN into the rotation, so a passenger standing
        // on the point keeps its heading.
        if (glm::length(to) > 1e-5f) {
            Quat target = glm::quatLookAtLH(glm::normalize(to), Vec3(0, 1, 0));
            // At 60 frames per second this is 0.1 of the angle still left, so the turn slows near
            // its end; the clamp prevents overshoot in frames longer than 1/6 s.
            float t = std::clamp(kTurnRate * Time::deltaTime(), 0.0f, 1.0f);
            body->transform.setRotation(glm::slerp(body->transform.rotation(), target, t));
        }
    }
    invoke("DisableTarget", kResetDelay);
}

void PassengerControllerScript::DisableTarget() {
    if (m_animatorObj) m_animatorObj->setBool("IsParked", false);
    if (SceneObject* body = passenger.get()) {
        body->transform.setLocalPosition(temporaryPosition);
        body->transform.setRotation(Quat(1, 0, 0, 0));
        if (auto* rb = body->getComponent<RigidBody>()) rb->setKinematic(true);
        if (Transform* group = body->transform.parent()) group->object().setActive(false);
    }
    // While this stays set, update keeps turning the passenger and requesting another reset.
    isvehicleParked = false;
}

void PassengerControllerScript::reflect(Reflection<PassengerControllerScript>& r) {
    r.field("passenger", &PassengerControllerScript::passenger);
    r.field("m_animatorObj", &PassengerControllerScript::m_animatorObj);
    r.field("targettowardsHardle", &PassengerControllerScript::targettowardsHardle);
    r.field("temporaryPosition", &PassengerControllerScript::temporaryPosition);
    r.method("DisableTarget", &PassengerControllerScript::DisableTarget);
}

void PassengerEntrance::onTriggerEnter(SceneObject& other) {
    if (!other.compareTag("Back Door")) return;
    PassengerControllerScript* c = PassengerControllerScript::instance.get();
    if (!c) return;
    if (c->passenger) c->passenger->setActive(false);
    c->isVehicleArrive = false;
}

void DoorAnim::onTriggerEnter(SceneObject& other) {
    if (!other.compareTag("Player")) return;
    for (SceneObject* leaf : {D1.get(), D2.get()})
        if (leaf)
            if (auto* anim = leaf->getComponent<Animator>()) anim->setEnabled(true);
}

void DoorAnim::reflect(Reflection<DoorAnim>& r) {
    r.field("D1", &DoorAnim::D1);
    r.field("D2", &DoorAnim::D2);
}

void DoorSwing::update() {
    if (!closedRotationRead_) {
        closed_ = transform().localRotation();
        closedRotationRead_ = true;
    }
    auto* anim = object().getComponent<Animator>();
    if (!anim || !anim->enabled() || angle_ == openAngle) return;
    float step = speed * Time::deltaTime();
    // Landing exactly on openAngle lets the equality test above end the swing. For 90 degrees at
    // 120 per second and 60 frames per second, that takes 45 steps of 2 degrees; a negative
    // openAngle swings the other way.
    angle_ = openAngle > 0 ? std::min(openAngle, angle_ + step) : std::max(openAngle, angle_ - step);
    transform().setLocalRotation(closed_ * eulerDegrees(Vec3(0, angle_, 0)));
}

void DoorSwing::reflect(Reflection<DoorSwing>& r) {
    r.field("openAngle", &DoorSwing::openAngle);
    r.field("speed", &DoorSwing::speed);
}

} // namespace bl
