/*
 * Runs the level's clocks, settles how the level ends and holds the world for menus and ads. Each
 * update first follows the ad state, then notices end flags, then counts time, so a frame in which
 * an ad appears takes nothing off the clock. An ending has two steps: claimOutcome fixes the
 * result and moves the stage to Ending, and finish later writes it and loads the results scene.
 * Pause menu, exit dialog and ad each have their own hold flag, so closing one does not release
 * the world while another is open.
 */
#include "level/HoodScript.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "level/Feel.h"
#include "level/GameManager.h"
#include "level/RayCastControllerScript.h"
#include "level/bubbleEffect.h"
#include "monetization/GameAnalytics.h"
#include "monetization/RemoteValues.h"
#include "platform/core/Numbers.h"
#include "platform/core/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/services/Application.h"
#include "platform/services/RemoteSettings.h"
#include "platform/services/ads/AdRuntime.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"
#include "state/Keys.h"
#include "state/Progress.h"
#include "state/Scenes.h"

namespace bl {

namespace {
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
// Anchored positions of the sliding panels: at the anchor, and 2000 units to its left.
const Vec3 kOnScreen{0, 0, 0};
const Vec3 kOffScreen{-2000, 0, 0};
} // namespace

// Rounds to the nearest millisecond, so 1.2346 s becomes 1235. NaN and infinity give a default
// span, as they have no integer value.
TimeSpan TimeSpan::fromSeconds(double s) {
    if (!std::isfinite(s)) return {};
    double ms = std::round(s * 1000.0);
    const double limit = 9.2e15; // keeps the conversion defined
    if (ms > limit) ms = limit;
    if (ms < -limit) ms = -limit;
    return {int64_t(ms)};
}

// Writes [-][days.]hh:mm:ss[.fffffff], leaving out days and fraction when they are zero. 93784005
// ms is 1 day, 2 hours, 3 minutes, 4 seconds and 5 ms, and gives 1.02:03:04.0050000.
std::string TimeSpan::toString() const {
    int64_t ms = milliseconds;
    bool negative = ms < 0;
    // The lowest int64_t has no positive counterpart, so 1 is added before the sign is turned and
    // again afterwards as unsigned: -5 becomes 4, then 5.
    uint64_t a = negative ? uint64_t(-(ms + 1)) + 1 : uint64_t(ms);
    uint64_t fraction = a % 1000;
    uint64_t totalSeconds = a / 1000;
    uint64_t s = totalSeconds % 60, m = (totalSeconds / 60) % 60, h = (totalSeconds / 3600) % 24;
    uint64_t days = totalSeconds / 86400;
    char buf[64];
    int n = 0;
    if (days > 0)
        n = std::snprintf(buf, sizeof buf, "%s%llu.%02llu:%02llu:%02llu", negative ? "-" : "",
                          (unsigned long long)days, (unsigned long long)h, (unsigned long long)m,
                          (unsigned long long)s);
    else
        n = std::snprintf(buf, sizeof buf, "%s%02llu:%02llu:%02llu", negative ? "-" : "", (unsigned long long)h,
                          (unsigned long long)m, (unsigned long long)s);
    std::string out(buf, size_t(n));
    if (fraction != 0) {
        // Milliseconds are written as seven digits, hence the factor of 10000: 250 becomes
        // 2500000. The zero padding keeps small values in the right place.
        std::snprintf(buf, sizeof buf, ".%07llu", (unsigned long long)(fraction * 10000));
        out += buf;
    }
    return out;
}

std::string HoodScript::clockText(const TimeSpan& t) {
    // Whole seconds left, never below zero: the last frame of a level may overshoot.
    int64_t whole = t.milliseconds > 0 ? t.milliseconds / 1000 : 0;
    char buf[48];
    // From a minute up the text is minutes and seconds, below that seconds alone: 125.9 s shows as
    // 2:05, 59.9 s as 59 Sec and 5 s as 05 Sec, each after a leading space.
    if (whole >= 60)
        std::snprintf(buf, sizeof buf, " %lld:%02lld", (long long)(whole / 60), (long long)(whole % 60));
    else
        std::snprintf(buf, sizeof buf, " %02lld Sec", (long long)whole);
    return buf;
}

int HoodScript::truncateSeconds(float s) { return truncateToInt(s); }

void HoodScript::awake() {
    instance = this;
    // Earnings are counted per level, so the stored sum starts again from zero.
    prefs::setInt(keys::Earning, 0);
    Audio::setVolume(prefs::getInt(keys::Sound) == 0 ? 1.0f : 0.0f);
    Application::setSleepTimeout(Application::SleepTimeout::NeverSleep);
}

void HoodScript::start() {
    // Fresh remote values for this level; the ad layer reads them from here.
    RemoteSettings::refresh();
    if (RemoteValues* rv = RemoteValues::Instance.get()) rv->UpdateValues();
    Audio::setVolume(1);
    gameManagerObj = world().findObjectOfType<GameManager>();
    raycastObj = world().findObjectOfType<RayCastControllerScript>();
    // Must come before followAds: if an ad is already showing, beginHold saves the current scale
    // as the one to go back to.
    Time::setTimeScale(1);
    int index = prefs::getInt(keys::Level) - 1;
    // Level 1 uses missionTimes[0]. A level outside the table gets 0 seconds and so ends on the
    // first frame that is counted.
    mytime = index >= 0 && index < int(missionTimes.size()) ? float(missionTimes[size_t(index)]) : 0.0f;
    // An ad asked for on the way in (a restart, the next level) may already be on
    // screen: the level's first second starts when it closes.
    followAds();
}

void HoodScript::update() {
    followAds();
    noticeFlags();
    gameCalculation();
}

// Sets the speed of the level without breaking a hold. While a menu or ad holds the world the
// value is only stored, and endHold applies it: a 0.001 asked for during an ad takes effect when
// the ad closes.
void HoodScript::setWorldTimeScale(float scale) {
    HoodScript* hood = instance.get();
    if (hood && hood->worldHeld())
        hood->resumeScale_ = scale;
    else
        Time::setTimeScale(scale);
}

void HoodScript::beginHold(bool& which, float scale) {
    // Saved for the first hold only. An ad over the pause menu would otherwise save the paused
    // scale as the one to return to, and the level would never get back to normal speed.
    if (!worldHeld()) {
        resumeScale_ = Time::timeScale();
        // A cut-scene may already hold the HUD; the end of the hold must not release it early.
        heldBefore_ = isPause;
    }
    // Set only after the test above, which has to see the state before this hold began.
    which = true;
    isPause = true;
    // A showing ad wins over the scale asked for. When the ad itself begins the hold, which is
    // adHeld_, so it is already true here.
    Time::setTimeScale(adHeld_ ? 0.0f : scale);
}

void HoodScript::endHold(bool& which) {
    // Ending a hold that was never begun does nothing. No relies on this when the dialog was
    // opened from the pause menu.
    if (!which) return;
    which = false;
    // Another reason still holds the world: an ad keeps it at 0, a menu at kPausedScale. The saved
    // scale stays for the last one to end.
    if (worldHeld()) {
        Time::setTimeScale(adHeld_ ? 0.0f : kPausedScale);
        return;
    }
    Time::setTimeScale(resumeScale_);
    // After the level has ended isPause stays set; before that it returns to what it was, which
    // may be a cut-scene's own hold.
    if (stage_ != Stage::Ended) isPause = heldBefore_;
    heldBefore_ = false;
}

// A full-screen ad stops the world outright (time scale 0): nothing of the level,
// its clock, its physics or the player's keys, moves while it shows.
void HoodScript::followAds() {
    bool showing = ads::isShowing();
    // Acts only when the ad state changes, so a hold begins and ends once per ad, not on each
    // frame.
    if (showing && !adHeld_)
        beginHold(adHeld_, 0.0f);
    else if (!showing && adHeld_)
        endHold(adHeld_);
}

// Gives the ending to the first caller. It returns true just for the call that moves the stage
// from Playing to Ending; later claims, even for the same ending, get false.
bool HoodScript::claimOutcome(Ending ending) {
    if (ending == Ending::None || stage_ != Stage::Playing) return false;
    ending_ = ending;
    stage_ = Stage::Ending;
    return true;
}

// Serves two kinds of caller: a hazard that claimed the crash earlier and now ends its delay, and
// a button that claims it only here. If a completion was claimed first, nothing happens.
void HoodScript::endAsCrash() {
    if (claimOutcome(Ending::Crash) || ending_ == Ending::Crash) gameOver = true;
}

// The counterpart for a completed level: the flag is raised only if this ending holds the claim.
void HoodScript::endAsComplete() {
    if (claimOutcome(Ending::LevelComplete) || ending_ == Ending::LevelComplete) endPosition = true;
}

// Turns false as soon as an outcome is claimed, although the clock runs on until finish.
bool HoodScript::driving() const {
    return !isPause && !worldHeld() && stage_ == Stage::Playing;
}

// Flags set straight on the HUD (scene widgets, animations) claim the outcome the
// frame they are seen, even while the HUD is held; both at once count as a crash.
void HoodScript::noticeFlags() {
    if (stage_ != Stage::Playing) return;
    if (gameOver)
        claimOutcome(Ending::Crash);
    else if (endPosition)
        claimOutcome(Ending::LevelComplete);
}

// The results read these four keys together; they are always written in this order,
// just before the results scene is asked for.
void HoodScript::writeOutcome(int earning, int timeBonus, const char* outcome) {
    progress::recordOutcome(earning, timeBonus, truncateSeconds(mytime), outcome);
}

void HoodScript::enablePulse(Text& text) {
    if (auto* pulse = text.object().getComponent<bubbleEffect>()) pulse->setEnabled(true);
}

void HoodScript::gameCalculation() {
    // The Ending stage is let through on purpose: the clock must go on so that an ending whose
    // flag never comes is still closed by time running out.
    if (isPause || worldHeld() || stage_ == Stage::Ended) return;
    if (passengerEarning) passengerEarning->text = std::to_string(prefs::getInt(keys::Earning));

    if (picDone) {
        passengerTime -= Time::deltaTime();
        if (passengerDropTime)
            passengerDropTime->text = std::to_string(truncateSeconds(passengerTime)) + " sec to Drop";
        // Runs on each frame below the limit; setting the same colour and flags again changes
        // nothing.
        if (passengerTime < kLowTimeSeconds) {
            if (timeWarning) timeWarning->object().setActive(true);
            if (passengerDropTime) {
                enablePulse(*passengerDropTime);
                passengerDropTime->color = kRed;
            }
            if (passengerTime <= 0) {
                // Lights the next pick-up and resets the label, so the text and colour set just
                // above do not stay on screen.
                MakeDecionOnPassengerMissed();
                // If the level clock is low as well, the check further down turns the warning on
                // again in the same frame.
                if (timeWarning) timeWarning->object().setActive(false);
                // Stops the countdown, so one lost passenger is handled once and not on each
                // following frame.
                picDone = false;
                slideIn(passengerlost.get());
                // Slides the lost-passenger panel away again after two seconds.
                invoke("Goaway1", 2);
            }
        }
    }

    mytime -= Time::deltaTime();
    remianingTime = TimeSpan::fromSeconds(mytime);
    if (timeText) timeText->text = clockText(remianingTime);

    if (mytime <= kLowTimeSeconds) {
        if (timeText) {
            enablePulse(*timeText);
            timeText->color = kRed;
        }
        if (timeWarning) timeWarning->object().setActive(true);
    }

    // A level whose clock has run out always ends: with the outcome already on its
    // way if there is one, else as time up.
    if (mytime <= 0) {
        // With a crash claimed but its panel still on view, the level ends here as a crash, not as
        // time up.
        finish(ending_ == Ending::None ? Ending::TimeUp : ending_);
        return;
    }
    if (stage_ != Stage::Ending) return;
    // The claim alone does not finish the level. The flag arrives after the hazard's delay, which
    // leaves time for its panel to be seen.
    if ((ending_ == Ending::Crash && gameOver) || (ending_ == Ending::LevelComplete && endPosition))
        finish(ending_);
}

// Closes the level: records the outcome, asks for the results scene and leaves the HUD paused.
// gameCalculation does not get this far again, because the stage is Ended from the second line on.
void HoodScript::finish(Ending ending) {
    ending_ = ending;
    stage_ = Stage::Ended;
    int level = gameManagerObj ? gameManagerObj->levelpref : prefs::getInt(keys::Level);
    switch (ending) {
    case Ending::LevelComplete: {
        int index = level - 1;
        // A level outside the table earns 0, but still counts as complete.
        int earned = index >= 0 && index < int(hte.size()) ? hte[size_t(index)] : 0;
        GameAnalytics::LogLevelCompleteSuccessful(level, float(earned));
        int r = Random::range(250, 500);
        writeOutcome(earned, r, keys::OutcomeLevelComplete);
        // The level keeps running while this loads; the Ended stage prevents a second result from
        // being written in that time.
        loadSceneAsync(scenes::GameOver);
        isPause = true;
        endPosition = false;
        break;
    }
    case Ending::Crash: {
        int r = Random::range(150, 250);
        GameAnalytics::LogLevelCompleteFailed(level, float(r));
        writeOutcome(0, r, keys::OutcomeCrash);
        loadScene(scenes::GameOver);
        isPause = true;
        gameOver = false;
        break;
    }
    case Ending::TimeUp:
    // None is treated as time up, so a call without an ending still leads to the results.
    case Ending::None: {
        int r = Random::range(150, 250);
        writeOutcome(0, r, keys::OutcomeTimeUp);
        loadScene(scenes::GameOver);
        isPause = true;
        break;
    }
    }
}

void HoodScript::MakeDecionOnPassengerMissed() {
    if (gameManagerObj) {
        // Has to come before the draw: afterwards currentParkingPoint names the new point, and
        // that one's drop-off would go dark instead.
        gameManagerObj->DarkenCurrentDropOff();
        gameManagerObj->RandomParkingFunction();
    }
    if (passengerDropTime) {
        // Undoes the low-time look that gameCalculation put on the label, so the next passenger
        // starts with a plain white one.
        if (auto* pulse = passengerDropTime->object().getComponent<bubbleEffect>()) pulse->setEnabled(false);
        passengerDropTime->color = kWhite;
        passengerDropTime->text = "00:00 sec";
    }
    if (bubbleEffect::instance) tween::cancel(bubbleEffect::instance->id);
}

// Moves a panel in with a spring ease. It ignores the time scale because panels also appear while
// the world is nearly stopped, as on a landing. A null panel is skipped.
void HoodScript::slideIn(RectTransform* panel, float seconds) {
    if (panel) tween::moveAnchored(*panel, kOnScreen, seconds).ease(Ease::Spring).ignoreTimeScale();
}

void HoodScript::slideOut(RectTransform* panel, float seconds) {
    if (panel) tween::moveAnchored(*panel, kOffScreen, seconds).ease(Ease::Spring).ignoreTimeScale();
}

void HoodScript::Goaway() {
    // Removes a call still waiting, so closing the panel early does not slide it out a second
    // time.
    cancelInvoke("Goaway");
    slideOut(passengermissed.get());
}

void HoodScript::Goaway1() {
    cancelInvoke("Goaway1");
    slideOut(passengerlost.get());
}

void HoodScript::GameOverFun() {
    cancelInvoke("GameOverFun");
    endAsCrash();
}

void HoodScript::ResetPassengerTimeText() {
    if (!passengerDropTime) return;
    // Back to white and normal size, as the low-time warning may have turned it red and set it
    // pulsing.
    passengerDropTime->color = kWhite;
    passengerDropTime->transform().setLocalScale(Vec3(1, 1, 1));
    tween::cancelPaths(passengerDropTime->object());
}

void HoodScript::DisableCurrentChild() {
    if (!gameManagerObj) return;
    auto& kids = gameManagerObj->childPassengers;
    int i = gameManagerObj->tempNum;
    if (i >= 0 && i < int(kids.size()) && kids[size_t(i)]) kids[size_t(i)]->setActive(true);
}

void HoodScript::HornFun() {
    if (source) source->playOneShot(hornEffect, 1);
    // The people on the pavements hear it.
    if (gameManagerObj && gameManagerObj->Vehicle)
        HornListener::sound(world(), gameManagerObj->Vehicle->transform.position());
}

void HoodScript::DollarFun() {
    if (source) source->playOneShot(dollarEffect, 1);
}

void HoodScript::ClickFun() {
    if (source) source->playOneShot(buttonclick, 1);
}

void HoodScript::pauseFunction() {
    RemoteValues::adBreakThenEvent(&RemoteValues::pauseMenuAds, GameAnalytics::LogGamePause);
    ClickFun();
    // An ad opened by the break above gets its own hold from followAds. When it closes, endHold
    // finds the pause still on and goes to kPausedScale, not back to play.
    beginHold(paused_, kPausedScale);
    if (pauseMenu) pauseMenu->setActive(true);
    Audio::setVolume(0);
}

void HoodScript::ResumeFun() {
    ClickFun();
    // The exit dialog belongs to the pause menu it was opened from.
    if (exitpanel && isExit) exitpanel->setActive(false);
    isExit = false;
    // Cleared before endHold: a dialog flag left set would still count as a hold and keep the
    // world paused.
    exitHeld_ = false;
    endHold(paused_);
    if (pauseMenu) pauseMenu->setActive(false);
    int sound = prefs::getInt(keys::Sound);
    // A stored 0 means sound on, so a store without the key leaves the sound on too, given a
    // default of 0.
    if (sound == 0) Audio::setVolume(1);
    else
        Audio::setVolume(0);
}

void HoodScript::RestartFun() {
    RemoteValues::adBreakThenEvent(&RemoteValues::pauseRestartAds, GameAnalytics::LogPauseRestart);
    ClickFun();
    // Set directly, since the pause is still on and setWorldTimeScale would only store the value.
    Time::setTimeScale(1);
    if (loadingtoVS) loadingtoVS->setActive(true);
    loadScene(scenes::GamePlay);
}

void HoodScript::MenuFun() {
    RemoteValues::adBreakThenEvent(&RemoteValues::pauseHomeAds, GameAnalytics::LogPauseHome);
    ClickFun();
    // The menu scene also needs normal speed; the pause is not lifted through endHold on this way
    // out.
    Time::setTimeScale(1);
    if (loadingtoVS) loadingtoVS->setActive(true);
    loadScene(scenes::VehicleSelection);
}

void HoodScript::ExitFun() {
    ClickFun();
    // From the pause menu the world is held already; over a running level the
    // dialog holds it itself until No.
    if (!paused_ && !exitHeld_) beginHold(exitHeld_, kPausedScale);
    if (exitpanel) exitpanel->setActive(true);
    isExit = true;
}

void HoodScript::Yes() {
    ClickFun();
    if (loadingtoVS) loadingtoVS->setActive(true);
    loadScene(scenes::LevelSelection);
}

void HoodScript::No() {
    ClickFun();
    if (exitpanel) exitpanel->setActive(false);
    isExit = false;
    // Back to where the dialog was opened: the pause menu stays paused.
    endHold(exitHeld_);
}

void HoodScript::Wait() {
    endAsCrash();
}
// Declining ends the level as a crash, unless another outcome was claimed before.
void HoodScript::WatchNotNow() {
    endAsCrash();
}

void HoodScript::WaitNONet() {
    if (noVideo) noVideo->setActive(false);
}

void HoodScript::waitforLevelLoad() { startRoutine(LevelReload()); }

Routine HoodScript::LevelReload() {
    // Counted in game time, so a pause stretches the wait and an ad stops it.
    co_await WaitForSeconds{2};
    loadScene(activeSceneBuildIndex());
}

void HoodScript::PauseFromPlatform() {
    // If the menu or the exit dialog is already open the world is held, and a second call would
    // ask for another ad break and put the pause menu over the dialog.
    if (paused_ || isExit) return;
    pauseFunction();
}

Text* HoodScript::gameFailedText() const {
    // The argument true includes inactive children, so the text is found while the panel is hidden
    // as well.
    return gameFailed ? gameFailed->object().getComponentInChildren<Text>(true) : nullptr;
}

void HoodScript::hideControls() {
    if (!controls) return;
    controls->alpha = 0;
    // Alpha 0 only makes the controls invisible; without this line they would still catch touches.
    controls->blocksRaycasts = false;
}

void HoodScript::reflect(Reflection<HoodScript>& r) {
    r.field("timeWarning", &HoodScript::timeWarning);
    r.field("source", &HoodScript::source);
    r.field("buttonclick", &HoodScript::buttonclick);
    r.field("dollarEffect", &HoodScript::dollarEffect);
    r.field("hornEffect", &HoodScript::hornEffect);
    r.field("timeText", &HoodScript::timeText);
    r.field("passengerDropTime", &HoodScript::passengerDropTime);
    r.field("passengerEarning", &HoodScript::passengerEarning);
    r.field("passengermissed", &HoodScript::passengermissed);
    r.field("passengerlost", &HoodScript::passengerlost);
    r.field("parkingImage", &HoodScript::parkingImage);
    r.field("passengerpicPanel1", &HoodScript::passengerpicPanel1);
    r.field("passengerpicPanel2", &HoodScript::passengerpicPanel2);
    r.field("passengerdropPanel1", &HoodScript::passengerdropPanel1);
    r.field("passengerdropPanel2", &HoodScript::passengerdropPanel2);
    r.field("controls", &HoodScript::controls);
    r.field("dollarSign", &HoodScript::dollarSign);
    r.field("goodJob", &HoodScript::goodJob);
    r.field("gameComplete", &HoodScript::gameComplete);
    r.field("gameFailed", &HoodScript::gameFailed);
    r.field("map", &HoodScript::map);
    r.field("mainCamera", &HoodScript::mainCamera);
    r.field("missionTimes", &HoodScript::missionTimes);
    r.field("hte", &HoodScript::hte);
    r.field("randomNum", &HoodScript::randomNum);
    r.method("MakeDecionOnPassengerMissed", &HoodScript::MakeDecionOnPassengerMissed);
    // The names used with invoke and cancelInvoke above, such as Goaway and Goaway1, must match
    // the strings given here.
    r.method("Goaway", &HoodScript::Goaway);
    r.method("Goaway1", &HoodScript::Goaway1);
    r.method("GameOverFun", &HoodScript::GameOverFun);
    r.method("ResetPassengerTimeText", &HoodScript::ResetPassengerTimeText);
    r.method("DisableCurrentChild", &HoodScript::DisableCurrentChild);
    r.method("HornFun", &HoodScript::HornFun);
    r.method("DollarFun", &HoodScript::DollarFun);
    r.field("pauseMenu", &HoodScript::pauseMenu);
    r.field("loadingtoVS", &HoodScript::loadingtoVS);
    r.field("exitpanel", &HoodScript::exitpanel);
    r.field("noVideo", &HoodScript::noVideo);
    r.field("savemeImage", &HoodScript::savemeImage);
    r.field("water", &HoodScript::water);
    r.method("pauseFunction", &HoodScript::pauseFunction);
    r.method("ResumeFun", &HoodScript::ResumeFun);
    r.method("RestartFun", &HoodScript::RestartFun);
    r.method("MenuFun", &HoodScript::MenuFun);
    r.method("ClickFun", &HoodScript::ClickFun);
    r.method("ExitFun", &HoodScript::ExitFun);
    r.method("Yes", &HoodScript::Yes);
    r.method("No", &HoodScript::No);
    r.method("Wait", &HoodScript::Wait);
    r.method("WatchNotNow", &HoodScript::WatchNotNow);
    r.method("WaitNONet", &HoodScript::WaitNONet);
    r.method("waitforLevelLoad", &HoodScript::waitforLevelLoad);
}

} // namespace bl
