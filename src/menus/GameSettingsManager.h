#pragma once
// The settings panel of "Vehicle Selection": graphics level (LOW / MEDIUM / HIGH),
// shadows on or off, steering style (BUTTON / STEERING / TILT), steering
// sensitivity and the effects and music volumes. Every choice takes effect at once
// as a preview; SAVE stores it, CANCEL goes back to what is stored. Opening the
// panel reloads everything from the prefs store; the very first opening on a
// device writes the defaults ("Shadow" 1, "Sensitivity" 0.4, "ClickSound" 1,
// "GameSound" 1), while "Graphics" and "Controls" stay unwritten until the first
// save and read as LOW and BUTTON.
//
// The engine settings the panel previews (quality level, global shadows, steering
// mode, sensitivity) are process-wide, so an unsaved preview stays in force until
// the panel next applies the stored settings. applyStoredSettings() puts the
// stored choices into the engine when the game starts.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <cstdint>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace bl {

class GameSettingsManager : public Component {
public:
    static inline Ref<GameSettingsManager> instance;

    Ref<Slider> soundSlider;
    Ref<AudioSource> sound;
    float soundsValue = 0, saveSoundValue = 0;
    Ref<Slider> musicSlider;
    Ref<AudioSource> music;
    float musicValue = 0, saveMusicValue = 0;

    Ref<Button> leftGfxButton, rightGfxButton;
    float gfxValue = 0, tempValueofGraphics = 0, graphicsFinal_Value = 0;
    Ref<Text> gfxTXT;

    Ref<SceneObject> ShadowOffObj, ShadowOnObj;
    int32_t ShadowValue = 0;

    Ref<Button> leftCrtButton, rightCrtButton;
    float crtValue = 0, tempValueofCrt = 0, crtFinal_Value = 0;
    Ref<Text> crtTXT;
    std::vector<Ref<SceneObject>> crtIcons;

    Ref<Slider> SteeringFill;
    Ref<SceneObject> SteerLeft, SteerRight;
    float steerValue = 0, saveValueSteer = 0, newValueSteer = 0;
    bool isLeftSteer = false, isRightSteer = false;

    // The sensitivity moves this much per frame while a step button is held.
    static constexpr float kSteerStep = 0.003f;
    static constexpr float kDefaultSensitivity = 0.4f;

    static const char* graphicsText(int n); // "LOW", "MEDIUM", "HIGH"; null outside 0..2
    static const char* controlsText(int n); // "BUTTON", "STEERING", "TILT"; null outside 0..2

    // The stored graphics level, shadows, steering style, sensitivity and music
    // volume into the engine, without touching any panel (start of the game).
    static void applyStoredSettings();

    void awake() override;
    void onEnable() override;
    void update() override;

    // Buttons.
    void SetGfxLeft();
    void SetGfxRight();
    void SetCrtLeft();
    void SetCrtRight();
    void ShadowOn();
    void ShadowOff();
    void OnSoundSlider();
    void OnMusicSlider();
    void SteerLeftDown();
    void SteerLeftUp();
    void SteerRightDown();
    void SteerRightUp();
    void SaveSettings();
    void CancelSettings();
    // Hides the panel (its close button, where no main menu is there to do it).
    void ClosePanel();

    // Arrow and icon states.
    void OnGraphicButtons();
    void OnControlButtons();
    void OnGr();
    void OnCrt();

    static void reflect(Reflection<GameSettingsManager>& r);

private:
    // One press of a graphics / steering-style arrow (+1 right, -1 left).
    void stepGfx(int delta);
    void stepCrt(int delta);
    void SettingsCheck();
    void CheckBeforeSavingSettings();
    void steerDecrease();
    void steerIncrease();
    void applyStoredShadow();
    void applySound(float v);
    void applyMusic(float v);
    void setSteerValue(float v);
    void showShadow(bool on);
    void showControl(int n);
};

} // namespace bl
