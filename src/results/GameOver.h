#pragma once
// The results screen ("Game Over"). It reads the outcome record the level left in
// the prefs store, counts the figures up one after another, credits the wallet,
// unlocks the next level after a completion and rates the run with stars.
//
// A completion counts the star cash (earningTxt), the time bonus (timeTxt), the
// level total (totalNet) and last the wallet (HtotalNet), and credits
//     level total = 2 x "Time" + 3 x 150 + "Earning"
// when the wallet count ends. A time-up or crash counts the consolation "Time"
// (timeTxt), credits it as the level total count (totalNet) begins, and then counts
// the wallet. Counts advance once a frame with the scaled frame time.
//
// The wallet never loses what a result earned: whatever is still to be credited
// when the screen goes (a button pressed while the figures count, a scene change
// from anywhere) is credited then, exactly once. A doubled reward (a watched video,
// DoubleFinalCounter) is credited at once; if it lands while the figures are still
// counting, the one wallet count simply runs on to the new figure, so the count
// always ends on the wallet that is stored.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"
#include "platform/ui/Graphic.h"
#include "state/Keys.h"

namespace bl {

class GameOver : public Component {
public:
    // The live results screen; empty once its scene is gone.
    static inline Ref<GameOver> instance;

    static constexpr float kStarCashRate = 300;      // units a second
    static constexpr float kTimeBonusRate = 800;
    static constexpr float kConsolationRate = 80;
    static constexpr float kWalletRate = 1500;
    static constexpr int32_t kLastLevelWithNext = keys::kLevelCount - 1; // next leads up to the last

    // Scene references.
    Ref<SceneObject> crash, timeUp, levelComplete, nextButton, loading;
    Ref<Text> earningTxt, timeTxt, totalNet, HtotalNet; // each with its counting sound beside it
    Ref<SceneObject> LevelCompleteThings, coinAnim;

    // Working values.
    float mytimeEarn = 0;            // "Time" of the outcome record
    float TimeReward = 0;            // time bonus, 2 x mytimeEarn
    int32_t totalStarsCollected = 0; // 3 after a completion
    int32_t LevelEarn = 0;           // "Earning" of the outcome record
    int32_t counterCoin = 0;         // target of the first count
    int32_t TotalEarnCalculate = 0;  // the level total (progress::levelPay)
    float currentDisplayScore = 0;   // running values of the counts
    float currentDisplayTime = 0;
    float TotalEarningInLevel = 0;
    float EndEarnLast = 0;           // the wallet count: from ...
    float EndEarnNew = 0;            // ... to
    float tempearnspeed = kWalletRate;

    void awake() override;
    void start() override;
    void onDestroy() override;

    // Buttons.
    void Restart();
    void MainMenu();
    void NextButton();
    void OnDoubelRewardToAD();
    // A watched video doubled the results: twice the level total goes to the wallet now.
    void DoubleFinalCounter();

    void CalculateEarning();
    void CalculateEarningMechanism();
    // Credits the completion's level total (once).
    void FinalCounter();

    // Stars for the whole seconds left on the level clock: a minute or more 3, half
    // a minute or more 2, less 1.
    static int32_t starsFor(int32_t secondsLeft);
    // The running value as the counters show it: nearest whole number, halves to even.
    static std::string countText(float value);

    // Whether a count is still running (tests and the ad test panel).
    bool counting() const { return counts_ > 0; }
    // Cash of this result not yet in the wallet.
    int32_t pendingCredit() const { return creditDue_ ? TotalEarnCalculate : 0; }
    // This result has been doubled (it is doubled once at most).
    bool doubled() const { return doubled_; }

    static void reflect(Reflection<GameOver>& r);

private:
    // What a wallet count does when it ends.
    enum WalletDuty : unsigned {
        kCoins = 1,      // coin animation while counting
        kNext = 2,       // show the next button (completions up to level 14)
        kCredit = 4,     // credit the completion (FinalCounter)
        kSoundsOff = 8,  // every counting sound off
    };
    struct Count {
        Ref<Text> text;
        float* value;
        std::function<float()> target;
        float rate;
        std::function<void()> eachStep; // after the end test, before advancing
        std::function<void()> atEnd;
    };

    Routine runCount(Count c);
    Routine CountUpToTarget();
    Routine CountUpToTime();
    Routine WaitForFinalCounter();
    Routine WaitForEndCounter();
    Routine CountUpToTargetFailed();
    Routine WaitForFinalCounterFailed();
    void startWalletCount(unsigned duties);
    void endWalletCount();

    void sound(const Ref<Text>& text, bool on) const;
    void setShown(const Ref<SceneObject>& o, bool on) const;
    void leave(const char* scene);
    void creditPending();
    bool completed() const;

    int counts_ = 0;
    // The level total (TotalEarnCalculate) is still to be credited: by FinalCounter,
    // by the failure's second count, or when the screen goes.
    bool creditDue_ = false;
    bool doubled_ = false;
    bool walletCounting_ = false;
    unsigned walletDuties_ = 0;
    RoutineId walletRoutine_ = 0;
};

} // namespace bl
