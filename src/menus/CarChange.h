#pragma once
// The garage of "Vehicle Selection": shows one bus of the line-up at a time with
// its five stats (bars that fill and numbers that count up), browses with the two
// arrows, sells locked buses for wallet cash, and continues with an owned bus to
// "Level Selection", storing its number in "Vehicle".
//
// The line-up, prices, fills and stat values are scene data (tools/gen_menus.py
// derives them from the buses the level drives). Ownership is "Vehicle1" ..
// "Vehicle10"; the first bus is always owned.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace bl {

class CarChange : public Component {
public:
    bool isLocked = false;     // the shown bus is locked; continuing is refused
    int32_t activeObjectIdx = 0; // the shown bus, 0-based
    Ref<SceneObject> buybtn;
    Ref<SceneObject> playBtn;  // continue; pulses while the garage is open
    Ref<SceneObject> lockimage;
    Ref<SceneObject> InSufficientCashPanel;
    Ref<Button> leftButton, rightButton;
    std::vector<Ref<SceneObject>> carList; // one display model per bus
    std::vector<int32_t> vehiclesPrices;
    Ref<Text> busPriceTXT;
    Ref<SceneObject> loading;
    Ref<Image> speed, acce, grip, handling, suspension; // stat bars
    std::vector<float> spedFill, accFill, gripFill, handlingFill, suspensionFill; // 0..1 per bus
    Ref<Text> speedTXT, handlingTXT, acceTXT, gripTXT, suspensionTXT;
    std::vector<float> speedValue, handlingValue, acceValue, gripValue, suspensionValue;
    float multiplery = 1;      // speed of the stat count-up
    float temp = 0, temp1 = 0, temp2 = 0, temp3 = 0, temp4 = 0; // count-up targets
    // Shown only on the locked buses that have a video offer (line-up indices 3 and 7).
    Ref<SceneObject> watchToUnlockBtn;

    static constexpr int kOwnershipKeys = 10;
    static constexpr float kBarSeconds = 1.0f;

    void start() override;
    void update() override;

    // Buttons.
    void LeftFun();
    void RightFun();
    void UnlockBus();
    void OnInsufCash();
    void NextBtnFun();
    void OnWatchToUnlockBus();

    void OnBuyButtonDecide();
    void OnSetBusDetails(int id);
    void OnTextLerps();

    // The five numbers as shown now: speed, handling, acceleration, grip, suspension.
    const std::array<float, 5>& shownStats() const { return shown_; }

    static void reflect(Reflection<CarChange>& r);

private:
    void setLeftRightButtons(int number, int min, int max);
    void CheckStatusofVehicles();
    void showModel(int index);
    void startCountUp(int index);
    void refreshNumbers();
    void browse(int index);
    void showPrice();
    int count() const { return int(carList.size()); }

    std::array<float, 5> shown_{};
};

} // namespace bl
