/*
 * Moves a level's result into the wallet in two steps that meet in the prefs store.
 * recordOutcome() works out the pay with levelPay() and leaves it under OwedPay and OwedUnlock;
 * payOwed() later adds it through walletPlus() and zeroes both keys, so a second call finds
 * nothing to pay. atStartUp() settles the debt of an earlier run, then zeroes leftover reward
 * flags. The functions share no variables, only the stored keys.
 */
#include "state/Progress.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/core/Numbers.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/UiRenderer.h"
#include "state/Keys.h"

namespace bl::progress {

int32_t levelPay(std::string_view outcome, int32_t time, int32_t earning) {
    // Widened to 64 bits before the sum, so large figures are clamped instead of overflowing. A
    // completion with time 40 and earning 200 pays 80 + 450 + 200 = 730; a crash with the same
    // figures pays 40.
    const int64_t t = std::max(0, time), e = std::max(0, earning);
    if (outcome == keys::OutcomeLevelComplete) return clampToInt32(2 * t + 3 * int64_t(kStarCash) + e);
    if (outcome == keys::OutcomeTimeUp || outcome == keys::OutcomeCrash) return clampToInt32(t);
    return 0;
}

int32_t walletPlus(int64_t amount) {
    return saturatingAdd(prefs::getInt(keys::TotalEarning), amount);
}

bool recordOutcome(int32_t earning, int32_t time, int32_t timeForStar, const char* outcome) {
    const int32_t level = prefs::getInt(keys::Level);
    const int32_t unlocked = prefs::getInt(keys::UnlockedLevel);
    // Only the highest unlocked level opens the next one; replaying an older level unlocks nothing,
    // and a level number outside the game unlocks nothing either.
    const bool opensNext = std::string_view(outcome) == keys::OutcomeLevelComplete && unlocked == level &&
                           level >= 1 && level <= keys::kLevelCount;
    const int32_t pay = levelPay(outcome, time, earning);
    if (prefs::getInt(keys::OwedPay) > 0)
        BL_WARN("progress: a new result replaces one whose ", prefs::getInt(keys::OwedPay),
                " was never credited");
    // With Level and UnlockedLevel both 3, a completion owes level 4; on level 15 it owes 16.
    // Writing 0 otherwise keeps an older result's unlock from lingering.
    PrefsBatch b;
    b.setInt(keys::Earning, earning)
        .setInt(keys::Time, time)
        .setInt(keys::TimeForStar, timeForStar)
        .setString(keys::GameOver, outcome)
        .setInt(keys::OwedPay, pay)
        .setInt(keys::OwedUnlock, opensNext ? level + 1 : 0);
    return prefs::commit(b);
}

int32_t payOwed(std::string_view who) {
    const int32_t owed = prefs::getInt(keys::OwedPay);
    const int32_t unlockTo = prefs::getInt(keys::OwedUnlock);
    if (owed <= 0 && unlockTo <= 0) return 0;
    const int32_t pay = std::max(0, owed);
    PrefsBatch b;
    b.setInt(keys::TotalEarning, walletPlus(pay)).setInt(keys::OwedPay, 0).setInt(keys::OwedUnlock, 0);
    // The unlock only ever raises: an owed 4 leaves an UnlockedLevel of 6 alone, and a value above
    // 16 is dropped.
    if (unlockTo > prefs::getInt(keys::UnlockedLevel) && unlockTo <= keys::kLevelCount + 1)
        b.setInt(keys::UnlockedLevel, unlockTo);
    const bool saved = prefs::commit(b);
    BL_INFO("progress: ", who, " credited the level's ", pay, unlockTo > 0 ? " and opened level " : "",
            unlockTo > 0 ? std::to_string(unlockTo) : std::string(),
            saved ? "" : " (kept for this run, not yet saved)");
    return pay;
}

bool rewardFlagged() {
    return prefs::getInt(keys::FreeCash) != 0 || prefs::getInt(keys::MissionCompletDouble) != 0 ||
           prefs::getInt(keys::DoubleDailyReward) != 0 || prefs::getInt(keys::UnlockVehicle) != 0;
}

PrefsBatch& clearRewardFlags(PrefsBatch& b) {
    return b.setInt(keys::FreeCash, 0)
        .setInt(keys::MissionCompletDouble, 0)
        .setInt(keys::DoubleDailyReward, 0)
        .setInt(keys::UnlockVehicle, 0);
}

void atStartUp() {
    // The developer log has the details; the player gets one short note per run of failures.
    prefs::setTroubleListener([](void*) { Toast::show("Progress can't be saved right now"); }, nullptr);
    // The listener is set before this, so a failed commit here can already reach the player.
    if (prefs::getInt(keys::OwedPay) > 0 || prefs::getInt(keys::OwedUnlock) > 0) payOwed("start-up");
    if (!rewardFlagged()) return;
    BL_INFO("progress: reward flags left by a video of an earlier run are cleared");
    PrefsBatch b;
    prefs::commit(clearRewardFlags(b));
}

} // namespace bl::progress
