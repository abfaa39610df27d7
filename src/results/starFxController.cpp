/*
 * Runs a countdown that switches on one star each time it expires, and stops itself through isEnd.
 * Reset hides the stars and clears that state, so update starts over.
 */
#include "results/starFxController.h"

#include "platform/input/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"

namespace bl {

void starFxController::awake() { myStarFxController = this; }

void starFxController::update() {
    if (!isEnd) {
        currentDelay -= Time::deltaTime();
        if (currentDelay <= 0) {
            // ">=" rather than "==": a count the scene set out of range still ends.
            if (currentEa >= ea || currentEa >= int32_t(starFX.size())) {
                isEnd = true;
                currentEa = 0;
                currentDelay = delay;
            } else {
                // With ea 3, delay 0.4 and a first wait of 0.6, stars appear at about 0.6, 1.0 and
                // 1.4 seconds; isEnd follows at 1.8.
                currentDelay = delay;
                if (SceneObject* star = starFX[size_t(currentEa)].get()) star->setActive(true);
                ++currentEa;
            }
        }
    }
    if (Input::getKeyDown("down")) Reset();
}

void starFxController::Reset() {
    for (auto& s : starFX)
        if (SceneObject* star = s.get()) star->setActive(false);
    currentEa = 0;
    isEnd = false;
    // A replay waits delay before its first star, since the scene's first wait has been counted
    // down in this same field.
    currentDelay = delay;
}

void starFxController::reflect(Reflection<starFxController>& r) {
    r.field("starFX", &starFxController::starFX);
    r.field("ea", &starFxController::ea);
    r.field("delay", &starFxController::delay);
    r.field("currentDelay", &starFxController::currentDelay);
    r.method("Reset", &starFxController::Reset);
}

} // namespace bl
