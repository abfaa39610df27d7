/*
 * Poses a bus's wheels and door leaves from its controller and its door animator. start records
 * the leaves' resting rotations, then lateUpdate advances the roll, steering and door angles and
 * applies them. The angles advance even when nothing is drawn, so the pose is current once drawing
 * resumes.
 */
#include "level/BusLooks.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"
#include "platform/vehicle/BusController.h"

namespace bl {

void BusLooks::start() {
    controller_ = object().getComponent<BusController>();
    // One entry per leaf, with the identity for a missing one, so that indices match doorLeaves.
    leafRest_.clear();
    for (auto& leaf : doorLeaves)
        leafRest_.push_back(leaf.get() ? leaf->transform.localRotation() : Quat(1, 0, 0, 0));
}

void BusLooks::lateUpdate() {
    float dt = Time::deltaTime();
    if (controller_ && controller_->enabled()) {
        float radius = std::max(wheelRadius, 0.05f);
        // Distance over radius is the angle in radians: 5 m/s for 0.02 s on a 0.5 m wheel gives
        // 0.2, about 11.5 degrees. Reversing can make the remainder negative, which the next line
        // brings back into range.
        roll_ = std::fmod(roll_ + glm::degrees(controller_->forwardSpeed() * dt / radius), 360.0f);
        if (roll_ < 0) roll_ += 360.0f;
        steer_ = controller_->currentSteerAngle();
    }
    // Without a gate or an animator the door counts as closed.
    bool open = false;
    if (SceneObject* g = gate.get())
        if (auto* anim = g->getComponent<Animator>()) open = anim->getBool("DoorOpen");
    float target = open ? doorAngle : 0.0f;
    float step = doorSpeed * dt;
    // The limits stop the door at its target instead of overshooting; 80 degrees at 200 a second
    // take 0.4 s.
    door_ = door_ < target ? std::min(target, door_ + step) : std::max(target, door_ - step);
    // The wheels and leaves are only ever seen (they hold no box and nothing reads
    // them): where nothing is drawn they are not posed.
    if (!world().drawn()) return;
    // Every wheel rolls alike; the front pair also steers.
    Quat roll = eulerDegrees(Vec3(roll_, 0, 0));
    // The roll applies first, about the wheel's own axle, and the steering then turns the result;
    // the other order would tilt the axle.
    Quat front = eulerDegrees(Vec3(0, steer_, 0)) * roll;
    Quat rear = eulerDegrees(Vec3(0, 0, 0)) * roll;
    for (size_t i = 0; i < wheels.size(); ++i)
        if (SceneObject* w = wheels[i].get()) w->transform.setLocalRotation(i < 2 ? front : rear);
    // Leaves alternate their direction.
    const Quat swing[2] = {eulerDegrees(Vec3(0, door_, 0)), eulerDegrees(Vec3(0, -door_, 0))};
    // The second bound covers leaves added after start, which have no resting rotation.
    for (size_t i = 0; i < doorLeaves.size() && i < leafRest_.size(); ++i)
        if (SceneObject* leaf = doorLeaves[i].get())
            leaf->transform.setLocalRotation(leafRest_[i] * swing[i % 2]);
}

void BusLooks::reflect(Reflection<BusLooks>& r) {
    r.field("wheels", &BusLooks::wheels);
    r.field("wheelRadius", &BusLooks::wheelRadius);
    r.field("gate", &BusLooks::gate);
    r.field("doorLeaves", &BusLooks::doorLeaves);
    r.field("doorAngle", &BusLooks::doorAngle);
    r.field("doorSpeed", &BusLooks::doorSpeed);
}

} // namespace bl
