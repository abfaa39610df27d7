/*
 * Records the bus's pose on each physics tick and plays the poses back in reverse while rewinding.
 * The newest pose sits at the front of the list, so record pushes there and rewind pops from
 * there. Starting a rewind makes the body kinematic, and StopRewind hands it back to physics on
 * key release, when the history runs out or when driving is no longer allowed.
 */
#include "level/TimeBody.h"

#include <cmath>

#include "level/GameManager.h"
#include "level/HoodScript.h"
#include "level/SmoothFollowVista1.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"

namespace bl {

// The number of ticks in recordTime: 5 s at a step of 0.02 s gives 250. A zero step yields
// infinity or NaN and so 0, and the upper cap keeps the cast to int in range.
int TimeBody::capacityFor(float recordTime, float step) {
    double c = std::nearbyint(double(recordTime) / double(step)); // default rounding: halves to even
    if (!std::isfinite(c) || c < 0) return 0;
    if (c > 1e7) return 10000000;
    return int(c);
}

void TimeBody::awake() { instance = this; }

void TimeBody::start() {
    pointsInTime.clear();
    if (GameManager* gm = GameManager::instance.get())
        if (gm->Vehicle) rb = gm->Vehicle->getComponent<RigidBody>();
}

void TimeBody::update() {
    if (Input::getKeyDown("z")) StartRewind();
    if (Input::getKeyUp("z")) StopRewind();
}

namespace {
// The bus rewinds only while the player drives it: not under a cut-scene, the
// pause menu or an ad, and not once the level is ending.
bool mayRewind() {
    HoodScript* hood = HoodScript::instance.get();
    return !hood || hood->driving();
}
} // namespace

void TimeBody::fixedUpdate() {
    // Checked before the branch, so a rewind that is cut off goes back to recording in the same
    // tick.
    if (isRewinding && !mayRewind()) StopRewind();
    if (isRewinding) rewind();
    else record();
}

void TimeBody::record() {
    RigidBody* body = rb.get();
    if (!body) return;
    size_t capacity = size_t(capacityFor(recordTime, Clock::kFixedStep));
    // Trimming comes before the push, so a capacity of 250 settles at 251 stored poses.
    if (pointsInTime.size() > capacity) pointsInTime.pop_back();
    Transform& t = body->transform();
    pointsInTime.emplace_front(t.position(), t.rotation());
}

void TimeBody::rewind() {
    // The tick after the last pose was used ends the rewind, giving the player the controls back
    // and emptying the gauge.
    if (pointsInTime.empty()) {
        if (HoodScript* hood = HoodScript::instance.get()) {
            if (hood->controls) {
                hood->controls->alpha = 1;
                hood->controls->blocksRaycasts = true;
            }
            if (hood->savemeImage)
                if (Transform* fill = hood->savemeImage->transform.child(0))
                    if (auto* img = fill->object().getComponent<Image>()) img->fillAmount = 0;
        }
        StopRewind();
        return;
    }
    if (RigidBody* body = rb.get()) {
        const PointInTime& p = pointsInTime.front();
        body->transform().setPosition(p.position);
        body->transform().setRotation(p.rotation);
    }
    pointsInTime.pop_front();
}

void TimeBody::StartRewind() {
    if (!mayRewind()) return;
    isRewinding = true;
    if (rb) rb->setKinematic(true);
    // This routine runs on its own clock: ending the rewind early does not cancel it.
    startRoutine(EnableWaterCollider());
}

void TimeBody::StartRewindGP() {
    if (!mayRewind()) return;
    isRewinding = true;
    if (rb) rb->setKinematic(true);
}

void TimeBody::StopRewind() {
    // Without a rewind in progress, a key release must not change the body's kinematic state.
    if (!isRewinding) return;
    isRewinding = false;
    if (rb) rb->setKinematic(false);
}

Routine TimeBody::EnableWaterCollider() {
    co_await WaitForSeconds{5};
    // Looked up again after each wait, since the objects may have gone in the meantime.
    if (HoodScript* hood = HoodScript::instance.get(); hood && hood->mainCamera)
        if (auto* follow = hood->mainCamera->object().getComponentInParent<SmoothFollowVista1>())
            follow->setEnabled(true);
    co_await WaitForSeconds{7};
    if (HoodScript* hood = HoodScript::instance.get(); hood && hood->water)
        if (auto* collider = hood->water->getComponent<BoxCollider>()) collider->setEnabled(true);
}

void TimeBody::reflect(Reflection<TimeBody>& r) {
    r.field("recordTime", &TimeBody::recordTime);
    r.method("StartRewind", &TimeBody::StartRewind);
    r.method("StartRewindGP", &TimeBody::StartRewindGP);
    r.method("StopRewind", &TimeBody::StopRewind);
}

} // namespace bl
