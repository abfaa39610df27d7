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

void BusCameraConfig::fail(const char* message) {
    Time::setTimeScale(kSlowMotion);
    HoodScript* hood = HoodScript::instance.get();
    if (hood) {
        if (message)
            if (Text* t = hood->gameFailedText()) t->text = message;
        hood->hideControls();
        if (hood->gameFailed)
            tween::moveAnchored(*hood->gameFailed, Vec3(0, 0, 0), 1).ease(Ease::Spring).ignoreTimeScale();
    }
    tween::delayedCall(kFailDelay, [this] { GameFailedWithPassengerKilled(); }).ignoreTimeScale().target(*this);
}

void BusCameraConfig::GameFailedWithPassengerKilled() {
    HoodScript* hood = HoodScript::instance.get();
    if (hood && hood->gameFailed)
        tween::moveAnchored(*hood->gameFailed, Vec3(-2000, 0, 0), 1).ease(Ease::Spring).ignoreTimeScale();
    Time::setTimeScale(1);
    if (hood) hood->gameOver = true;
}

void BusCameraConfig::reflect(Reflection<BusCameraConfig>& r) {
    r.field("splinesHolder", &BusCameraConfig::splinesHolder);
    r.field("sideCamera", &BusCameraConfig::sideCamera);
    r.field("gate", &BusCameraConfig::gate);
    r.method("GameFailedWithPassengerKilled", &BusCameraConfig::GameFailedWithPassengerKilled);
}

} // namespace bl
