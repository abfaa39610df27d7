#pragma once
// Money and progress that must move together. Each function here writes its keys in one commit of
// the prefs store, so a kill, a quit or a full disk never leaves half of a change: the outcome of a
// level with the pay it owes, the credit of that pay with its unlock.
//
// A finished level's pay is owed from the moment its outcome is recorded until it is credited: the
// results screen credits it at the end of its count (or at once when the player leaves early), and
// a game that stopped before that (a quit, a crash, the power button) credits it at its next start.
#include <cstdint>
#include <string_view>

#include "platform/prefs/PrefsStore.h"

namespace bl::progress {

inline constexpr int32_t kStarCash = 150; // per star; a completion always has three

// The cash a result pays: a completion 2 x time + 3 x 150 + earning, a time-up or crash the time
// alone, anything else nothing. Held to the int range; negative figures (a damaged store) count as 0.
int32_t levelPay(std::string_view outcome, int32_t time, int32_t earning);

// The wallet plus `amount`, held to the int range.
int32_t walletPlus(int64_t amount);

// The outcome record ("Earning", "Time", "TimeForStar", "GameOver") and what it owes ("OwedPay",
// and "OwedUnlock" after a completion of the highest unlocked level) in one commit. True once on
// disk; either way the run reads the new values.
bool recordOutcome(int32_t earning, int32_t time, int32_t timeForStar, const char* outcome);

// Credits what the last result owes and raises "UnlockedLevel" with it, clearing both owed keys, in
// one commit. Returns the cash credited (0 when nothing was owed). `who` names the caller in the log.
int32_t payOwed(std::string_view who);

// The rewarded-video flags ("FreeCash", "MissionCompletDouble", "DoubleDailyReward", "UnlockVehicle"):
// whether any is set, and `b` with all of them written 0.
bool rewardFlagged();
PrefsBatch& clearRewardFlags(PrefsBatch& b);

// Once at start-up, before the first scene: pays what a level left owed (logged), clears reward
// flags that no video is showing for (a video on screen when the game stopped is gone), and from
// then on tells the player, once each time saving starts to fail, that progress can't be saved.
void atStartUp();

} // namespace bl::progress
