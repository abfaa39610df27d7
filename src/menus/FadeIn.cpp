/*
 * start launches one routine that begins the fade, waits a fixed time without watching it, then
 * asks for the next scene.
 */
#include "menus/FadeIn.h"

#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"

namespace bl {

void FadeIn::start() { startRoutine(run()); }

Routine FadeIn::run() {
    // In case the scene before left time paused or slowed.
    Time::setTimeScale(1);
    if (Image* img = splashImage.get()) {
        // Cleared before the object is switched on, so the image cannot flash up opaque.
        img->rendererAlpha = 0;
        img->object().setActive(true);
        tween::crossFadeAlpha(*img, 1, time);
    }
    co_await WaitForSeconds{kLoadAfter};
    loadSceneAsync(loadLevel);
}

void FadeIn::reflect(Reflection<FadeIn>& r) {
    r.field("splashImage", &FadeIn::splashImage);
    r.field("loadLevel", &FadeIn::loadLevel);
    r.field("time", &FadeIn::time);
}

} // namespace bl
