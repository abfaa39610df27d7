/*
 * Shows the prize calendar held by the DailyRewards component on the same object and passes taps
 * back to it. awake finds that component, onEnable subscribes to its two events and start binds
 * the tiles; a successful OnInitialize then starts a routine that ticks the calendar and rewrites
 * the status line on each frame. Tile states and waits are worked out in UpdateUI, which claims,
 * debug time jumps and an elapsed wait all lead back to. readyToClaim holds the status line still
 * while a prize is due, and countFrom_ tells fixedUpdate where the running countdowns begin.
 */
#include "menus/DailyRewardsInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/log/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Show.h"
#include "platform/time/Time.h"

namespace bl {

namespace {
// A null label is skipped, so callers need no check of their own.
void setText(const Ref<Text>& t, const std::string& s) {
    if (Text* text = t.get()) text->text = s;
}
// The listener keeps a Ref and looks it up at each tap instead of holding the raw pointer; if it
// reads null, the tap does nothing. A null button gets no listener.
template <typename T> void onClick(const Ref<Button>& b, DailyRewardsInterface* self, T fn) {
    Button* button = b.get();
    if (!button) return;
    Ref<DailyRewardsInterface> ref(self);
    button->addListener([ref, fn] {
        if (DailyRewardsInterface* s = ref.get()) (s->*fn)();
    });
}
// 86400 s, the gap between neighbouring tiles' countdowns in UpdateUI.
constexpr double kDaySeconds = 24.0 * 3600.0;
} // namespace

void DailyRewardsInterface::awake() {
    // The first panel to wake takes the slot, and later ones leave it alone.
    if (!instance) instance = Ref<DailyRewardsInterface>(this);
    show(rewardPanel, false);
    // Must be set before onEnable, which subscribes through it. If the object has no calendar the
    // Ref stays null, which the other methods check for.
    dailyRewards = Ref<DailyRewards>(object().getComponent<DailyRewards>());
}

// Keeps the ids that add returns, because onDisable needs them to remove exactly these two
// handlers.
void DailyRewardsInterface::onEnable() {
    DailyRewards* cal = dailyRewards.get();
    if (!cal) return;
    Ref<DailyRewardsInterface> self(this);
    initSub_ = cal->onInitialize.add([self](bool error, const std::string& message) {
        if (DailyRewardsInterface* s = self.get()) s->OnInitialize(error, message);
    });
    claimSub_ = cal->onClaimPrize.add([self](int day) {
        if (DailyRewardsInterface* s = self.get()) s->OnClaimPrize(day);
    });
}

void DailyRewardsInterface::onDisable() {
    if (DailyRewards* cal = dailyRewards.get()) {
        cal->onInitialize.remove(initSub_);
        cal->onClaimPrize.remove(claimSub_);
    }
    // With the routine id at 0 as well, ticking() reads false and a later OnInitialize does not
    // try to stop a routine that has already ended.
    initSub_ = claimSub_ = 0;
    tickRoutine_ = 0; // routines end with the object's deactivation
}

// Only the panel holding the slot empties it, so destroying a second panel leaves the first one
// reachable.
void DailyRewardsInterface::onDestroy() {
    if (instance.get() == this) instance.reset();
}

// Ties each tile to its day and prize. It runs from start and again from OnAdvanceDay, so the list
// is rebuilt from empty.
void DailyRewardsInterface::InitializeDailyRewardsUI() {
    dailyRewardsUI.clear();
    DailyRewards* cal = dailyRewards.get();
    const int count = cal ? int(cal->rewards.size()) : 0;
    // Days count from 1 and the list from 0: day 3 uses dailyRewardsListButtons[2].
    for (int k = 1; k <= count; ++k) {
        if (k - 1 >= int(dailyRewardsListButtons.size())) {
            BL_WARN("daily prizes: no tile for day ", k, " (", dailyRewardsListButtons.size(), " tiles)");
            // Stops at the first day without a tile, so the shortage is logged once per call and
            // not once per day.
            break;
        }
        SceneObject* tileObj = dailyRewardsListButtons[size_t(k - 1)].get();
        DailyRewardUI* tile = tileObj ? tileObj->getComponent<DailyRewardUI>() : nullptr;
        // A skipped slot makes dailyRewardsUI shorter than the button list, so a position in it
        // does not give the day; read tile->day instead.
        if (!tile) continue;
        tile->day = k;
        tile->reward = cal->GetReward(k);
        dailyRewardsUI.emplace_back(tile);
        if (Button* b = tile->GetButton.get()) {
            // Without this a second run would leave two listeners on the button, and one tap would
            // claim twice.
            b->removeAllListeners();
            onClick(tile->GetButton, this, &DailyRewardsInterface::OnTileClaim);
        }
    }
}

// The tiles are bound before UpdateUI, which walks only the list built there.
void DailyRewardsInterface::start() {
    InitializeDailyRewardsUI();
    show(panelDebug, isDebug);
    onClick(buttonCloseReward, this, &DailyRewardsInterface::OnCloseReward);
    onClick(buttonAdvanceDay, this, &DailyRewardsInterface::OnAdvanceDay);
    onClick(buttonAdvanceHour, this, &DailyRewardsInterface::OnAdvanceHour);
    onClick(buttonReset, this, &DailyRewardsInterface::OnResetDebug);
    onClick(buttonReloadScene, this, &DailyRewardsInterface::OnReloadScene);
    UpdateUI();
}

// Reached through the subscription made in onEnable. On an error it returns before the routine is
// started, so nothing ticks.
void DailyRewardsInterface::OnInitialize(bool error, const std::string& /*errorMessage*/) {
    if (error) return; // the calendar has logged why; nothing can be claimed this run
    UpdateUI();
    DailyRewards* cal = dailyRewards.get();
    // The panel opens by itself when a prize is due, or when keepOpen asks for it regardless.
    show(rewardPanel, cal && (cal->availableReward > 0 || cal->keepOpen));
    // Layout is worked out on every drawn frame, so there is nothing to force here.
    CheckTimeDifference();
    // A repeated initialize replaces the routine; two at once would tick the calendar twice a
    // frame.
    if (tickRoutine_) stopRoutine(tickRoutine_);
    tickRoutine_ = startRoutine(TickRoutine());
}

// Has no end of its own: it runs until it is stopped or its object is deactivated. The calendar is
// looked up afresh on each pass, since it may change while the routine is suspended, and ticks
// before the remaining time is read.
Routine DailyRewardsInterface::TickRoutine() {
    for (;;) {
        if (DailyRewards* cal = dailyRewards.get()) cal->TickTime();
        CheckTimeDifference();
        co_await NextFrame{};
    }
}

// Days 2 to 7 open the bus popup; day 1 and numbers outside the week open the cash popup. For day
// 1 with a prize of 500, textReward reads 500 and RewardAmountText 1000.
void DailyRewardsInterface::OnClaimPrize(int day) {
    DailyRewards* cal = dailyRewards.get();
    const int amount = cal ? cal->GetReward(day).reward : 0;
    if (day < 2 || day > 7) {
        show(panelReward, true);
        setText(textReward, std::to_string(amount));
        // Widened to 64 bits before doubling, so 1500000000 gives 3000000000 and does not overflow
        // an int.
        setText(RewardAmountText, std::to_string(2 * int64_t(amount)));
        setText(daynoText, "DAY " + std::to_string(day));
        return;
    }
    show(PanelRewardCar, true);
    setText(daynoTextCar, "DAY " + std::to_string(day));
    // The caption names the bus the day gives, as its picture does.
    setText(CarText, std::to_string(amount) + " + CAR " + std::to_string(DailyRewards::vehicleOfDay(day)) +
                         " UNLOCKED");
    // Hides the picture left by an earlier claim before the new one is shown. Day 2 shows
    // busUnlocked[1]; a list too short for the day shows none.
    for (auto& b : busUnlocked) show(b, false);
    if (size_t(day - 1) < busUnlocked.size()) show(busUnlocked[size_t(day - 1)], true);
    if (Text* t = textReward.get()) t->object().setActive(false);
}

// The calendar rechecks itself first, because the tile states and waits below are derived from its
// availableReward and lastReward.
void DailyRewardsInterface::UpdateUI() {
    DailyRewards* cal = dailyRewards.get();
    if (!cal) return;
    cal->CheckRewards();
    bool isRewardAvailableNow = false;
    for (auto& ref : dailyRewardsUI) {
        DailyRewardUI* tile = ref.get();
        if (!tile) continue;
        // Tested first because the due day is also past lastReward. With lastReward 3 and
        // availableReward 4, days 1 to 3 are claimed, day 4 is available and days 5 to 7 are not
        // yet.
        if (tile->day == cal->availableReward) {
            tile->state = DailyRewardState::UNCLAIMED_AVAILABLE;
            isRewardAvailableNow = true;
        } else if (tile->day > cal->lastReward) {
            tile->state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
        } else {
            tile->state = DailyRewardState::CLAIMED;
        }
        tile->Refresh();
    }
    if (isRewardAvailableNow) {
        setText(textTimeDue, "You can claim your reward!");
        readyToClaim = true;
    } else {
        // Lets CheckTimeDifference write the status line again; no waiting text is set here.
        readyToClaim = false;
    }
    dayNum = cal->availableReward;
    // Only ever grows, so timeawi[i] below is in range for every label, even with more than the
    // seven it starts with.
    if (timeawi.size() < dailyTimeText.size()) timeawi.resize(dailyTimeText.size(), 0.0);
    // With a prize due, the tile after it comes 24 hours after today's claim. With none
    // due, the next tile comes when the waiting time is up, not a whole day later.
    double firstWait = kDaySeconds;
    // With day 4 due, label 4 (day 5) starts at 24:00:00 and label 5 at 48:00:00.
    countFrom_ = dayNum;
    // With lastReward 3 and five hours left, label 3 (day 4) starts at 05:00:00 and label 4 at
    // 29:00:00. The two max calls keep a negative day or an overdue wait at 0.
    if (dayNum == 0) {
        countFrom_ = std::max(0, cal->lastReward);
        firstWait = std::max(0.0, cal->GetTimeDifference().totalSeconds());
    }
    for (size_t i = 0; i < dailyTimeText.size(); ++i) {
        if (int(i) < countFrom_) {
            setText(dailyTimeText[i], "CLAIMED");
            timeawi[i] = 0;
        } else {
            timeawi[i] = firstWait + double(int(i) - countFrom_) * kDaySeconds;
            setText(dailyTimeText[i], SetTimeSpan(float(timeawi[i])));
        }
    }
}

// Runs the countdowns down between calls of UpdateUI, which sets them afresh from the calendar.
// Labels before countFrom_ keep their text. A value may sink below 0, which SetTimeSpan still
// prints as 00:00:00.
void DailyRewardsInterface::fixedUpdate() {
    const double step = Time::fixedDeltaTime();
    for (size_t i = size_t(std::max(0, countFrom_)); i < dailyTimeText.size() && i < timeawi.size(); ++i) {
        timeawi[i] -= step;
        setText(dailyTimeText[i], SetTimeSpan(float(timeawi[i])));
    }
}

// Returns at once while a prize is due, which keeps the claim message on screen.
void DailyRewardsInterface::CheckTimeDifference() {
    if (readyToClaim) return;
    DailyRewards* cal = dailyRewards.get();
    if (!cal) return;
    const DateTimeSpan left = cal->GetTimeDifference();
    if (left.ticks <= 0) {
        // UpdateUI has the last word on this flag: if the calendar offers no prize it clears it
        // again, and the next tick retries.
        readyToClaim = true;
        UpdateUI();
        return;
    }
    formattedTs = DailyRewardsCore::GetFormattedTime(left);
    setText(textTimeDue, "Come back in " + formattedTs + " for your next reward");
}

// Hours are taken from the whole span so that they run past 24: 93784 s prints as 26:03:04. NaN
// and infinity read as zero.
std::string DailyRewardsInterface::SetTimeSpan(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return "00:00:00";
    const DateTimeSpan span = DateTimeSpan::fromSeconds(seconds);
    const int64_t totalHours = span.ticks / DateTimeSpan::kTicksPerHour;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02d:%02d", static_cast<long long>(totalHours), span.minutes(),
                  span.seconds());
    return buf;
}

// The tiles' buttons all lead here without saying which day was tapped; the calendar picks the
// prize. The popup comes back through the onClaimPrize subscription.
void DailyRewardsInterface::OnTileClaim() {
    if (DailyRewards* cal = dailyRewards.get()) cal->ClaimPrize();
    readyToClaim = false;
    UpdateUI();
}

// Closing the popup closes the calendar behind it too, unless keepOpen is set.
void DailyRewardsInterface::OnCloseReward() {
    show(panelReward, false);
    DailyRewards* cal = dailyRewards.get();
    show(rewardPanel, cal && cal->keepOpen);
}

void DailyRewardsInterface::OnCloseRewardCar() {
    show(PanelRewardCar, false);
    // The cash popup's amount was hidden for the bus popup; the next cash prize shows it.
    if (Text* t = textReward.get()) t->object().setActive(true);
    DailyRewards* cal = dailyRewards.get();
    show(rewardPanel, cal && cal->keepOpen);
}

void DailyRewardsInterface::OnOpenPanel() {
    DailyRewards* cal = dailyRewards.get();
    // Without the time nothing can be claimed, so the calendar stays shut.
    if (!cal || !cal->isInitialized) return;
    show(rewardPanel, true);
}

void DailyRewardsInterface::OnClosePanel() { show(rewardPanel, false); }

void DailyRewardsInterface::OnAdvanceDay() {
    DailyRewards* cal = dailyRewards.get();
    if (!cal) return;
    // Shifts the calendar's debug offset and not the device clock; OnResetDebug sets the offset
    // back to zero.
    cal->debugTime += DateTimeSpan::fromDays(1);
    InitializeDailyRewardsUI();
    UpdateUI();
}

void DailyRewardsInterface::OnAdvanceHour() {
    DailyRewards* cal = dailyRewards.get();
    if (!cal) return;
    cal->debugTime += DateTimeSpan::fromHours(1);
    UpdateUI();
}

void DailyRewardsInterface::OnResetDebug() {
    DailyRewards* cal = dailyRewards.get();
    if (!cal) return;
    cal->Reset();
    cal->debugTime = DateTimeSpan{};
    cal->lastRewardTime = DateTime::minValue();
    // Lets the next CheckTimeDifference run in full; it redraws the tiles if no waiting time is
    // left.
    readyToClaim = false;
}

void DailyRewardsInterface::OnReloadScene() { loadSceneAsync(activeSceneName()); }

// The fields left out, such as readyToClaim, dailyRewardsUI, dayNum and timeawi, are filled in at
// run time.
void DailyRewardsInterface::reflect(Reflection<DailyRewardsInterface>& r) {
    r.field("rewardPanel", &DailyRewardsInterface::rewardPanel);
    r.field("isDebug", &DailyRewardsInterface::isDebug);
    r.field("panelDebug", &DailyRewardsInterface::panelDebug);
    r.field("buttonAdvanceDay", &DailyRewardsInterface::buttonAdvanceDay);
    r.field("buttonAdvanceHour", &DailyRewardsInterface::buttonAdvanceHour);
    r.field("buttonReset", &DailyRewardsInterface::buttonReset);
    r.field("buttonReloadScene", &DailyRewardsInterface::buttonReloadScene);
    r.field("panelReward", &DailyRewardsInterface::panelReward);
    r.field("PanelRewardCar", &DailyRewardsInterface::PanelRewardCar);
    r.field("daynoText", &DailyRewardsInterface::daynoText);
    r.field("daynoTextCar", &DailyRewardsInterface::daynoTextCar);
    r.field("CarText", &DailyRewardsInterface::CarText);
    r.field("textReward", &DailyRewardsInterface::textReward);
    r.field("RewardAmountText", &DailyRewardsInterface::RewardAmountText);
    r.field("buttonCloseReward", &DailyRewardsInterface::buttonCloseReward);
    r.field("buttonClaim", &DailyRewardsInterface::buttonClaim);
    r.field("textTimeDue", &DailyRewardsInterface::textTimeDue);
    r.field("dailyRewardsListButtons", &DailyRewardsInterface::dailyRewardsListButtons);
    r.field("busUnlocked", &DailyRewardsInterface::busUnlocked);
    r.field("dailyTimeText", &DailyRewardsInterface::dailyTimeText);
    r.field("EveryThingPanel", &DailyRewardsInterface::EveryThingPanel);
    r.method("UpdateUI", &DailyRewardsInterface::UpdateUI);
    r.method("CheckTimeDifference", &DailyRewardsInterface::CheckTimeDifference);
    r.method("OnClaimPrize", &DailyRewardsInterface::OnClaimPrize);
    r.method("OnTileClaim", &DailyRewardsInterface::OnTileClaim);
    r.method("OnCloseReward", &DailyRewardsInterface::OnCloseReward);
    r.method("OnCloseRewardCar", &DailyRewardsInterface::OnCloseRewardCar);
    r.method("OnOpenPanel", &DailyRewardsInterface::OnOpenPanel);
    r.method("OnClosePanel", &DailyRewardsInterface::OnClosePanel);
    r.method("OnAdvanceDay", &DailyRewardsInterface::OnAdvanceDay);
    r.method("OnAdvanceHour", &DailyRewardsInterface::OnAdvanceHour);
    r.method("OnResetDebug", &DailyRewardsInterface::OnResetDebug);
    r.method("OnReloadScene", &DailyRewardsInterface::OnReloadScene);
}

} // namespace bl
