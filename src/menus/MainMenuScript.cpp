/*
 * Applies the stored mute and the sleep setting as the menu is created, then lets the back key
 * toggle the exit panel. `isExit` mirrors that panel's visibility, so `ExitButton` and `NoExit`
 * must change both together; the back key goes through the same two methods as the buttons.
 */
#include "menus/MainMenuScript.h"

#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Show.h"
#include "platform/services/Application.h"
#include "platform/services/OpenUrl.h"
#include "state/Keys.h"
#include "state/Scenes.h"

namespace bl {

void MainMenuScript::awake() {
    // Only the two known values act; anything else leaves the volume as it is.
    const int32_t sound = prefs::getInt(keys::Sound);
    // The stored value works as a mute flag: 0 means full volume and 1 means silence.
    if (sound == 0) Audio::setVolume(1);
    else if (sound == 1) Audio::setVolume(0);
    Application::setSleepTimeout(Application::SleepTimeout::NeverSleep);
}

void MainMenuScript::start() { isExit = false; }

void MainMenuScript::update() {
    // Each press takes one branch, so a single press cannot open the panel and close it again.
    if (!Input::backKeyDown()) return;
    if (!isExit) ExitButton();
    else NoExit();
}

void MainMenuScript::ExitButton() {
    isExit = true;
    show(exitPanel, true);
}
void MainMenuScript::YesExit() { Application::quit(); }
void MainMenuScript::NoExit() {
    show(exitPanel, false);
    isExit = false;
}

void MainMenuScript::PlayFunction() {
    show(loading, true);
    // Loads asynchronously, with the loading picture already switched on by the line above.
    loadSceneAsync(scenes::VehicleSelection);
}

void MainMenuScript::RateUsFun(const std::string& rateUsString) { OpenUrl::open(rateUsString); }
void MainMenuScript::MoreApps(const std::string& moreApps) { OpenUrl::open(moreApps); }

void MainMenuScript::reflect(Reflection<MainMenuScript>& r) {
    r.field("exitPanel", &MainMenuScript::exitPanel);
    r.field("loading", &MainMenuScript::loading);
    r.method("ExitButton", &MainMenuScript::ExitButton);
    r.method("YesExit", &MainMenuScript::YesExit);
    r.method("NoExit", &MainMenuScript::NoExit);
    r.method("PlayFunction", &MainMenuScript::PlayFunction);
    r.method("RateUsFun", &MainMenuScript::RateUsFun);
    r.method("MoreApps", &MainMenuScript::MoreApps);
}

} // namespace bl
