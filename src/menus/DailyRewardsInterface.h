#pragma once
// The daily prize calendar's panel: seven day tiles, a status line, a countdown on
// each tile, the prize popups (cash only, or cash and a bus) and a debug panel.
// It sits on the calendar's object, listens to the calendar while it is active, and
// stays hidden when the calendar cannot learn the time.
//
// Besides the buttons it wires itself, the scene may bind OnOpenPanel (a menu button
// that opens the calendar), OnClosePanel and OnCloseRewardCar (the bus popup's close).
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <cstdint>
#include <string>
#include <vector>

#include "menus/DailyRewardUI.h"
#include "menus/DailyRewards.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace bl {

class DailyRewardsInterface : public Component {
public:
    static inline Ref<DailyRewardsInterface> instance; // the first panel created

    Ref<SceneObject> rewardPanel;
    bool isDebug = false;
    Ref<SceneObject> panelDebug;
    Ref<Button> buttonAdvanceDay, buttonAdvanceHour, buttonReset, buttonReloadScene;
    Ref<SceneObject> panelReward;
    Ref<SceneObject> PanelRewardCar;
    Ref<Text> daynoText, daynoTextCar;
    Ref<Text> CarText;
    Ref<Text> textReward, RewardAmountText;
    Ref<Button> buttonCloseReward, buttonClaim;
    Ref<Text> textTimeDue;
    std::vector<Ref<SceneObject>> dailyRewardsListButtons;
    std::vector<Ref<SceneObject>> busUnlocked;
    bool readyToClaim = false;
    std::vector<Ref<DailyRewardUI>> dailyRewardsUI;
    Ref<DailyRewards> dailyRewards;
    std::vector<Ref<Text>> dailyTimeText;
    int32_t dayNum = 0;
    // Seconds left per tile. Kept in double: a float near 518400 (six days) cannot take
    // away a 0.02 s physics step without rounding it by half as much again.
    std::vector<double> timeawi = std::vector<double>(7, 0.0);
    Ref<SceneObject> EveryThingPanel;
    std::string formattedTs;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void fixedUpdate() override;
    void onDestroy() override;

    void OnClaimPrize(int day);
    void OnInitialize(bool error, const std::string& errorMessage);
    void UpdateUI();
    void CheckTimeDifference();
    // "{0:D2}:{1:D2}:{2:D2}": whole hours (days included), minutes, seconds; 0 and less
    // reads 00:00:00.
    static std::string SetTimeSpan(float seconds);

    // Buttons.
    void OnTileClaim();
    void OnCloseReward();
    void OnCloseRewardCar();
    void OnOpenPanel();
    void OnClosePanel();
    void OnAdvanceDay();
    void OnAdvanceHour();
    void OnResetDebug();
    void OnReloadScene();

    bool ticking() const { return tickRoutine_ != 0; }

    static void reflect(Reflection<DailyRewardsInterface>& r);

private:
    void InitializeDailyRewardsUI();
    Routine TickRoutine();

    int initSub_ = 0, claimSub_ = 0;
    RoutineId tickRoutine_ = 0;
    int countFrom_ = 0; // first tile whose countdown runs
};

} // namespace bl
