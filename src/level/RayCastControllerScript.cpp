#include "level/RayCastControllerScript.h"

#include <algorithm>
#include <cmath>

#include "level/GameManager.h"
#include "level/HoodScript.h"
#include "level/bubbleEffect.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/tween/Tween.h"
#include "state/Keys.h"

namespace bl {

namespace {
// Unsigned angle in degrees between two directions. Rotations come out of float
// quaternions a few millionths of a degree off, so a bus turned by exactly 5 degrees
// would measure 4.99999 and park; the angle is taken to a ten-thousandth of a degree.
float angleBetween(Vec3 a, Vec3 b) {
    glm::dvec3 da(a), db(b);
    double la = glm::length(da), lb = glm::length(db);
    if (la < 1e-9 || lb < 1e-9) return 0;
    double c = std::clamp(glm::dot(da, db) / (la * lb), -1.0, 1.0);
    double deg = glm::degrees(std::acos(c));
    return float(std::round(deg * 1e4) / 1e4);
}
} // namespace

void RayCastControllerScript::awake() { instance = this; }

void RayCastControllerScript::start() {
    gameManagerObj = world().findObjectOfType<GameManager>();
    hoodObj = world().findObjectOfType<HoodScript>();
}

RigidBody* RayCastControllerScript::busBody() const { return object().getComponentInParent<RigidBody>(); }

void RayCastControllerScript::hideControls() {
    if (hoodObj && hoodObj->controls) {
        hoodObj->controls->alpha = 0;
        hoodObj->controls->blocksRaycasts = false;
    }
}

void RayCastControllerScript::update() {
    HoodScript* hood = hoodObj.get();
    // Nothing fills behind the pause menu or an ad: the bus stands still there, and
    // the gauge would otherwise run on frame by frame.
    if (!hood || hood->worldHeld()) return;
    RaycastHit hit;
    onBay = false;
    if (!Physics::raycast(transform().position(), -Vec3(0, 1, 0), hit)) return;
    SceneObject& bay = *hit.object;
    Image* fill = hood->parkingImage.get();
    bool pickup = bay.compareTag("StartPoint");
    bool dropoff = !pickup && bay.compareTag("EndPoint");
    onBay = pickup || dropoff;
    if (!pickup && !dropoff) {
        if (fill) {
            fill->object().setActive(false);
            fill->fillAmount = 0;
        }
        return;
    }
    angle = angleBetween(bay.transform.forward(), transform().forward());
    if (!(angle < kMaxAngle)) return;
    if (!fill) return;
    fill->object().setActive(true);
    // The image clamps its fill to 0..1, so the 34th step of 0.03 lands on exactly 1.
    fill->fillAmount = std::clamp(fill->fillAmount + kFillStep, 0.0f, 1.0f);
    if (fill->fillAmount != 1.0f) return;

    SceneObject* marker = bay.transform.parent() ? &bay.transform.parent()->object() : nullptr;
    if (pickup) {
        fill->object().setActive(false);
        if (hood->passengerpicPanel1) hood->passengerpicPanel1->setActive(true);
        hideControls();
        if (marker) marker->setActive(false);
        stopBus();
        return;
    }
    fill->object().setActive(false);
    // The bus body turns into a trigger (so the passengers can walk out through it)
    // once it stands frozen: a body without a solid box would sink into the road
    // while it brakes.
    triggerWhenStopped_ = true;
    hood->picDone = false;
    hideControls();
    if (hood->passengerdropPanel1) hood->passengerdropPanel1->setActive(true);
    hood->passengerTime = hood->mytime > hood->passengerTime ? HoodScript::kPassengerSecondsAfterDropOff : hood->mytime;
    if (Text* t = hood->passengerDropTime.get()) {
        if (auto* pulse = t->object().getComponent<bubbleEffect>()) pulse->setEnabled(false);
        t->color = Color{1, 1, 1, 1};
        t->text = "00:00 sec";
    }
    if (marker) marker->setActive(false);
    stopBus();
    hood->ResetPassengerTimeText();
}

void RayCastControllerScript::stopBus() {
    stopTicks_ = kStopTicks;
}

// The bus loses an equal share of its speed each tick, so it comes to rest on the
// last one, and is frozen there for the cut-scene.
void RayCastControllerScript::fixedUpdate() {
    if (stopTicks_ <= 0) return;
    RigidBody* body = busBody();
    if (!body) {
        stopTicks_ = 0;
        triggerWhenStopped_ = false;
        return;
    }
    float keep = float(stopTicks_ - 1) / float(stopTicks_);
    body->setVelocity(body->velocity() * keep);
    body->setAngularVelocity(body->angularVelocity() * keep);
    if (--stopTicks_ > 0) return;
    body->setConstraints(RigidbodyConstraints::FreezeAll);
    if (triggerWhenStopped_)
        if (Transform* p = transform().parent())
            if (auto* box = p->object().getComponent<BoxCollider>()) box->setTrigger(true);
    triggerWhenStopped_ = false;
}

int RayCastControllerScript::payFor(float t) {
    if (t >= 90 && t < 100) return 250;
    if (t >= 80 && t < 90) return 200;
    if (t >= 70 && t < 80) return 150;
    return 100;
}

void RayCastControllerScript::ActivitiesOnPassengerDrop() {
    HoodScript* hood = hoodObj.get();
    if (!hood) return;
    int pay = payFor(hood->passengerTime);
    prefs::setInt(keys::Earning, prefs::getInt(keys::Earning) + pay);
    int e = prefs::getInt(keys::Earning);
    int target = gameManagerObj ? gameManagerObj->earningTarget() : 0;
    Ref<RayCastControllerScript> self(this);
    // Reaching the target completes the level unless it is already ending otherwise.
    if (e >= target && (hood->claimOutcome(HoodScript::Ending::LevelComplete) ||
                        hood->ending() == HoodScript::Ending::LevelComplete)) {
        HoodScript::slideIn(hood->gameComplete.get());
        tween::delayedCall(1.5f, [self] {
            if (self) self->LevelCompleteFun();
        }).ignoreTimeScale().target(*this);
        return;
    }
    hood->DollarFun();
    tween::delayedCall(3, [self] {
        if (self) self->GoodJobFun();
    }).ignoreTimeScale().target(*this);
    if (SceneObject* sign = hood->dollarSign.get()) {
        Vec3 p = sign->transform.localPosition();
        PathOptions local;
        local.local = true;
        tween::path(sign->transform, {Vec3(p.x, 0, p.z)}, 1, local).ease(Ease::InOutBounce);
        tween::path(sign->transform, {Vec3(p.x, -1000, p.z)}, 1, local).ease(Ease::Linear).delay(2);
    }
}

void RayCastControllerScript::GoodJobFun() {
    HoodScript* hood = hoodObj.get();
    if (!hood || !hood->goodJob) return;
    HoodScript::slideIn(hood->goodJob.get());
    Ref<RayCastControllerScript> self(this);
    tween::delayedCall(2, [self] {
        if (self) self->MoveGoodJob();
    }).ignoreTimeScale().target(*this);
}

void RayCastControllerScript::MoveGoodJob() {
    HoodScript* hood = hoodObj.get();
    if (hood) HoodScript::slideOut(hood->goodJob.get());
}

void RayCastControllerScript::LevelCompleteFun() {
    hideControls();
    if (hoodObj && hoodObj->map) hoodObj->map->setActive(false);
    startRoutine(WaitForLevelComplete());
}

Routine RayCastControllerScript::WaitForLevelComplete() {
    co_await WaitForSeconds{1.5f};
    if (hoodObj) hoodObj->endAsComplete();
}

void RayCastControllerScript::LeaveForNewPassenger() {
    if (!gameManagerObj || !hoodObj) return;
    auto& points = gameManagerObj->parkingPoints;
    int i = hoodObj->randomNum;
    if (i < 0 || i >= int(points.size()) || !points[size_t(i)]) return;
    SceneObject& p = *points[size_t(i)];
    p.setActive(false);
    if (Transform* c = p.transform.child(0)) c->object().setActive(true);
    if (Transform* c = p.transform.child(2)) c->object().setActive(false);
}

void RayCastControllerScript::LeaveForDestination() {
    if (RigidBody* body = busBody()) body->setConstraints(RigidbodyConstraints::None);
    if (Transform* p = transform().parent())
        if (auto* box = p->object().getComponent<BoxCollider>()) box->setTrigger(false);
}

void RayCastControllerScript::reflect(Reflection<RayCastControllerScript>& r) {
    r.method("ActivitiesOnPassengerDrop", &RayCastControllerScript::ActivitiesOnPassengerDrop);
    r.method("GoodJobFun", &RayCastControllerScript::GoodJobFun);
    r.method("MoveGoodJob", &RayCastControllerScript::MoveGoodJob);
    r.method("LevelCompleteFun", &RayCastControllerScript::LevelCompleteFun);
    r.method("LeaveForNewPassenger", &RayCastControllerScript::LeaveForNewPassenger);
    r.method("LeaveForDestination", &RayCastControllerScript::LeaveForDestination);
}

} // namespace bl
