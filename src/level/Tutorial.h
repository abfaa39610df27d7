#pragma once
// The first-run tutorial of level 1: reveals the HUD's controls one at a time, each
// with a hint the player taps to move on; after the tenth hint, or at once on a
// skip, the overlay closes, the driving controls open and "On" = 1 is stored.
// The controls are the HUD's real widgets: while the hints run they are seen but the
// driving controls' panel takes no touches.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <array>

#include "platform/audio/Audio.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class Tutorial : public Component {
public:
    static constexpr float kNextDelay = 0.2f; // s of game time between a hint and the next

    Ref<SceneObject> _tutorial, _mainControl;
    Ref<SceneObject> _map, _mapIndicator;
    Ref<SceneObject> _timmer, _timmerIndicator;
    Ref<SceneObject> _pauseBtn, _pauseBtnIndicator;
    Ref<SceneObject> _camera, _cameraIndicator;
    Ref<SceneObject> _horn, _hornIndicator;
    Ref<SceneObject> _race, _raceButtonIndicator;
    Ref<SceneObject> _brake, _brakeIndicator;
    Ref<SceneObject> _left, _leftButtonIndicator;
    Ref<SceneObject> _right, _rightButtonIndicator;
    Ref<SceneObject> _pick, _pickIndicator;
    Ref<AudioSource> _audioSource;

    void start() override;
    void soundBtn();

    void ShowMap();
    void showTime();
    void Pause();
    void showCamera();
    void showHorn();
    void showRaceButton();
    void ShowBrakeButton();
    void ShowLeftButton();
    void ShowRightButton();
    void ShowPickAndDropButton();

    void hideMapIndicator();
    void hideTimeIndicator();
    void hidePauseIndicator();
    void hideCameraCountIndicator();
    void hideHornIndicator();
    void hideRaceIndicator();
    void hideBrakeIndicator();
    void hideLeftIndicator();
    void hideRightIndicator();
    void hidePickIndicator();

    void OnSkip();

    static void reflect(Reflection<Tutorial>& r);

private:
    void show(Ref<SceneObject>& control, Ref<SceneObject>& hint, bool click);
    void hide(Ref<SceneObject>& hint, const char* next);
    void finish();
    std::array<Ref<SceneObject>*, 10> controls();
    void lockControls(bool locked);
};

} // namespace bl
