#include "results/GameOver.h"

#include <algorithm>
#include <cmath>

#include "monetization/GameAnalytics.h"
#include "monetization/OnRewardedComplete.h"
#include "monetization/RemoteValues.h"
#include "platform/audio/Audio.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/services/Application.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRenderer.h"
#include "results/LevelSelection.h"
#include "results/starFxController.h"
#include "state/Keys.h"
#include "state/Progress.h"
#include "state/Scenes.h"

namespace bl {

namespace {

// The wallet never wraps round, whatever the store held.
using progress::walletPlus;

// Cash of the shown result not yet in the wallet: the level recorded it as owed with its outcome.
bool payOwed() {
    return prefs::getInt(keys::OwedPay) > 0 || prefs::getInt(keys::OwedUnlock) > 0;
}

// Figures of the outcome record; a negative value (a damaged store) counts as none,
// so a result can never take cash out of the wallet.
int32_t outcomeFigure(const char* key) { return std::max(0, prefs::getInt(key)); }

RemoteValues* remote() { return RemoteValues::Instance.get(); }

// Keeps GameOver::counts_ right however a count ends: finished, stopped, or torn
// down with the screen.
struct CountGuard {
    int* n;
    explicit CountGuard(int* c) : n(c) { ++*n; }
    CountGuard(const CountGuard&) = delete;
    CountGuard& operator=(const CountGuard&) = delete;
    ~CountGuard() { --*n; }
};

} // namespace

int32_t GameOver::starsFor(int32_t secondsLeft) {
    if (secondsLeft >= 60) return 3;
    if (secondsLeft >= 30) return 2;
    return 1;
}

std::string GameOver::countText(float value) {
    double r = std::nearbyint(double(value)); // the default rounding sends halves to the even neighbour
    r = std::clamp(r, -9.0e18, 9.0e18);
    return std::to_string((long long)r);
}

bool GameOver::completed() const { return prefs::getString(keys::GameOver) == keys::OutcomeLevelComplete; }

void GameOver::setShown(const Ref<SceneObject>& o, bool on) const {
    if (SceneObject* obj = o.get()) obj->setActive(on);
}

void GameOver::sound(const Ref<Text>& text, bool on) const {
    if (Text* t = text.get())
        if (auto* source = t->object().getComponent<AudioSource>()) source->setEnabled(on);
}

void GameOver::awake() {
    if (auto* r = remote()) r->UpdateValues();
    if (!instance) {
        instance = this;
        OnRewardedComplete::registerResultsScreen(*this);
    }
    if (!completed()) return;

    setShown(LevelCompleteThings, true);
    // The next level opens with the credit (the level recorded it as owed with the pay).
    const int32_t level = prefs::getInt(keys::Level);
    if (level <= kLastLevelWithNext) setShown(levelComplete, true);
    if (level == kLastLevelWithNext) {
        setShown(levelComplete, true);
        setShown(nextButton, false);
    }
    CalculateEarning();
    const int32_t earned = starsFor(prefs::getInt(keys::TimeForStar));
    if (auto* stars = starFxController::myStarFxController.get()) stars->ea = earned;
    // The level's card shows the best it has earned.
    if (level >= 1) {
        const std::string best = LevelSelection::starsKey(level);
        if (!prefs::hasKey(best) || prefs::getInt(best) < earned) prefs::setInt(best, earned);
    }
}

void GameOver::start() {
    instance = this;
    OnRewardedComplete::registerResultsScreen(*this);
    Time::setTimeScale(1);
    Application::setSleepTimeout(Application::SleepTimeout::NeverSleep);

    const std::string outcome = prefs::getString(keys::GameOver);
    Ref<SceneObject> panel;
    if (outcome == keys::OutcomeTimeUp) panel = timeUp;
    else if (outcome == keys::OutcomeCrash) panel = crash;
    else return;

    setShown(panel, true);
    setShown(levelComplete, false);
    setShown(nextButton, false);
    counterCoin = outcomeFigure(keys::Time);
    // Known from the start, so a doubled reward that lands during the first count
    // doubles the consolation rather than nothing.
    TotalEarnCalculate = progress::levelPay(outcome, counterCoin, outcomeFigure(keys::Earning));
    creditDue_ = payOwed();
    if (Text* t = HtotalNet.get()) t->text = std::to_string(prefs::getInt(keys::TotalEarning));
    startRoutine(CountUpToTargetFailed());
}

void GameOver::onDestroy() {
    // Leaving while the figures still count keeps what the result earned.
    if (creditDue_) BL_INFO("results: screen left before the wallet count ended; crediting ", TotalEarnCalculate);
    creditPending();
}

void GameOver::creditPending() {
    if (!creditDue_) return;
    creditDue_ = false;
    progress::payOwed("the results screen");
}

void GameOver::CalculateEarning() {
    const int32_t wallet = prefs::getInt(keys::TotalEarning);
    prefs::setInt(keys::LastStoredEar, wallet);
    if (Text* t = HtotalNet.get()) t->text = std::to_string(prefs::getInt(keys::LastStoredEar));
    mytimeEarn = float(outcomeFigure(keys::Time));
    if (completed()) totalStarsCollected = 3;
    TimeReward = 2 * mytimeEarn;
    LevelEarn = outcomeFigure(keys::Earning);
    CalculateEarningMechanism();
    counterCoin = totalStarsCollected * progress::kStarCash;
    if (totalStarsCollected != 0) {
        sound(earningTxt, true);
        startRoutine(CountUpToTarget());
    } else {
        sound(totalNet, true);
        startRoutine(WaitForFinalCounter());
    }
}

void GameOver::CalculateEarningMechanism() {
    TotalEarnCalculate =
        progress::levelPay(prefs::getString(keys::GameOver), outcomeFigure(keys::Time), LevelEarn);
    // A result already credited (a start-up paid what it owed) counts its figures but pays nothing more.
    creditDue_ = payOwed();
    prefs::setInt(keys::TempTotalEarning, walletPlus(creditDue_ ? prefs::getInt(keys::OwedPay) : 0));
    EndEarnLast = float(prefs::getInt(keys::LastStoredEar));
    EndEarnNew = float(prefs::getInt(keys::TempTotalEarning));
}

void GameOver::FinalCounter() { creditPending(); }

// ------------------------------------------------------------------ counting

Routine GameOver::runCount(Count c) {
    CountGuard guard(&counts_);
    for (bool first = true;; first = false) {
        const float target = c.target();
        // A count that has nothing to count still passes on to the next one.
        if (!first && !(*c.value < target)) co_return;
        if (c.eachStep) c.eachStep();
        *c.value += Time::deltaTime() * c.rate;
        *c.value = std::max(0.0f, std::min(*c.value, target));
        if (Text* t = c.text.get()) t->text = countText(*c.value);
        if (*c.value >= target) {
            if (c.atEnd) c.atEnd();
            co_return;
        }
        co_await NextFrame{};
    }
}

Routine GameOver::CountUpToTarget() {
    return runCount({earningTxt, &currentDisplayScore, [this] { return float(counterCoin); }, kStarCashRate, {},
                     [this] {
                         sound(earningTxt, false);
                         if (TimeReward > 0) {
                             sound(timeTxt, true);
                             startRoutine(CountUpToTime());
                         } else {
                             sound(totalNet, true);
                             startRoutine(WaitForFinalCounter());
                         }
                     }});
}

Routine GameOver::CountUpToTime() {
    return runCount({timeTxt, &currentDisplayTime, [this] { return TimeReward; }, kTimeBonusRate, {}, [this] {
                         sound(timeTxt, false);
                         sound(totalNet, false);
                         sound(earningTxt, false);
                         startRoutine(WaitForFinalCounter());
                     }});
}

Routine GameOver::WaitForFinalCounter() {
    return runCount({totalNet, &TotalEarningInLevel, [this] { return float(TotalEarnCalculate); }, tempearnspeed, {},
                     [this] {
                         sound(totalNet, true);
                         sound(earningTxt, false);
                         sound(timeTxt, false);
                         if (doubled_)
                             if (Text* t = totalNet.get()) t->text = std::to_string(2 * int64_t(TotalEarnCalculate));
                         startWalletCount(kCoins | kNext | kCredit);
                     }});
}

Routine GameOver::WaitForEndCounter() {
    return runCount({HtotalNet, &EndEarnLast, [this] { return EndEarnNew; }, tempearnspeed,
                     [this] {
                         if (walletDuties_ & kCoins) setShown(coinAnim, true);
                     },
                     [this] { endWalletCount(); }});
}

Routine GameOver::CountUpToTargetFailed() {
    prefs::setInt(keys::LastStoredEar, prefs::getInt(keys::TotalEarning));
    return runCount({timeTxt, &currentDisplayScore, [this] { return float(counterCoin); }, kConsolationRate, {},
                     [this] {
                         sound(timeTxt, true);
                         startRoutine(WaitForFinalCounterFailed());
                     }});
}

Routine GameOver::WaitForFinalCounterFailed() {
    TotalEarnCalculate = counterCoin;
    creditPending();
    // After a doubled reward the wallet figure already shows more; it does not go back.
    if (!walletCounting_ && !doubled_) EndEarnLast = float(prefs::getInt(keys::LastStoredEar));
    EndEarnNew = float(prefs::getInt(keys::TotalEarning));
    return runCount({totalNet, &TotalEarningInLevel, [this] { return float(TotalEarnCalculate); }, tempearnspeed, {},
                     [this] {
                         sound(timeTxt, false);
                         sound(totalNet, true);
                         if (doubled_)
                             if (Text* t = totalNet.get()) t->text = std::to_string(2 * int64_t(TotalEarnCalculate));
                         startWalletCount(kSoundsOff);
                     }});
}

// There is one wallet count at a time. A second one asked for while it runs (a
// doubled reward arriving mid-count) takes over its duties and runs on from the
// figure shown to the new target.
void GameOver::startWalletCount(unsigned duties) {
    if ((duties & kCredit) && creditDue_) EndEarnNew = float(walletPlus(prefs::getInt(keys::OwedPay)));
    if (walletCounting_) {
        duties |= walletDuties_;
        walletCounting_ = false;
        stopRoutine(walletRoutine_);
    }
    walletDuties_ = duties;
    walletCounting_ = true;
    RoutineId id = startRoutine(WaitForEndCounter());
    walletRoutine_ = walletCounting_ ? id : 0;
}

void GameOver::endWalletCount() {
    const unsigned duties = walletDuties_;
    walletCounting_ = false;
    walletDuties_ = 0;
    walletRoutine_ = 0;
    if (duties & kCoins) setShown(coinAnim, false);
    sound(totalNet, false);
    if (duties & kSoundsOff) {
        sound(earningTxt, false);
        sound(timeTxt, false);
    }
    // Only a completion leads on: a failed level never offers the next one.
    if ((duties & kNext) && completed() && prefs::getInt(keys::Level) <= kLastLevelWithNext) setShown(nextButton, true);
    if (duties & kCredit) FinalCounter();
    // The count ends on the stored wallet, to the unit.
    if (Text* t = HtotalNet.get()) t->text = std::to_string(prefs::getInt(keys::TotalEarning));
}

// ------------------------------------------------------------------ doubled reward

void GameOver::DoubleFinalCounter() {
    // One doubling per result.
    if (doubled_) {
        BL_WARN("results: this result is already doubled; nothing more is paid");
        return;
    }
    if (!walletCounting_) EndEarnLast = float(prefs::getInt(keys::TotalEarning));
    const int64_t doubled = 2 * int64_t(TotalEarnCalculate);
    // The doubling and the flags of the video that paid it go in one commit: a restart finds either
    // both or neither, never the cash without the flags cleared.
    PrefsBatch b;
    b.setInt(keys::TotalEarning, walletPlus(doubled))
        .setInt(keys::MissionCompletDouble, 0)
        .setInt(keys::FreeCash, 0);
    prefs::commit(b);
    // A completion count under way still has the level total to add at its end.
    const bool totalStillToCome = walletCounting_ && (walletDuties_ & kCredit) && creditDue_;
    EndEarnNew = float(walletPlus(totalStillToCome ? prefs::getInt(keys::OwedPay) : 0));
    if (Text* t = totalNet.get()) t->text = std::to_string(doubled);
    doubled_ = true;
    // DOUBLE IT has paid: the buttons that ask for it go.
    for (Button* button : world().findObjectsOfType<Button>())
        for (const ButtonCall& call : button->onClick)
            if (call.method == "OnDoubelRewardToAD") button->object().setActive(false);
    startWalletCount(kCoins | kNext);
}

// ------------------------------------------------------------------ buttons

void GameOver::leave(const char* scene) {
    setShown(loading, true);
    loadScene(scene);
}

void GameOver::Restart() {
    RemoteValues::adBreakThenEvent(&RemoteValues::gameOverRestartAds, GameAnalytics::LogGameOverRestart);
    Time::setTimeScale(1);
    leave(scenes::GamePlay);
}

void GameOver::MainMenu() {
    RemoteValues::adBreakThenEvent(&RemoteValues::gameOverHomeAds, GameAnalytics::LogGameOverHome);
    Time::setTimeScale(1);
    leave(scenes::VehicleSelection);
}

void GameOver::NextButton() {
    Time::setTimeScale(1);
    RemoteValues::adBreakThenEvent(&RemoteValues::gameOverNextAds, GameAnalytics::LogGameOverNext);
    const int32_t level = prefs::getInt(keys::Level);
    if (level > kLastLevelWithNext) return;
    // Never into a level that is still locked (the button only shows after a completion).
    if (level < 0 || level + 1 > prefs::getInt(keys::UnlockedLevel)) {
        BL_WARN("results: level ", level + 1, " is locked; the next button does nothing");
        return;
    }
    prefs::setInt(keys::Level, level + 1);
    leave(scenes::GamePlay);
}

void GameOver::OnDoubelRewardToAD() {
    if (!Application::internetReachable()) {
        Toast::show("No Internet");
        return;
    }
    if (doubled_) return; // one doubling per result
    OnRewardedComplete::RequestReward(OnRewardedComplete::Reward::DoubleResults);
}

void GameOver::reflect(Reflection<GameOver>& r) {
    r.field("crash", &GameOver::crash);
    r.field("timeUp", &GameOver::timeUp);
    r.field("levelComplete", &GameOver::levelComplete);
    r.field("nextButton", &GameOver::nextButton);
    r.field("loading", &GameOver::loading);
    r.field("earningTxt", &GameOver::earningTxt);
    r.field("timeTxt", &GameOver::timeTxt);
    r.field("totalNet", &GameOver::totalNet);
    r.field("HtotalNet", &GameOver::HtotalNet);
    r.field("LevelCompleteThings", &GameOver::LevelCompleteThings);
    r.field("coinAnim", &GameOver::coinAnim);
    r.method("Restart", &GameOver::Restart);
    r.method("MainMenu", &GameOver::MainMenu);
    r.method("NextButton", &GameOver::NextButton);
    r.method("OnDoubelRewardToAD", &GameOver::OnDoubelRewardToAD);
    r.method("DoubleFinalCounter", &GameOver::DoubleFinalCounter);
}

} // namespace bl
