#pragma once
// A small title menu: play, an exit confirmation that the back key opens and
// closes, and two link buttons. It also applies the global mute ("Sound") and keeps
// the screen awake while it is up.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class MainMenuScript : public Component {
public:
    Ref<SceneObject> exitPanel;
    Ref<SceneObject> loading;
    bool isExit = false;

    void awake() override;
    void start() override;
    void update() override;

    // Buttons.
    void ExitButton();
    void YesExit();
    void NoExit();
    void PlayFunction();
    void RateUsFun(const std::string& rateUsString);
    void MoreApps(const std::string& moreApps);

    static void reflect(Reflection<MainMenuScript>& r);
};

} // namespace bl
