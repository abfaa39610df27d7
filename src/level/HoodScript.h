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
    Ref<SceneObject> map;
    Ref<Camera> mainCamera;

    // Per-level tables, element level - 1
    std::vector<int> missionTimes; // level clock, seconds
    std::vector<int> hte;          // cash a completed level hands to the results

    bool isPause = false;
    bool gameOver = false;
    bool endPosition = false;
    bool picDone = false;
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

    // " 2:05" above a minute, " 45 Sec" at a minute or less.
    static std::string clockText(const TimeSpan& t);
    // Whole seconds truncated toward zero, clamped to the int range.
    static int truncateSeconds(float s);

    static void reflect(Reflection<HoodScript>& r);

private:
    void enablePulse(Text& text);
    void slideOut(RectTransform* panel);
};

} // namespace bl
