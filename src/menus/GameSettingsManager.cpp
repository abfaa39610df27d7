/*
 * Keeps the settings panel, the running game and the stored preferences in step. Enabling the
 * panel loads the stored values into working copies and widgets. Arrows, sliders and steering
 * buttons then act on the game at once, while the preferences wait for SaveSettings to commit
 * everything in one batch; CancelSettings loads the stored values back. For graphics and controls,
 * the tempValueof fields hold the choice on show and the Final_Value fields the one to be saved.
 * applyStoredSettings brings stored values into force without touching the panel's widgets.
 */
#include "menus/GameSettingsManager.h"

#include <algorithm>
#include <cmath>

#include "menus/AudioController.h"
#include "platform/audio/Audio.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Quality.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Show.h"
#include "platform/ui/UiRenderer.h"
#include "platform/vehicle/VehicleInput.h"
#include "state/Keys.h"

namespace bl {

namespace {

// The range check to make before a number indexes a caption table or is cast to InputMode.
bool isChoice(int n) { return n >= 0 && n <= 2; }

// Switched off and not interactable, or both on again.
void setButton(Button* b, bool on) {
    if (!b) return;
    b->setEnabled(on);
    b->interactable = on;
}
void setButton(const Ref<Button>& b, bool on) { setButton(b.get(), on); }
// A null object, or one without a Button, is passed over.
void setButtonOf(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* obj = o.get()) setButton(obj->getComponent<Button>(), on);
}

// Both arrows of a three-way choice: no way left at 0, no way right at 2.
void arrowStates(const Ref<Button>& left, const Ref<Button>& right, int n) {
    // A number out of range leaves both arrows as they were. At 1 both are on.
    if (!isChoice(n)) return;
    setButton(left, n != 0);
    setButton(right, n != 2);
}

// A null string leaves the label alone, which is how an out-of-range number from graphicsText or
// controlsText ends up changing nothing.
void setText(const Ref<Text>& t, const char* s) {
    if (Text* txt = t.get(); txt && s) txt->text = s;
}

// Stored volumes and sensitivity come from the prefs file: keep them in range.
float unit(float v, float fallback) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : fallback; }

// The choices are held in float fields; this turns them back into whole numbers. NaN and infinity
// give 0, since lround has no defined result for them.
int rounded(float v) { return std::isfinite(v) ? int(std::lround(v)) : 0; }

// Without a slider in the scene the caller's current value stands.
float sliderValue(const Ref<Slider>& s, float fallback) { return s ? s->value : fallback; }

} // namespace

// Returns null outside 0 to 2, so check before using the result as a string.
const char* GameSettingsManager::graphicsText(int n) {
    static const char* const kText[] = {"LOW", "MEDIUM", "HIGH"};
    return isChoice(n) ? kText[n] : nullptr;
}

// The order must match InputMode, because the same number picks the caption here and is cast to
// the mode elsewhere.
const char* GameSettingsManager::controlsText(int n) {
    static const char* const kText[] = {"BUTTON", "STEERING", "TILT"};
    return isChoice(n) ? kText[n] : nullptr;
}

void GameSettingsManager::applyStoredSettings() {
    // A device that never opened the panel has only "Graphics" to go by (missing
    // reads LOW, as the panel would show it); the other keys mean something only
    // once the first-run defaults are written.
    Quality::setLevel(prefs::getInt(keys::Graphics));
    // Any number but 0, 1 or 2 leaves the present steering mode in force.
    if (int c = prefs::getInt(keys::Controls); isChoice(c)) VehicleInput::setGlobalMode(InputMode(c));
    if (prefs::getInt(keys::FirstRunSet) == 1) {
        // Applied after the graphics level, the order stepGfx keeps too. A number other than 0 or
        // 1 changes nothing.
        if (int s = prefs::getInt(keys::Shadow); s == 0 || s == 1) Quality::setShadows(s == 1);
        // unit pulls a stored 1.7 down to 1 and replaces NaN with the fallback.
        VehicleInput::setSensitivity(unit(prefs::getFloat(keys::Sensitivity), kDefaultSensitivity));
        AudioController::setMusicVolume(unit(prefs::getFloat(keys::GameSound), 1));
        Audio::setBusVolume(AudioBus::Effects, unit(prefs::getFloat(keys::ClickSound), 1));
    }
    BL_INFO("settings: graphics ", graphicsText(Quality::level()), ", shadows ", Quality::shadows() ? "on" : "off",
            ", steering ", controlsText(int(VehicleInput::globalMode())), ", sensitivity ",
            VehicleInput::sensitivity(), ", music volume ", AudioController::musicVolume());
}

void GameSettingsManager::awake() {
    if (!instance) instance = this;
}

void GameSettingsManager::onEnable() {
    // A panel closed while a steering button is held may never hear of the release; a flag left
    // set would keep update moving the slider.
    isLeftSteer = isRightSteer = false;
    // First run only. Graphics and Controls are not written here, so they go on reading as
    // missing, which shows as LOW and BUTTON. The flag itself is set at the end of SettingsCheck,
    // after these defaults are committed.
    if (prefs::getInt(keys::FirstRunSet) == 0) {
        steerValue = saveValueSteer = newValueSteer = kDefaultSensitivity;
        soundsValue = saveSoundValue = 1;
        musicValue = saveMusicValue = 1;
        PrefsBatch b;
        b.setInt(keys::Shadow, 1)
            .setFloat(keys::Sensitivity, kDefaultSensitivity)
            .setFloat(keys::ClickSound, 1)
            .setFloat(keys::GameSound, 1);
        prefs::commit(b);
    }
    // All the copies start from the stored number, so a SAVE with nothing touched stores the same
    // choices again.
    gfxValue = tempValueofGraphics = graphicsFinal_Value = float(prefs::getInt(keys::Graphics));
    crtValue = tempValueofCrt = crtFinal_Value = float(prefs::getInt(keys::Controls));
    ShadowValue = prefs::getInt(keys::Shadow);
    SettingsCheck();
}

// Pushes the stored values into the widgets and the running game. onEnable and CancelSettings
// share it, and both load the graphics, controls and shadow choices themselves beforehand.
void GameSettingsManager::SettingsCheck() {
    applySound(unit(prefs::getFloat(keys::ClickSound), 1));
    // The apply functions do not touch the copies that SaveSettings writes, so each is brought
    // level here.
    saveSoundValue = soundsValue;
    applyMusic(unit(prefs::getFloat(keys::GameSound), 1));
    saveMusicValue = musicValue;

    setSteerValue(unit(prefs::getFloat(keys::Sensitivity), kDefaultSensitivity));
    saveValueSteer = newValueSteer = steerValue;
    float fill = sliderValue(SteeringFill, steerValue);
    if (fill < 1) setButtonOf(SteerLeft, true);
    if (fill > 0) setButtonOf(SteerRight, true);

    const int g = prefs::getInt(keys::Graphics);
    if (isChoice(g)) {
        setText(gfxTXT, graphicsText(g));
        OnGraphicButtons();
    }
    Quality::setLevel(g);

    const int c = prefs::getInt(keys::Controls);
    if (isChoice(c)) {
        setText(crtTXT, controlsText(c));
        VehicleInput::setGlobalMode(InputMode(c));
        OnControlButtons();
    }

    applyStoredShadow();
    // From now on applyStoredSettings also applies the shadow, sensitivity and volume keys, and
    // onEnable no longer writes defaults.
    prefs::setInt(keys::FirstRunSet, 1);
}

// A stored number other than 0 or 1 leaves both the shadows and the panel's pair of objects as
// they are.
void GameSettingsManager::applyStoredShadow() {
    const int s = prefs::getInt(keys::Shadow);
    if (s == 0) {
        Quality::setShadows(false);
        showShadow(false);
    } else if (s == 1) {
        Quality::setShadows(true);
        showShadow(true);
    }
}

// Exactly one of the pair is on show at a time.
void GameSettingsManager::showShadow(bool on) {
    show(ShadowOnObj, on);
    show(ShadowOffObj, !on);
}

// Sets the working value, the slider, the panel's own source and the effects bus together. It does
// not touch saveSoundValue, which is left to the caller.
void GameSettingsManager::applySound(float v) {
    soundsValue = v;
    // Set without notifying, so moving the slider from code does not count as a change made by the
    // player.
    if (Slider* s = soundSlider.get()) s->setValueWithoutNotify(v);
    if (AudioSource* a = sound.get()) a->setVolume(v);
    // Every effect of the game follows it: the level's engine, horn, warning and doors too.
    Audio::setBusVolume(AudioBus::Effects, v);
}

void GameSettingsManager::applyMusic(float v) {
    musicValue = v;
    if (Slider* s = musicSlider.get()) s->setValueWithoutNotify(v);
    if (AudioSource* a = music.get()) a->setVolume(v);
    // The music itself plays on the object that survives scene loads.
    AudioController::setMusicVolume(v);
}

// Leaves saveValueSteer and newValueSteer to the caller.
void GameSettingsManager::setSteerValue(float v) {
    steerValue = v;
    if (Slider* s = SteeringFill.get()) s->setValueWithoutNotify(v);
    VehicleInput::setSensitivity(steerValue);
}

// Works from the stored level and resets the choice on show to it; OnGr sets the same arrows from
// the choice on show.
void GameSettingsManager::OnGraphicButtons() {
    const int g = prefs::getInt(keys::Graphics);
    if (!isChoice(g)) return;
    arrowStates(leftGfxButton, rightGfxButton, g);
    tempValueofGraphics = float(g);
}

// The controls' counterpart of OnGraphicButtons, which also picks the icon of the stored mode.
void GameSettingsManager::OnControlButtons() {
    const int c = prefs::getInt(keys::Controls);
    if (!isChoice(c)) return;
    arrowStates(leftCrtButton, rightCrtButton, c);
    tempValueofCrt = float(c);
    showControl(c);
}

// Hides every icon before showing one, so two are never lit together. A list too short for n
// leaves none showing.
void GameSettingsManager::showControl(int n) {
    for (const auto& icon : crtIcons) show(icon, false);
    if (n >= 0 && n < int(crtIcons.size())) show(crtIcons[size_t(n)], true);
}

void GameSettingsManager::OnGr() { arrowStates(leftGfxButton, rightGfxButton, rounded(tempValueofGraphics)); }

// Brings the mode on show into force at once, before it is saved.
void GameSettingsManager::OnCrt() {
    const int n = rounded(tempValueofCrt);
    if (!isChoice(n)) return;
    VehicleInput::setGlobalMode(InputMode(n));
    arrowStates(leftCrtButton, rightCrtButton, n);
    showControl(n);
}

void GameSettingsManager::SetGfxRight() { stepGfx(+1); }
void GameSettingsManager::SetGfxLeft() { stepGfx(-1); }
void GameSettingsManager::SetCrtRight() { stepCrt(+1); }
void GameSettingsManager::SetCrtLeft() { stepCrt(-1); }

// Caption, level and arrows change at once, but nothing is stored until SaveSettings. From 1 a
// step of +1 gives 2, HIGH, and a further one stays at 2.
void GameSettingsManager::stepGfx(int delta) {
    // The arrows are disabled at the ends; a call from elsewhere still cannot step
    // past them, so an impossible level is never saved.
    const int n = std::clamp(rounded(tempValueofGraphics) + delta, 0, 2);
    tempValueofGraphics = float(n);
    setText(gfxTXT, graphicsText(n));
    Quality::setLevel(n);
    graphicsFinal_Value = float(n);
    OnGr();
    // Comes after setLevel so that the stored shadow choice prevails if the level brings its own.
    applyStoredShadow();
}

// Works like stepGfx; OnCrt hands the new mode to the vehicle input and changes the icon.
void GameSettingsManager::stepCrt(int delta) {
    const int n = std::clamp(rounded(tempValueofCrt) + delta, 0, 2);
    tempValueofCrt = float(n);
    setText(crtTXT, controlsText(n));
    crtFinal_Value = float(n);
    OnCrt();
}

// Shadows switch at once; ShadowValue carries the choice to SaveSettings.
void GameSettingsManager::ShadowOn() {
    ShadowValue = 1;
    Quality::setShadows(true);
    showShadow(true);
}

void GameSettingsManager::ShadowOff() {
    ShadowValue = 0;
    Quality::setShadows(false);
    showShadow(false);
}

// Takes the slider's value as the player moves it and applies it straight away. Only the working
// copies change, so CancelSettings can still bring back the stored volume.
void GameSettingsManager::OnSoundSlider() {
    float v = sliderValue(soundSlider, soundsValue);
    soundsValue = saveSoundValue = v;
    if (AudioSource* a = sound.get()) a->setVolume(v);
    Audio::setBusVolume(AudioBus::Effects, v);
}

void GameSettingsManager::OnMusicSlider() {
    float v = sliderValue(musicSlider, musicValue);
    musicValue = saveMusicValue = v;
    if (AudioSource* a = music.get()) a->setVolume(v);
    AudioController::setMusicVolume(v);
}

// Press and release only set flags; update does the moving, so holding a button sweeps the slider.
void GameSettingsManager::SteerLeftDown() { isLeftSteer = true; }
void GameSettingsManager::SteerLeftUp() { isLeftSteer = false; }
void GameSettingsManager::SteerRightDown() { isRightSteer = true; }
void GameSettingsManager::SteerRightUp() { isRightSteer = false; }

void GameSettingsManager::update() {
    // Per frame, not per second: the step follows the frame rate.
    if (isLeftSteer) steerDecrease();
    // With both buttons held, both steps run in the same frame and cancel out in mid-range.
    if (isRightSteer) steerIncrease();
}

void GameSettingsManager::steerDecrease() {
    Slider* s = SteeringFill.get();
    // Written as a negated test so that NaN is refused along with 0 and less.
    if (!s || !(s->value > 0)) return;
    s->setValue(s->value - kSteerStep);
    // Read back from the slider and not computed, so any limit the slider applies is what the
    // steering gets and what is saved.
    steerValue = newValueSteer = s->value;
    VehicleInput::setSensitivity(steerValue);
    if (s->value <= 0.1f) setButtonOf(SteerLeft, false);
    // After a step down there is room to go up again, so the right button comes back on.
    setButtonOf(SteerRight, true);
    saveValueSteer = steerValue;
}

void GameSettingsManager::steerIncrease() {
    Slider* s = SteeringFill.get();
    // The mirror of steerDecrease: it stops at 1 and refuses NaN in the same way.
    if (!s || !(s->value < 1)) return;
    s->setValue(s->value + kSteerStep);
    steerValue = newValueSteer = s->value;
    VehicleInput::setSensitivity(steerValue);
    if (s->value == 1.0f) setButtonOf(SteerRight, false);
    setButtonOf(SteerLeft, true);
    saveValueSteer = steerValue;
}

void GameSettingsManager::SaveSettings() {
    // The panel's choices are saved together: a restart finds all of them or the ones before.
    PrefsBatch b;
    b.setInt(keys::Graphics, rounded(graphicsFinal_Value))
        .setInt(keys::Controls, rounded(crtFinal_Value))
        .setFloat(keys::ClickSound, saveSoundValue)
        .setFloat(keys::GameSound, saveMusicValue)
        .setFloat(keys::Sensitivity, saveValueSteer)
        .setInt(keys::Shadow, ShadowValue);
    // The result only chooses the message; the panel is refreshed either way.
    const bool saved = prefs::commit(b);
    // Must follow the commit, because it reads the shadow and volume settings back from the
    // preferences.
    CheckBeforeSavingSettings();
    // The player sees the choice taken (the panel's SAVE button closes it too), and is not told it
    // was saved when it was not.
    Toast::show(saved ? "Settings saved" : "Progress can't be saved right now");
}

// Draws on two sources: shadows and volumes come from the preferences, while sensitivity, graphics
// and controls come from the panel's working values.
void GameSettingsManager::CheckBeforeSavingSettings() {
    applyStoredShadow();
    applySound(unit(prefs::getFloat(keys::ClickSound), 1));
    applyMusic(unit(prefs::getFloat(keys::GameSound), 1));
    VehicleInput::setSensitivity(saveValueSteer);

    const int g = rounded(tempValueofGraphics);
    setText(gfxTXT, graphicsText(g));
    OnGr();
    Quality::setLevel(g);

    // Keeps the caption and the mode together: a number out of range changes neither.
    if (isChoice(rounded(tempValueofCrt))) {
        setText(crtTXT, controlsText(rounded(tempValueofCrt)));
        OnCrt();
    }
}

void GameSettingsManager::CancelSettings() {
    // The choices to save go back to the stored ones with the widgets, so a
    // SAVE right after CANCEL stores what the panel shows.
    gfxValue = tempValueofGraphics = graphicsFinal_Value = float(prefs::getInt(keys::Graphics));
    crtValue = tempValueofCrt = crtFinal_Value = float(prefs::getInt(keys::Controls));
    ShadowValue = prefs::getInt(keys::Shadow);
    // Restores volumes and sensitivity along with their copies for saving, which the lines above
    // do not cover.
    SettingsCheck();
}

// The next time the panel is enabled, onEnable reloads the stored values, so choices not saved are
// dropped then.
void GameSettingsManager::ClosePanel() { object().setActive(false); }

// Working values and the two held-button flags are left out, since onEnable and SettingsCheck fill
// them each time the panel opens.
void GameSettingsManager::reflect(Reflection<GameSettingsManager>& r) {
    r.field("soundSlider", &GameSettingsManager::soundSlider)
        .field("sound", &GameSettingsManager::sound)
        .field("musicSlider", &GameSettingsManager::musicSlider)
        .field("music", &GameSettingsManager::music)
        .field("leftGfxButton", &GameSettingsManager::leftGfxButton)
        .field("rightGfxButton", &GameSettingsManager::rightGfxButton)
        .field("gfxTXT", &GameSettingsManager::gfxTXT)
        .field("ShadowOffObj", &GameSettingsManager::ShadowOffObj)
        .field("ShadowOnObj", &GameSettingsManager::ShadowOnObj)
        .field("leftCrtButton", &GameSettingsManager::leftCrtButton)
        .field("rightCrtButton", &GameSettingsManager::rightCrtButton)
        .field("crtTXT", &GameSettingsManager::crtTXT)
        .field("crtIcons", &GameSettingsManager::crtIcons)
        .field("SteeringFill", &GameSettingsManager::SteeringFill)
        .field("SteerLeft", &GameSettingsManager::SteerLeft)
        .field("SteerRight", &GameSettingsManager::SteerRight);
    // Each steering button has a Down and an Up entry, because the sweep needs both the press and
    // the release.
    r.method("SetGfxLeft", &GameSettingsManager::SetGfxLeft)
        .method("SetGfxRight", &GameSettingsManager::SetGfxRight)
        .method("SetCrtLeft", &GameSettingsManager::SetCrtLeft)
        .method("SetCrtRight", &GameSettingsManager::SetCrtRight)
        .method("ShadowOn", &GameSettingsManager::ShadowOn)
        .method("ShadowOff", &GameSettingsManager::ShadowOff)
        .method("OnSoundSlider", &GameSettingsManager::OnSoundSlider)
        .method("OnMusicSlider", &GameSettingsManager::OnMusicSlider)
        .method("SteerLeftDown", &GameSettingsManager::SteerLeftDown)
        .method("SteerLeftUp", &GameSettingsManager::SteerLeftUp)
        .method("SteerRightDown", &GameSettingsManager::SteerRightDown)
        .method("SteerRightUp", &GameSettingsManager::SteerRightUp)
        .method("SaveSettings", &GameSettingsManager::SaveSettings)
        .method("CancelSettings", &GameSettingsManager::CancelSettings)
        .method("ClosePanel", &GameSettingsManager::ClosePanel)
        .method("OnGraphicButtons", &GameSettingsManager::OnGraphicButtons)
        .method("OnControlButtons", &GameSettingsManager::OnControlButtons)
        .method("OnGr", &GameSettingsManager::OnGr)
        .method("OnCrt", &GameSettingsManager::OnCrt);
}

} // namespace bl
