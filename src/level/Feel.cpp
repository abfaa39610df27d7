/*
 * Drives four separate effects: the parking gauge's lights, a camera's glide, a pedestrian's hop
 * and a pedestrian's fall. Each does its frame work in lateUpdate from state of its own. The gauge
 * and the camera count unscaled time, so they go on while the world is slowed; the hop and the
 * fall count game time and slow down with it. The two pedestrian effects meet at one point: a hop
 * stops once KnockBack on the same object reports a hit.
 */
#include "level/Feel.h"

#include <algorithm>
#include <cmath>

#include "level/RayCastControllerScript.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/spline/SplineFollower.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"

namespace bl {

// ---------------------------------------------------------------- parking gauge

void ParkingGauge::lateUpdate() {
    clock_ += Time::unscaledDeltaTime();
    RayCastControllerScript* ray = RayCastControllerScript::instance.get();
    bool onBay = ray && ray->onBay;
    // The angle is read only after onBay has shown that the instance exists; without it both flags
    // are false.
    bool aligned = onBay && ray->angle < RayCastControllerScript::kMaxAngle;
    bool filling = fill && fill->activeSelf();
    if (SceneObject* f = frame.get()) f->setActive(filling || onBay);
    if (SceneObject* g = glow.get()) {
        g->setActive(filling && aligned);
        // The sine moves the alpha between 0.2 and 1; a pulseRate of 5 gives five full swings a
        // second.
        if (auto* img = g->getComponent<Image>())
            img->rendererAlpha = 0.6f + 0.4f * std::sin(clock_ * pulseRate * 2.0f * 3.14159265f);
    }
    if (SceneObject* s = straighten.get()) s->setActive(onBay && !aligned);
}

void ParkingGauge::reflect(Reflection<ParkingGauge>& r) {
    r.field("fill", &ParkingGauge::fill);
    r.field("frame", &ParkingGauge::frame);
    r.field("glow", &ParkingGauge::glow);
    r.field("straighten", &ParkingGauge::straighten);
    r.field("pulseRate", &ParkingGauge::pulseRate);
}

// ---------------------------------------------------------------- camera ease

void CameraEase::awake() {
    // The place set in the scene is the goal of each ease, so it has to be read before onEnable
    // first moves the camera.
    homePos_ = transform().localPosition();
    homeRot_ = transform().localRotation();
}

void CameraEase::onEnable() {
    elapsed_ = 0;
    easing_ = false;
    SceneObject* chase = world().find("Main Camera");
    // With no chase camera or no parent, easing_ stays false and the camera is left where it
    // stands.
    if (!chase || !transform().parent()) return;
    // Where the chase camera stands, in this camera's parent's space.
    Transform& parent = *transform().parent();
    fromPos_ = parent.inverseTransformPoint(chase->transform.position());
    fromRot_ = glm::inverse(parent.rotation()) * chase->transform.rotation();
    easing_ = true;
    // Moved at once, so the camera need not wait for the first lateUpdate to leave its home place.
    transform().setLocalPosition(fromPos_);
    transform().setLocalRotation(fromRot_);
}

void CameraEase::lateUpdate() {
    if (!easing_) return;
    elapsed_ += Time::unscaledDeltaTime();
    float t = progress();
    // Smoothstep: slow at both ends, with 0, 0.5 and 1 unchanged; t = 0.25 gives about 0.16.
    float s = t * t * (3 - 2 * t);
    transform().setLocalPosition(glm::mix(fromPos_, homePos_, s));
    transform().setLocalRotation(glm::slerp(fromRot_, homeRot_, s));
    if (t >= 1) easing_ = false;
}

void CameraEase::reflect(Reflection<CameraEase>& r) {
    r.field("seconds", &CameraEase::seconds);
}

// ---------------------------------------------------------------- horn

void HornListener::sound(World& world, Vec3 where) {
    for (HornListener* h : world.findObjectsOfType<HornListener>()) {
        Vec3 d = h->transform().position() - where;
        // Only the distance on the ground counts; a difference in height is ignored.
        if (glm::length(Vec3(d.x, 0, d.z)) > h->hearing) continue;
        // A horn during a hop starts the timer again. lift_ is kept, so the next lateUpdate can
        // still take off the height already added.
        h->hop_ = h->hopSeconds;
        h->look_ = where;
    }
}

void HornListener::lateUpdate() {
    if (hop_ <= 0) return;
    if (auto* k = object().getComponent<KnockBack>(); k && k->knocked()) return;
    hop_ = std::max(0.0f, hop_ - Time::deltaTime());
    float t = hopSeconds > 0 ? 1 - hop_ / hopSeconds : 1;
    // Up and down once, facing the bus. The walk sets the feet back on the path
    // each frame; standing still, take last frame's lift off first.
    Vec3 p = transform().position();
    // lastSet_ starts as NaN, which equals nothing, so the first hop takes nothing off.
    if (p == lastSet_) p.y -= lift_;
    // A parabola that is 0 at both ends and hopHeight in the middle: with 0.35 m, t = 0.25 lifts
    // by about 0.26 m.
    lift_ = hopHeight * 4 * t * (1 - t);
    p.y += lift_;
    transform().setPosition(p);
    lastSet_ = p;
    Vec3 d = look_ - p;
    if (d.x * d.x + d.z * d.z > 0.01f)
        transform().setRotation(eulerDegrees(Vec3(0, glm::degrees(std::atan2(d.x, d.z)), 0)));
}

void HornListener::reflect(Reflection<HornListener>& r) {
    r.field("hearing", &HornListener::hearing);
    r.field("hopHeight", &HornListener::hopHeight);
    r.field("hopSeconds", &HornListener::hopSeconds);
}

// ---------------------------------------------------------------- knock-back

void KnockBack::onCollisionEnter(SceneObject& other) {
    // Only the first hit counts; a later touch does not throw them again.
    if (knocked_ || !other.compareTag("Player")) return;
    knocked_ = true;
    Vec3 away = transform().position() - other.transform.position();
    away.y = 0;
    float len = glm::length(away);
    // Almost on the same spot there is no direction to normalize, so the bus's forward direction
    // is used.
    away = len > 0.01f ? away / len : other.transform.forward();
    velocity_ = away * speed + Vec3(0, lift, 0);
    // A level axis at right angles to the throw; a positive turn about it tips the head the way
    // they fly.
    axis_ = glm::normalize(glm::cross(Vec3(0, 1, 0), away));
    tumbled_ = 0;
    ground_ = transform().position().y;
    // Off the walk and out of the bus's way.
    if (auto* f = object().getComponent<SplineFollower>()) f->setEnabled(false);
    if (auto* box = object().getComponent<BoxCollider>()) box->setEnabled(false);
}

void KnockBack::lateUpdate() {
    if (!knocked_) return;
    float dt = Time::deltaTime();
    Vec3 p = transform().position();
    float ground = ground_;
    // At the hit they stand exactly at ground_, so the upward speed is what starts the flight. On
    // landing the speed is zeroed and this block stops running.
    if (p.y > ground || velocity_.y > 0) {
        velocity_.y -= 9.81f * dt;
        p += velocity_ * dt;
        if (p.y <= ground) {
            p.y = ground;
            velocity_ = Vec3(0);
        }
        transform().setPosition(p);
    }
    // Tumbles over until lying flat.
    if (tumbled_ < 90) {
        // 360 degrees a second lays them flat in a quarter of a second; the minimum ends the turn
        // at exactly 90.
        float step = std::min(90 - tumbled_, 360 * dt);
        tumbled_ += step;
        transform().setRotation(glm::angleAxis(glm::radians(step), axis_) * transform().rotation());
    }
}

void KnockBack::reflect(Reflection<KnockBack>& r) {
    r.field("speed", &KnockBack::speed);
    r.field("lift", &KnockBack::lift);
}

} // namespace bl
