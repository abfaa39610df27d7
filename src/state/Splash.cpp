/*
 * Reports the start before OnStart() begins its wait, so leaving during the splash comes after the
 * event; the wait suspends a coroutine.
 */
#include "state/Splash.h"

#include "platform/scene/SceneManager.h"
#include "platform/services/Analytics.h"
#include "state/Scenes.h"

namespace bl {

void Splash::start() {
    analytics::get().progression(ProgressionStatus::Start, "Game_Start");
    startRoutine(OnStart());
}

Routine Splash::OnStart() {
    co_await WaitForSecondsRealtime{kWaitSeconds};
    loadScene(scenes::VehicleSelection);
}

void Splash::reflect(Reflection<Splash>&) {}

} // namespace bl
