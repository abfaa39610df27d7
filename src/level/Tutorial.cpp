/*
 * Runs the HUD tour as a chain of paired steps. start puts the widgets away and reveals the map;
 * each hide method but the last then closes its hint and schedules the next reveal by name, so the
 * order of the tour lives in those strings. The chain waits at each hint until its hide method is
 * called. The last hide and OnSkip both end in finish, which brings back the widgets start put
 * away and unlocks the panel, and both store 1 under keys::On.
 */
#include "level/Tutorial.h"

#include "platform/prefs/Prefs.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "state/Keys.h"

namespace bl {

namespace {
// An unset reference is passed over, so a scene that leaves out a widget or a hint still runs the
// remaining steps.
void setActive(Ref<SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}
} // namespace

void Tutorial::start() {
    // The hints point at the HUD's own widgets, which normal play shows from the start:
    // put them away so each appears with its hint. The driving controls' panel is
    // opened so its widgets can be seen, but takes no touches until the end.
    for (Ref<SceneObject>* c : controls()) setActive(*c, false);
    // The panel is locked through its group rather than hidden, as hiding it would hide the
    // widgets inside it as well.
    setActive(_mainControl, true);
    lockControls(true);
    // Must come after the loop above, which would otherwise put the map away again.
    ShowMap();
}

// The one list of widgets that start puts away and finish brings back; a new step's widget belongs
// here too, or it would be on show before its hint. It holds pointers to the members themselves,
// so it is valid only while this component lives.
std::array<Ref<SceneObject>*, 10> Tutorial::controls() {
    return {&_map, &_timmer, &_pauseBtn, &_camera, &_horn, &_race, &_brake, &_left, &_right, &_pick};
}

// Without a panel, or without a CanvasGroup on it, this changes nothing.
void Tutorial::lockControls(bool locked) {
    if (SceneObject* o = _mainControl.get())
        if (auto* group = o->getComponent<CanvasGroup>()) group->interactable = !locked;
}

void Tutorial::soundBtn() {
    if (_audioSource) _audioSource->play();
}

// Reveals the widget together with its hint. Only the first two steps pass click = true; the later
// ones appear silently, after the click that hide played for the step before.
void Tutorial::show(Ref<SceneObject>& control, Ref<SceneObject>& hint, bool click) {
    setActive(control, true);
    setActive(hint, true);
    if (click) soundBtn();
}

// next has to be spelled exactly as reflect registers the method, since the compiler cannot check
// the string.
void Tutorial::hide(Ref<SceneObject>& hint, const char* next) {
    setActive(hint, false);
    soundBtn();
    invoke(next, kNextDelay);
}

void Tutorial::ShowMap() { show(_map, _mapIndicator, true); }
void Tutorial::showTime() { show(_timmer, _timmerIndicator, true); }
void Tutorial::Pause() { show(_pauseBtn, _pauseBtnIndicator, false); }
void Tutorial::showCamera() { show(_camera, _cameraIndicator, false); }
void Tutorial::showHorn() { show(_horn, _hornIndicator, false); }
void Tutorial::showRaceButton() { show(_race, _raceButtonIndicator, false); }
void Tutorial::ShowBrakeButton() { show(_brake, _brakeIndicator, false); }
void Tutorial::ShowLeftButton() { show(_left, _leftButtonIndicator, false); }
void Tutorial::ShowRightButton() { show(_right, _rightButtonIndicator, false); }
void Tutorial::ShowPickAndDropButton() { show(_pick, _pickIndicator, false); }

// To move or add a step, change the strings here: each names the reveal that follows, and a step
// that no string names is never reached from the chain.
void Tutorial::hideMapIndicator() { hide(_mapIndicator, "showTime"); }
void Tutorial::hideTimeIndicator() { hide(_timmerIndicator, "Pause"); }
void Tutorial::hidePauseIndicator() { hide(_pauseBtnIndicator, "showCamera"); }
void Tutorial::hideCameraCountIndicator() { hide(_cameraIndicator, "showHorn"); }
void Tutorial::hideHornIndicator() { hide(_hornIndicator, "showRaceButton"); }
void Tutorial::hideRaceIndicator() { hide(_raceButtonIndicator, "ShowBrakeButton"); }
void Tutorial::hideBrakeIndicator() { hide(_brakeIndicator, "ShowLeftButton"); }
void Tutorial::hideLeftIndicator() { hide(_leftButtonIndicator, "ShowRightButton"); }
void Tutorial::hideRightIndicator() { hide(_rightButtonIndicator, "ShowPickAndDropButton"); }

// Does not go through hide, because there is no next step to schedule.
void Tutorial::hidePickIndicator() {
    setActive(_pickIndicator, false);
    soundBtn();
    prefs::setInt(keys::On, 1);
    finish();
}

// Ends the tour from whichever step it has reached, without the click sound of the tapped ending.
void Tutorial::OnSkip() {
    finish();
    prefs::setInt(keys::On, 1);
}

// Works the same from any step: after a skip at the third hint, seven widgets are still hidden and
// the loop shows them, while setting the first three active again changes nothing.
void Tutorial::finish() {
    // A skip may come before some widgets had their hint: everything is shown now.
    // Closing the overlay deactivates this component's object; pending hints end with it.
    for (Ref<SceneObject>* c : controls()) setActive(*c, true);
    setActive(_mainControl, true);
    lockControls(false);
    setActive(_tutorial, false);
}

void Tutorial::reflect(Reflection<Tutorial>& r) {
    // Scene data skips keys that begin with "_", so the fields go in without it.
    r.field("tutorial", &Tutorial::_tutorial);
    r.field("mainControl", &Tutorial::_mainControl);
    r.field("map", &Tutorial::_map);
    r.field("mapIndicator", &Tutorial::_mapIndicator);
    r.field("timmer", &Tutorial::_timmer);
    r.field("timmerIndicator", &Tutorial::_timmerIndicator);
    r.field("pauseBtn", &Tutorial::_pauseBtn);
    r.field("pauseBtnIndicator", &Tutorial::_pauseBtnIndicator);
    r.field("camera", &Tutorial::_camera);
    r.field("cameraIndicator", &Tutorial::_cameraIndicator);
    r.field("horn", &Tutorial::_horn);
    r.field("hornIndicator", &Tutorial::_hornIndicator);
    r.field("race", &Tutorial::_race);
    r.field("raceButtonIndicator", &Tutorial::_raceButtonIndicator);
    r.field("brake", &Tutorial::_brake);
    r.field("brakeIndicator", &Tutorial::_brakeIndicator);
    r.field("left", &Tutorial::_left);
    r.field("leftButtonIndicator", &Tutorial::_leftButtonIndicator);
    r.field("right", &Tutorial::_right);
    r.field("rightButtonIndicator", &Tutorial::_rightButtonIndicator);
    r.field("pick", &Tutorial::_pick);
    r.field("pickIndicator", &Tutorial::_pickIndicator);
    r.field("audioSource", &Tutorial::_audioSource);
    r.method("soundBtn", &Tutorial::soundBtn);
    // These names are also the targets of the strings given to hide, mixed capitals included:
    // "ShowMap" but "showTime". Rename one here and the chain has to follow.
    r.method("ShowMap", &Tutorial::ShowMap);
    r.method("showTime", &Tutorial::showTime);
    r.method("Pause", &Tutorial::Pause);
    r.method("showCamera", &Tutorial::showCamera);
    r.method("showHorn", &Tutorial::showHorn);
    r.method("showRaceButton", &Tutorial::showRaceButton);
    r.method("ShowBrakeButton", &Tutorial::ShowBrakeButton);
    r.method("ShowLeftButton", &Tutorial::ShowLeftButton);
    r.method("ShowRightButton", &Tutorial::ShowRightButton);
    r.method("ShowPickAndDropButton", &Tutorial::ShowPickAndDropButton);
    r.method("hideMapIndicator", &Tutorial::hideMapIndicator);
    r.method("hideTimeIndicator", &Tutorial::hideTimeIndicator);
    r.method("hidePauseIndicator", &Tutorial::hidePauseIndicator);
    r.method("hideCameraCountIndicator", &Tutorial::hideCameraCountIndicator);
    r.method("hideHornIndicator", &Tutorial::hideHornIndicator);
    r.method("hideRaceIndicator", &Tutorial::hideRaceIndicator);
    r.method("hideBrakeIndicator", &Tutorial::hideBrakeIndicator);
    r.method("hideLeftIndicator", &Tutorial::hideLeftIndicator);
    r.method("hideRightIndicator", &Tutorial::hideRightIndicator);
    r.method("hidePickIndicator", &Tutorial::hidePickIndicator);
    r.method("OnSkip", &Tutorial::OnSkip);
}

} // namespace bl
