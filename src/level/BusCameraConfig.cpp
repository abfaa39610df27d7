#include "level/BusCameraConfig.h"

#include "level/HoodScript.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"

namespace bl {

void BusCameraConfig::awake() { instance = this; }

void BusCameraConfig::onCollisionEnter(SceneObject& other) {
    if (other.compareTag("Passengers")) fail("You Killed Person.");
}

void BusCameraConfig::onTriggerEnter(SceneObject& other) {
    if (other.compareTag("Water")) fail(nullptr);
}

void BusCameraConfig::fixedUpdate() {
    // The town has walls at its edge, but a bus that gets below the road anyway
    // (through a gap, off a ramp) can never drive on: the level ends as a crash.
    if (!fallen_ && transform().position().y < kFallenBelow) {
        fallen_ = true;
        fail(fallText.c_str());
    }
}

void BusCameraConfig::fail(const char* message) {
    HoodScript* hood = HoodScript::instance.get();
    // Only the first way the level ends counts; a hazard after it changes nothing.
    if (hood && !hood->claimOutcome(HoodScript::Ending::Crash)) return;
    HoodScript::setWorldTimeScale(kSlowMotion);
    if (hood) {
        if (message)
            if (Text* t = hood->gameFailedText()) t->text = message;
        hood->hideControls();
        HoodScript::slideIn(hood->gameFailed.get());
    }
    tween::delayedCall(kFailDelay, [this] { GameFailedWithPassengerKilled(); }).ignoreTimeScale().target(*this);
}

void BusCameraConfig::GameFailedWithPassengerKilled() {
    HoodScript* hood = HoodScript::instance.get();
    if (hood) HoodScript::slideOut(hood->gameFailed.get());
    HoodScript::setWorldTimeScale(1);
    if (hood) hood->endAsCrash();
}

void BusCameraConfig::reflect(Reflection<BusCameraConfig>& r) {
    r.field("splinesHolder", &BusCameraConfig::splinesHolder);
    r.field("sideCamera", &BusCameraConfig::sideCamera);
    r.field("gate", &BusCameraConfig::gate);
    r.field("fallText", &BusCameraConfig::fallText);
    r.method("GameFailedWithPassengerKilled", &BusCameraConfig::GameFailedWithPassengerKilled);
}

} // namespace bl
