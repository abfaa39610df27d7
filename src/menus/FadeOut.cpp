/*
 * start launches one routine that begins the fade, waits for the same length of time, then
 * switches the image's object off.
 */
#include "menus/FadeOut.h"

#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"

namespace bl {

void FadeOut::start() { startRoutine(run()); }

Routine FadeOut::run() {
    if (Image* img = splashImage.get()) tween::crossFadeAlpha(*img, 0, time);
    co_await WaitForSeconds{time};
    // Looked up again, as the image may have gone during the wait.
    if (Image* img = splashImage.get()) img->object().setActive(false);
}

void FadeOut::reflect(Reflection<FadeOut>& r) {
    r.field("splashImage", &FadeOut::splashImage);
    r.field("time", &FadeOut::time);
}

} // namespace bl
