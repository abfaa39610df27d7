#pragma once
// The level's head-up display and referee: shows the passenger cash, counts the
// passenger timer and the level clock down, warns when either runs low, and ends
// the level (time up, crash, complete) by writing the outcome record and loading
// the results.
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

    // The failed panel's text, or nullptr.
    Text* gameFailedText() const;
    // Canvas group alpha 0, touches ignored.
    void hideControls();

    // " 2:05" above a minute, " 45 Sec" at a minute or less.
    static std::string clockText(const TimeSpan& t);
    // Whole seconds truncated toward zero, clamped to the int range.
    static int truncateSeconds(float s);

    static void reflect(Reflection<HoodScript>& r);

private:
    bool paused_ = false;     // the pause menu is open
    bool heldBefore_ = false; // isPause was already set (a cut-scene held the HUD) when pausing
    void writeOutcome(int earning, int timeBonus, const char* outcome);
    void enablePulse(Text& text);
    void slideOut(RectTransform* panel);
};

} // namespace bl
