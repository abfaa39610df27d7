/*
 * Plays the boarding and drop-off cutscenes as a chain of fade panels. Enabling a sequence fades
 * its splash image in and starts a routine that, after a short delay, calls the subclass's action;
 * that rearranges cameras, door and passengers behind the image, then fades it out. Fading and
 * FadingDrop1 open the scene and later switch to a second panel, while Fading1 and FadingDrop2
 * give the bus back to the player. The state they share lives in the HoodScript, GameManager and
 * BusCameraConfig singletons, and each step skips itself when what it needs is not there.
 */
#include "level/Fading.h"

#include "level/BusCameraConfig.h"
#include "level/GameManager.h"
#include "level/HoodScript.h"
#include "level/RayCastControllerScript.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/spline/SplineFollower.h"
#include "platform/spline/SplinePath.h"
#include "platform/tween/Tween.h"
#include "state/Keys.h"

namespace bl {

// ---------------------------------------------------------------- shared steps

HoodScript* FadeSequence::hood() { return HoodScript::instance.get(); }
GameManager* FadeSequence::manager() { return GameManager::instance.get(); }

std::vector<SceneObject*> FadeSequence::passengersOf(SceneObject* point) {
    std::vector<SceneObject*> out;
    if (!point) return out;
    // The passenger group is found by its place among the parking point's children, so the order
    // in the scene matters: child 1 is switched on after boarding and child 2 holds the
    // passengers.
    Transform* group = point->transform.child(2);
    if (!group) return out;
    // At most three passengers are used. An empty result is normal and callers just loop over
    // nothing.
    for (int i = 0; i < group->childCount() && i < 3; ++i) out.push_back(&group->child(i)->object());
    return out;
}

void FadeSequence::setMainCamera(bool enabled) {
    if (HoodScript* h = hood(); h && h->mainCamera) h->mainCamera->setEnabled(enabled);
}

void FadeSequence::setSideCamera(bool active) {
    if (auto* cfg = BusCameraConfig::instance.get(); cfg && cfg->sideCamera) cfg->sideCamera->setActive(active);
}

void FadeSequence::setDoor(bool open) {
    auto* cfg = BusCameraConfig::instance.get();
    if (!cfg || !cfg->gate) return;
    if (auto* anim = cfg->gate->getComponent<Animator>()) {
        // The two flags are set as a pair, so the animator never sees both true.
        anim->setBool("DoorOpen", open);
        anim->setBool("DoorClose", !open);
    }
}

void FadeSequence::setBusTrigger(bool trigger) {
    GameManager* gm = manager();
    if (!gm || !gm->Vehicle) return;
    if (auto* box = gm->Vehicle->getComponent<BoxCollider>()) box->setTrigger(trigger);
}

void FadeSequence::releaseBus() {
    GameManager* gm = manager();
    if (!gm || !gm->Vehicle) return;
    if (auto* body = gm->Vehicle->getComponent<RigidBody>()) body->setConstraints(RigidbodyConstraints::None);
}

void FadeSequence::showControls() {
    if (HoodScript* h = hood(); h && h->controls) {
        h->controls->alpha = 1;
        h->controls->blocksRaycasts = true;
    }
}

void FadeSequence::onEnable() {
    Image* img = splashImage.get();
    if (img) {
        // Made transparent before the object is switched on, so the splash cannot show at full
        // strength first.
        img->rendererAlpha = 0;
        img->object().setActive(true);
    }
    // In both cases the pause goes up within this call; hold() only decides on which side of the
    // crossfade's start. Fading1 and FadingDrop2 lower it again.
    if (hold() == Hold::BeforeFade)
        if (HoodScript* h = hood()) h->isPause = true;
    if (img) tween::crossFadeAlpha(*img, 1, timeforfadeIn);
    if (hold() == Hold::AfterFade)
        if (HoodScript* h = hood()) h->isPause = true;
    startRoutine(run());
}

Routine FadeSequence::run() {
    // Switching the panel off during this wait ends the routine, and action is then not called.
    co_await WaitForSeconds{kActionDelay};
    action();
}

void FadeSequence::fadeOut() {
    if (Image* img = splashImage.get()) tween::crossFadeAlpha(*img, 0, timeforfadeOut);
}

void FadeSequence::afterRealSeconds(float seconds, void (FadeSequence::*fn)()) {
    // The callback holds a handle, not a bare this, because the sequence may be gone by the time
    // the delay ends.
    Ref<FadeSequence> self(this);
    tween::delayedCall(seconds, [self, fn] {
        if (FadeSequence* s = self.get()) (s->*fn)();
    }).ignoreTimeScale().target(*this);
}

// ---------------------------------------------------------------- boarding

void Fading::action() {
    setMainCamera(false);
    auto* cfg = BusCameraConfig::instance.get();
    // Each passenger takes the path at its own index under this holder: passenger 0 follows child
    // 0, and so on.
    if (cfg && cfg->splinesHolder) cfg->splinesHolder->setActive(true);
    GameManager* gm = manager();
    auto passengers = passengersOf(gm ? gm->currentParkingPoint() : nullptr);
    for (size_t i = 0; i < passengers.size(); ++i) {
        SceneObject& p = *passengers[i];
        if (auto* box = p.getComponent<BoxCollider>()) box->setEnabled(false);
        // This follower outlives boarding: FadingDrop1 uses it again and FadingDrop2 destroys it,
        // so the next boarding can add a new one.
        auto* follower = p.addComponent<SplineFollower>();
        follower->rotateYOnly = true;
        if (cfg && cfg->splinesHolder)
            if (Transform* path = cfg->splinesHolder->transform.child(int(i)))
                follower->setPath(path->object().getComponent<SplinePath>());
        follower->useRigidBody = true;
        if (auto* anim = p.getComponent<Animator>()) anim->setBool("IsParked", true);
    }
    setSideCamera(true);
    setDoor(true);
    int vehicle = prefs::getInt(keys::Vehicle);
    bool quickDoor = vehicle == 1 || vehicle == 5 || vehicle == 6;
    // The wait is in real seconds, so time scale does not stretch it. The cast is needed because
    // C++ does not convert a derived member pointer to a base one by itself; it is valid as the
    // call is made on this same object.
    afterRealSeconds(quickDoor ? 8.0f : 12.0f, static_cast<void (FadeSequence::*)()>(&Fading::EnableSecondFadePanel));
    fadeOut();
}

void Fading::EnableSecondFadePanel() {
    HoodScript* h = hood();
    if (!h) return;
    if (h->passengerpicPanel1) h->passengerpicPanel1->setActive(false);
    // Enabling the second panel comes last, once the first is off, so the two are not up together.
    if (h->passengerpicPanel2) h->passengerpicPanel2->setActive(true);
}

void Fading1::action() {
    fadeOut();
    HoodScript* h = hood();
    GameManager* gm = manager();
    if (h) {
        h->picDone = true;
        // A mytime above passengerTime gives the fixed allowance, otherwise mytime itself is
        // taken: with passengerTime 30, a mytime of 40 gives the constant and 20 gives 20.
        h->passengerTime = h->mytime > h->passengerTime ? HoodScript::kPassengerSecondsAfterBoarding : h->mytime;
        if (h->passengerDropTime) h->passengerDropTime->object().setActive(true);
    }
    setBusTrigger(false);
    if (gm)
        if (SceneObject* point = gm->currentParkingPoint())
            if (Transform* drop = point->transform.child(1)) drop->object().setActive(true);
    releaseBus();
    showControls();
    setSideCamera(false);
    setMainCamera(true);
    setDoor(false);
    Ref<Fading1> self(this);
    // Switching our own panel off ends this component's routines, not this action.
    if (h && h->passengerpicPanel2) h->passengerpicPanel2->setActive(false);
    // A tween and not a routine, because the panel is already off by now. The handle is tested
    // when it fires, one real second later.
    tween::delayedCall(1, [self] {
        if (self) self->DisablePassengers();
    }).ignoreTimeScale();
    if (h) h->isPause = false;
}

void Fading1::DisablePassengers() {
    GameManager* gm = manager();
    if (!gm) return;
    // Only the group is hidden; the passengers keep their followers for the drop-off, where
    // FadingDrop1 shows the group again.
    if (SceneObject* point = gm->currentParkingPoint())
        if (Transform* group = point->transform.child(2)) group->object().setActive(false);
}

// ---------------------------------------------------------------- drop-off

void FadingDrop1::action() {
    GameManager* gm = manager();
    SceneObject* point = gm ? gm->currentParkingPoint() : nullptr;
    if (point)
        if (Transform* group = point->transform.child(2)) group->object().setActive(true);
    for (SceneObject* p : passengersOf(point)) {
        // The path from boarding is kept, and only what happens at its end is changed.
        if (auto* f = p->getComponent<SplineFollower>()) f->endBehavior = SplineFollower::EndBehavior::PingPong;
        if (auto* anim = p->getComponent<Animator>()) anim->setBool("IsParked", true);
    }
    if (auto* rc = RayCastControllerScript::instance.get()) rc->ActivitiesOnPassengerDrop();
    setSideCamera(true);
    setDoor(true);
    // Always 8 seconds here, whichever vehicle is driven, unlike boarding.
    afterRealSeconds(8, static_cast<void (FadeSequence::*)()>(&FadingDrop1::EnableSecondFadePanel));
    fadeOut();
}

void FadingDrop1::EnableSecondFadePanel() {
    HoodScript* h = hood();
    if (!h) return;
    if (h->passengerdropPanel1) h->passengerdropPanel1->setActive(false);
    if (h->passengerdropPanel2) h->passengerdropPanel2->setActive(true);
}

void FadingDrop2::action() {
    setBusTrigger(false);
    GameManager* gm = manager();
    SceneObject* point = nullptr;
    // tempNum is checked against the list, so an index out of range leaves point null and the
    // passenger loop empty.
    if (gm && gm->tempNum >= 0 && gm->tempNum < int(gm->parkingPoints.size()))
        point = gm->parkingPoints[size_t(gm->tempNum)].get();
    if (point) point->setActive(false);
    // The point is already inactive, but its children can still be reached through the transform.
    for (SceneObject* p : passengersOf(point)) {
        if (auto* f = p->getComponent<SplineFollower>()) world().destroy(*f);
        if (auto* anim = p->getComponent<Animator>()) anim->setBool("IsParked", false);
    }
    auto* cfg = BusCameraConfig::instance.get();
    if (cfg && cfg->splinesHolder) cfg->splinesHolder->setActive(false);
    if (gm) {
        // Comes after the followers are destroyed and the splines are off, and before
        // RandomParkingFunction, so the old stop is dealt with first.
        gm->ResetPassengersPositions();
        gm->RandomParkingFunction();
    }
    releaseBus();
    showControls();
    setSideCamera(false);
    setMainCamera(true);
    setDoor(false);
    afterRealSeconds(2, static_cast<void (FadeSequence::*)()>(&FadingDrop2::EnableSecondFadePanel));
    fadeOut();
    // Play resumes at once, while the panel stays up for two more seconds so the fade-out can be
    // seen.
    if (HoodScript* h = hood()) h->isPause = false;
}

void FadingDrop2::EnableSecondFadePanel() {
    HoodScript* h = hood();
    if (h && h->passengerdropPanel2) h->passengerdropPanel2->setActive(false);
    // The chain ends here: no further panel is opened, and GameManager takes over.
    if (GameManager* gm = manager()) gm->MakeFadingLoadingsActive();
}

void Fading::reflect(Reflection<Fading>& r) {
    reflectFade(r);
    // Three classes register this same name, each bound to its own version.
    r.method("EnableSecondFadePanel", &Fading::EnableSecondFadePanel);
}
void Fading1::reflect(Reflection<Fading1>& r) {
    reflectFade(r);
    r.method("DisablePassengers", &Fading1::DisablePassengers);
}
void FadingDrop1::reflect(Reflection<FadingDrop1>& r) {
    reflectFade(r);
    r.method("EnableSecondFadePanel", &FadingDrop1::EnableSecondFadePanel);
}
void FadingDrop2::reflect(Reflection<FadingDrop2>& r) {
    reflectFade(r);
    r.method("EnableSecondFadePanel", &FadingDrop2::EnableSecondFadePanel);
}

} // namespace bl
