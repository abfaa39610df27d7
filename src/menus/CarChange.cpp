/*
 * Drives the garage: browsing the line-up, showing each bus's figures, and buying, unlocking or
 * choosing one. activeObjectIdx is the state the rest hangs on; start and browse set it, then
 * redraw the model, numbers, bars, arrows, lock state and price for it. Ownership is read afresh
 * from the prefs each time, while isLocked holds the last answer for NextBtnFun. Indexes count
 * from 0 in here, but stored bus numbers and ownership keys count from 1.
 */
#include "menus/CarChange.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "monetization/GameAnalytics.h"
#include "monetization/OnRewardedComplete.h"
#include "monetization/RemoteValues.h"
#include "platform/audio/Audio.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Show.h"
#include "platform/services/Application.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"
#include "state/Keys.h"
#include "state/Scenes.h"

namespace bl {

namespace {

// Lists filled in by the scene may be shorter than the line-up; a missing entry reads as zero
// instead of running past the end.
template <typename V> V entry(const std::vector<V>& list, int index) {
    return index >= 0 && index < int(list.size()) ? list[size_t(index)] : V{};
}

// "F2": fixed point, two decimals.
std::string twoDecimals(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}

// The keys count from 1: index 3 asks for the key of vehicle 4.
bool owned(int index) { return prefs::getInt(keys::vehicleOwned(index + 1)) != 0; }

} // namespace

void CarChange::start() {
    Audio::setVolume(1);
    Application::setSleepTimeout(Application::SleepTimeout::NeverSleep);
    Time::setTimeScale(1);

    isLocked = false;
    // The first bus is granted on every start, so there is at least one bus to drive.
    prefs::setInt(keys::vehicleOwned(1), 1);
    // The bus chosen last time; nothing stored yet (or a number the line-up does not
    // have) leaves the first bus on show as the scene has it.
    const int32_t n = prefs::getInt(keys::Vehicle);
    // 0 means nothing stored, so it passes without the warning below.
    if (n >= 1 && n <= count()) {
        showModel(n - 1);
        activeObjectIdx = n - 1;
    } else if (n != 0) {
        BL_WARN("garage: stored Vehicle ", n, " is not in the line-up; showing the first bus");
    }
    startCountUp(activeObjectIdx);
    refreshNumbers();
    if (SceneObject* play = playBtn.get())
        tween::shakeScale(play->transform, 1.0f, Vec3(0.1f), 10, 45, true).loops(-1).target(*play);
    OnSetBusDetails(activeObjectIdx);
    setLeftRightButtons(activeObjectIdx, 0, count() - 1);
    // The stored bus is normally owned, so this shows the owned state; should the
    // store say otherwise, the garage must not let an unowned bus be driven.
    CheckStatusofVehicles();
    // CheckStatusofVehicles writes the price text only for an owned bus; a locked one gets its
    // price from this call.
    showPrice();
    // A watch-to-unlock video that pays while the garage is open shows the bus unlocked.
    OnRewardedComplete::vehicleUnlocked = [garage = Ref<CarChange>(*this)](int32_t vehicle) {
        // The callback may run after the garage is gone, hence the null check. If the player has
        // browsed on to another bus, nothing is redrawn now; browsing back reads the ownership
        // again.
        CarChange* g = garage.get();
        if (g && g->activeObjectIdx + 1 == vehicle) g->CheckStatusofVehicles();
    };
}

void CarChange::update() { OnTextLerps(); }

// Hides the whole line-up first, so one model at most is on show; an index out of range leaves
// none.
void CarChange::showModel(int index) {
    for (auto& m : carList) show(m, false);
    if (index >= 0 && index < count()) show(carList[size_t(index)], true);
}

// Sets the five targets and drops the shown figures to 0, from where OnTextLerps raises them frame
// by frame.
void CarChange::startCountUp(int index) {
    temp = entry(speedValue, index);
    temp1 = entry(handlingValue, index);
    temp2 = entry(acceValue, index);
    temp3 = entry(gripValue, index);
    temp4 = entry(suspensionValue, index);
    shown_.fill(0);
}

void CarChange::refreshNumbers() {
    // The order must match targets in OnTextLerps, as both index shown_: speed, handling,
    // acceleration, grip, suspension.
    const Ref<Text>* texts[5] = {&speedTXT, &handlingTXT, &acceTXT, &gripTXT, &suspensionTXT};
    for (size_t i = 0; i < 5; ++i)
        if (Text* t = texts[i]->get()) t->text = twoDecimals(shown_[i]);
}

void CarChange::OnTextLerps() {
    const float targets[5] = {temp, temp1, temp2, temp3, temp4};
    // Each frame closes the share f of the gap: with a target of 80 and f = 0.1, the figure goes
    // 0, 8, 15.2. The clamp makes a long frame land on the target instead of overshooting it.
    const float f = std::clamp(Time::deltaTime() * multiplery, 0.0f, 1.0f);
    for (size_t i = 0; i < 5; ++i) shown_[i] += (targets[i] - shown_[i]) * f;
    refreshNumbers();
}

// Both arrows come through here. The index is settled before anything is drawn, since the calls
// below take the bus from it.
void CarChange::browse(int index) {
    if (count() == 0) return;
    // The arrows stop at the ends of the line-up; a call past an end stays there.
    activeObjectIdx = std::clamp(index, 0, count() - 1);
    showModel(activeObjectIdx);
    startCountUp(activeObjectIdx);
    refreshNumbers();
    OnSetBusDetails(activeObjectIdx);
    setLeftRightButtons(activeObjectIdx, 0, count() - 1);
    CheckStatusofVehicles();
    showPrice();
}

void CarChange::LeftFun() { browse(activeObjectIdx - 1); }
void CarChange::RightFun() { browse(activeObjectIdx + 1); }

void CarChange::showPrice() {
    Text* t = busPriceTXT.get();
    if (!t) return;
    const bool isOwned = activeObjectIdx >= 0 && activeObjectIdx < kOwnershipKeys && owned(activeObjectIdx);
    t->text = isOwned ? "OWNED" : std::to_string(entry(vehiclesPrices, activeObjectIdx));
}

// An arrow goes dead at its end of the line-up; with a single bus, min and max are both 0 and
// neither arrow works.
void CarChange::setLeftRightButtons(int number, int min, int max) {
    if (Button* l = leftButton.get()) l->interactable = number > min;
    if (Button* r = rightButton.get()) r->interactable = number < max;
}

void CarChange::OnSetBusDetails(int id) {
    const std::pair<Ref<Image>*, const std::vector<float>*> bars[5] = {
        {&speed, &spedFill}, {&acce, &accFill}, {&grip, &gripFill}, {&handling, &handlingFill},
        {&suspension, &suspensionFill}};
    for (auto& [bar, fills] : bars) {
        Image* img = bar->get();
        // A bus without a fill value leaves that bar as it stands, and the other bars still move.
        if (!img || id < 0 || id >= int(fills->size())) continue;
        tween::cancelTarget(*img); // a quick browse must not leave an older fill running
        tween::fillAmount(*img, (*fills)[size_t(id)], kBarSeconds);
    }
}

// Brings the buttons and isLocked in line with the stored ownership; called after a bus is shown,
// bought or won.
void CarChange::CheckStatusofVehicles() {
    if (activeObjectIdx < 0 || activeObjectIdx >= kOwnershipKeys) return;
    if (owned(activeObjectIdx)) {
        isLocked = false;
        show(buybtn, false);
        show(playBtn, true);
        show(lockimage, false);
        show(watchToUnlockBtn, false);
        showPrice(); // a bus bought or won while shown no longer shows a price
    } else {
        OnBuyButtonDecide();
    }
}

// Sets the locked look without checking ownership itself, so callers must have done that.
void CarChange::OnBuyButtonDecide() {
    isLocked = true;
    show(buybtn, true);
    show(playBtn, false);
    show(lockimage, true);
    // Only indexes 3 and 7 offer the video; OnWatchToUnlockBus tests for the same two, so change
    // both together.
    show(watchToUnlockBtn, activeObjectIdx == 3 || activeObjectIdx == 7);
}

void CarChange::UnlockBus() {
    const int k = activeObjectIdx;
    const bool hasKey = k >= 0 && k < kOwnershipKeys;
    // Buying a bus the player already has would take cash for nothing.
    if (hasKey && owned(k)) return;
    // The first bus is never sold, and a missing or negative price means not for sale. A price of
    // 0 passes, and any wallet of 0 or more then buys the bus.
    const bool forSale = k >= 1 && k < kOwnershipKeys && k < int(vehiclesPrices.size()) && vehiclesPrices[size_t(k)] >= 0;
    if (forSale) {
        const int32_t price = vehiclesPrices[size_t(k)];
        const int32_t wallet = prefs::getInt(keys::TotalEarning);
        // A wallet equal to the price is enough and ends at 0.
        if (wallet >= price) {
            // The price and the bus move together: a restart finds both or neither.
            PrefsBatch b;
            b.setInt(keys::TotalEarning, wallet - price).setInt(keys::vehicleOwned(k + 1), 1);
            prefs::commit(b);
            CheckStatusofVehicles();
            return;
        }
    }
    // Reached when the wallet is short and also when the bus is not for sale; neither case touches
    // the stored cash.
    show(InSufficientCashPanel, true);
    OnBuyButtonDecide();
}

void CarChange::OnInsufCash() { show(InSufficientCashPanel, false); }

void CarChange::NextBtnFun() {
    // Comes before the lock test, so it runs on each press, even when the bus shown cannot be
    // driven.
    RemoteValues::adBreakThenEvent(&RemoteValues::mainMenuAds, GameAnalytics::LogGarageEvent);
    if (isLocked) return;
    Time::setTimeScale(1);
    show(loading, true);
    // Stored counting from 1, as start expects: index 3 is saved as 4 and comes back as 3. It is
    // written before the scene changes.
    prefs::setInt(keys::Vehicle, activeObjectIdx + 1);
    loadScene(scenes::LevelSelection);
}

// Asks for the video only when online, for an offered bus that is not yet owned; otherwise the
// press does nothing. The unlock itself is not done here: the request carries the bus number, and
// the vehicleUnlocked callback set in start refreshes the buttons.
void CarChange::OnWatchToUnlockBus() {
    if (!Application::internetReachable()) return;
    // The two buses offered for a video; the reward unlocks the bus shown when it was asked for.
    const int k = activeObjectIdx;
    if (k != 3 && k != 7) return;
    if (owned(k)) return;
    OnRewardedComplete::RequestReward(OnRewardedComplete::Reward::UnlockVehicle, k + 1);
}

// The strings bind scene data and buttons to these members, so they keep their spelling,
// "spedFill" and "multiplery" included.
void CarChange::reflect(Reflection<CarChange>& r) {
    r.field("buybtn", &CarChange::buybtn);
    r.field("playBtn", &CarChange::playBtn);
    r.field("lockimage", &CarChange::lockimage);
    r.field("InSufficientCashPanel", &CarChange::InSufficientCashPanel);
    r.field("leftButton", &CarChange::leftButton);
    r.field("rightButton", &CarChange::rightButton);
    r.field("carList", &CarChange::carList);
    r.field("vehiclesPrices", &CarChange::vehiclesPrices);
    r.field("busPriceTXT", &CarChange::busPriceTXT);
    r.field("loading", &CarChange::loading);
    r.field("speed", &CarChange::speed);
    r.field("acce", &CarChange::acce);
    r.field("grip", &CarChange::grip);
    r.field("handling", &CarChange::handling);
    r.field("suspension", &CarChange::suspension);
    r.field("spedFill", &CarChange::spedFill);
    r.field("accFill", &CarChange::accFill);
    r.field("gripFill", &CarChange::gripFill);
    r.field("handlingFill", &CarChange::handlingFill);
    r.field("suspensionFill", &CarChange::suspensionFill);
    r.field("speedTXT", &CarChange::speedTXT);
    r.field("handlingTXT", &CarChange::handlingTXT);
    r.field("acceTXT", &CarChange::acceTXT);
    r.field("gripTXT", &CarChange::gripTXT);
    r.field("suspensionTXT", &CarChange::suspensionTXT);
    r.field("speedValue", &CarChange::speedValue);
    r.field("handlingValue", &CarChange::handlingValue);
    r.field("acceValue", &CarChange::acceValue);
    r.field("gripValue", &CarChange::gripValue);
    r.field("suspensionValue", &CarChange::suspensionValue);
    r.field("multiplery", &CarChange::multiplery);
    r.field("watchToUnlockBtn", &CarChange::watchToUnlockBtn);
    r.method("LeftFun", &CarChange::LeftFun);
    r.method("RightFun", &CarChange::RightFun);
    r.method("UnlockBus", &CarChange::UnlockBus);
    r.method("OnInsufCash", &CarChange::OnInsufCash);
    r.method("NextBtnFun", &CarChange::NextBtnFun);
    r.method("OnWatchToUnlockBus", &CarChange::OnWatchToUnlockBus);
    r.method("OnBuyButtonDecide", &CarChange::OnBuyButtonDecide);
    r.method("OnSetBusDetails", &CarChange::OnSetBusDetails);
    r.method("OnTextLerps", &CarChange::OnTextLerps);
}

} // namespace bl
