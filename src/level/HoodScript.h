#pragma once
// The level's head-up display and referee: shows the passenger cash, counts the
// passenger timer and the level clock down, warns when either runs low, and ends
// the level (time up, crash, complete) by writing the outcome record and loading
// the results.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/reflect/Reflection.h"
#include "platform/render/Camera.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace bl {

class GameManager;
class RayCastControllerScript;

// A duration in whole milliseconds, shown in the standard "hh:mm:ss[.fffffff]" form.
struct TimeSpan {
    int64_t milliseconds = 0;
    static TimeSpan fromSeconds(double s); // rounded to the nearest millisecond
    double totalSeconds() const { return double(milliseconds) / 1000.0; }
    std::string toString() const;
};

class HoodScript : public Component {
public:
    static inline Ref<HoodScript> instance;

    // Sounds
    Ref<AudioSource> timeWarning; // its object is activated to sound the warning
    Ref<AudioSource> source;      // one-shot sounds
    AudioClip buttonclick, dollarEffect, hornEffect;

    // Texts and panels
    Ref<Text> timeText;
    Ref<Text> passengerDropTime;
    Ref<Text> passengerEarning;
    Ref<RectTransform> passengermissed;
    Ref<RectTransform> passengerlost;
    Ref<Image> parkingImage;
    Ref<SceneObject> passengerpicPanel1, passengerpicPanel2;
    Ref<SceneObject> passengerdropPanel1, passengerdropPanel2;
    Ref<CanvasGroup> controls;
    Ref<SceneObject> dollarSign;
    Ref<RectTransform> goodJob;
    Ref<RectTransform> gameComplete;
    Ref<RectTransform> gameFailed; // the level-failed panel; its text sits on it or a child
    Ref<SceneObject> map;
    Ref<Camera> mainCamera;

    // Pause menu and dialogs
    Ref<SceneObject> pauseMenu;   // the pause menu panel
    Ref<SceneObject> loadingtoVS; // loading screen shown before a scene change
    Ref<SceneObject> exitpanel;   // the exit dialog
    Ref<SceneObject> noVideo;     // "no video available"

    // Rewind
    Ref<SceneObject> savemeImage; // child 0: the save-me fill image
    Ref<SceneObject> water;       // the water whose collider a keyboard rewind re-enables

    // Per-level tables, element level - 1
    std::vector<int> missionTimes; // level clock, seconds
    std::vector<int> hte;          // cash a completed level hands to the results

    bool isPause = false;
    bool gameOver = false;
    bool endPosition = false;
    bool picDone = false;
    bool isExit = false; // the exit dialog is open
    int randomNum = 0;
    float mytime = 0;        // level clock, seconds left
    float passengerTime = 0; // passenger timer, seconds left
    TimeSpan remianingTime;
    Ref<GameManager> gameManagerObj;
    Ref<RayCastControllerScript> raycastObj;

    void awake() override;
    void start() override;
    void update() override;

    void gameCalculation();
    void MakeDecionOnPassengerMissed();
    void Goaway();
    void Goaway1();
    void GameOverFun();
    void ResetPassengerTimeText();
    void DisableCurrentChild();
    void HornFun();
    void DollarFun();

    // Pause menu, exit dialog and in-level commands (scene buttons).
    void pauseFunction();
    void ResumeFun();
    void RestartFun();
    void MenuFun();
    void ClickFun();
    void ExitFun(); // opens the exit dialog
    void Yes();
    void No();
    void Wait();
    void WatchNotNow();
    void WaitNONet();
    void waitforLevelLoad(); // starts LevelReload
    Routine LevelReload();
    // The window lost focus or Escape was pressed: pause unless already paused.
    void PauseFromPlatform();
    bool paused() const { return paused_; }

    // How the level ends. The first end condition claimed wins; the ones after it
    // are ignored. A claim made by a hazard the moment it strikes is written once
    // its flag follows (gameOver for a crash, endPosition for a completion), or at
    // once when the clock runs out first.
    enum class Ending { None, TimeUp, Crash, LevelComplete };
    enum class Stage { Playing, Ending, Ended };
    // True when this claim is the level's outcome (it was first); false when the
    // level already has one.
    bool claimOutcome(Ending ending);
    // Sets the flag and claims the outcome: what hazards and the parking code call.
    void endAsCrash();
    void endAsComplete();
    Ending ending() const { return ending_; }
    Stage stage() const { return stage_; }

    // True while the player drives: no pause menu, exit dialog or ad over the level,
    // no cut-scene holding the HUD, and no outcome on its way.
    bool driving() const;
    // The pause menu, its exit dialog or an ad holds the world still.
    bool worldHeld() const { return paused_ || exitHeld_ || adHeld_; }
    // Sets the world's time scale, or, while the world is held, the one it gets back
    // when the hold ends: a hazard's slow motion ending under the pause menu must
    // not start the world again behind it.
    static void setWorldTimeScale(float scale);

    // The failed panel's text, or nullptr.
    Text* gameFailedText() const;
    // Canvas group alpha 0, touches ignored.
    void hideControls();

    // " 12:00", " 2:05", " 1:00" from a whole minute up, " 59 Sec" to " 00 Sec" below.
    static std::string clockText(const TimeSpan& t);
    // Whole seconds truncated toward zero, clamped to the int range.
    static int truncateSeconds(float s);

    static void reflect(Reflection<HoodScript>& r);

    static constexpr float kPausedScale = 0.001f;
    // The passenger clock and the level clock turn red and pulse from 11 s left.
    static constexpr float kLowTimeSeconds = 11;
    // The passenger clock, in seconds, after the boarding and after a drop-off (the
    // level clock instead when it holds less).
    static constexpr float kPassengerSecondsAfterBoarding = 300;
    static constexpr float kPassengerSecondsAfterDropOff = 180;

    // The HUD's message panels (passenger lost, level complete, game failed, good
    // job) slide in to their place and out past the left edge on a spring, in real
    // time whatever the world's time scale; an unset panel is left alone.
    static constexpr float kSlideSeconds = 1;
    static void slideIn(RectTransform* panel, float seconds = kSlideSeconds);
    static void slideOut(RectTransform* panel, float seconds = kSlideSeconds);

private:
    bool paused_ = false;     // the pause menu is open
    bool exitHeld_ = false;   // the exit dialog was opened over a running level
    bool adHeld_ = false;     // a full-screen ad is over the level
    bool heldBefore_ = false; // isPause was already set (a cut-scene held the HUD) when the hold began
    float resumeScale_ = 1;   // the time scale the world gets back when the hold ends
    Ending ending_ = Ending::None;
    Stage stage_ = Stage::Playing;
    void beginHold(bool& which, float scale);
    void endHold(bool& which);
    void followAds();
    void noticeFlags();
    void finish(Ending ending);
    void writeOutcome(int earning, int timeBonus, const char* outcome);
    void enablePulse(Text& text);
};

} // namespace bl
