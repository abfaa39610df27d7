/*
 * Turns collisions and trigger zones into the end of a level. A hazard first claims its outcome on
 * the HUD, then shows a panel, and only after a delay raises the flag that lets HoodScript finish
 * the level. The claim goes to the first to ask, so a crash and a landing cannot both count.
 * Without a HUD the visible effects still run.
 */
#include "level/Hazards.h"

#include "level/HoodScript.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"

namespace bl {

namespace {
} // namespace

void ExplosionBase::explode() {
    // Only the first way the level ends counts.
    if (HoodScript* hood = HoodScript::instance.get(); hood && !hood->claimOutcome(HoodScript::Ending::Crash))
        return;
    if (jetPlane) jetPlane->setActive(false);
    if (_object && emit_object) {
        Transform& at = emit_object->transform;
        if (SceneObject* blast = _object.instantiate(at.position(), at.rotation()))
            if (auto* body = blast->getComponent<RigidBody>()) body->addForce(blast->transform.forward() * fors);
    }
    if (HoodScript* hood = HoodScript::instance.get()) HoodScript::slideIn(hood->gameFailed.get());
    // The delay ignores the time scale, so a pause does not stretch it. levelFail only raises a
    // flag; the HUD acts on it once it is no longer held.
    tween::delayedCall(kFailDelay, [this] { levelFail(); }).ignoreTimeScale().target(*this);
}

void ExplosionBase::levelFail() {
    if (HoodScript* hood = HoodScript::instance.get()) hood->endAsCrash();
}

void OnBlast::onCollisionEnter(SceneObject& other) {
    if (other.compareTag("Terr")) explode();
}

void BlastScript::onTriggerEnter(SceneObject& other) {
    if (other.compareTag("Player")) explode();
}

void End::onTriggerEnter(SceneObject& other) {
    if (!other.compareTag("Passengers")) return;
    if (HoodScript* hood = HoodScript::instance.get()) {
        // A crash claimed earlier, by another passenger for instance, does not stop this one; a
        // completion or time-up does.
        if (!hood->claimOutcome(HoodScript::Ending::Crash) && hood->ending() != HoodScript::Ending::Crash)
            return;
        HoodScript::slideIn(hood->gameFailed.get());
    }
    invoke("gameover", kFailDelay);
}

void End::gameover() {
    if (HoodScript* hood = HoodScript::instance.get()) hood->endAsCrash();
    // Drops calls still queued by other passengers who entered.
    cancelInvoke("gameover");
}

void End::reflect(Reflection<End>& r) { r.method("gameover", &End::gameover); }

void Planeland::onTriggerEnter(SceneObject& other) {
    if (!other.compareTag("Player")) return;
    // The claim succeeds once, so entering the zone again does not start a second routine.
    if (HoodScript* hood = HoodScript::instance.get();
        hood && !hood->claimOutcome(HoodScript::Ending::LevelComplete))
        return;
    temp = other.ref();
    startRoutine(PlaneWait());
}

Routine Planeland::PlaneWait() {
    // Waits are in real time because the scale drops to 0.001 below, where one game second would
    // last about 1000 real ones.
    co_await WaitForSecondsRealtime{1};
    if (temp)
        if (auto* body = temp->getComponent<RigidBody>()) body->setKinematic(true);
    HoodScript* hood = HoodScript::instance.get();
    if (hood) HoodScript::slideIn(hood->gameComplete.get(), 0.5f);
    // Goes through the HUD, so an open pause menu or ad keeps its own hold on the clock.
    HoodScript::setWorldTimeScale(kFrozenScale);
    co_await WaitForSecondsRealtime{1};
    // Looked up again after each wait, as the HUD may have gone in the meantime.
    hood = HoodScript::instance.get();
    if (hood) {
        // Stops the passenger countdown, so no passenger can be lost during the landing.
        hood->picDone = false;
        hood->hideControls();
        if (hood->passengerdropPanel1) hood->passengerdropPanel1->setActive(true);
    }
    co_await WaitForSecondsRealtime{0.5f};
    hood = HoodScript::instance.get();
    if (hood) hood->endAsComplete();
    // The drop-off sequence waits in game time and holds the HUD until it ends, so
    // the world runs at normal speed again from here.
    HoodScript::setWorldTimeScale(1);
}

void Planeland::reflect(Reflection<Planeland>& r) { r.field("temp", &Planeland::temp); }

} // namespace bl
