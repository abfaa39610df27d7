/*
 * Carries a rewarded video from request to payment, with the pending reward held in saved
 * preferences rather than in memory. RequestReward writes the flags just before a video shows; the
 * network adapters then report through rewardEarned or videoEnded. GiveReward reads the flags,
 * pays the one reward they describe and clears them, while VideoClosed clears them unpaid. The two
 * static entry points act on the single instance set in awake.
 */
#include "monetization/OnRewardedComplete.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "monetization/AdsLoader.h"
#include "platform/core/Numbers.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/World.h"
#include "platform/services/Application.h"
#include "platform/services/ads/AdRuntime.h"
#include "platform/ui/UiRenderer.h"
#include "state/Keys.h"
#include "state/Progress.h"

namespace bl {

void OnRewardedComplete::awake() {
    if (instance) {
        world().destroy(object());
        return;
    }
    instance = this;
}

namespace {
// Only builds the batch; the caller commits it, so a payment can be added and saved together with
// the clearing.
PrefsBatch clearedFlags() {
    PrefsBatch b;
    return progress::clearRewardFlags(b);
}
} // namespace

// True means a video was shown, not that anything was paid. With no network ready, the flags are
// never written.
bool OnRewardedComplete::RequestReward(Reward what, int32_t vehicle) {
    if (!Application::internetReachable()) {
        Toast::show("No Internet");
        return false;
    }
    bool flagged = false;
    // Exactly one reward pending, and only for a video that is about to show.
    const std::function<void()> aboutToShow = [&] {
        flagged = true;
        PrefsBatch b;
        // All four keys are written each time, so leftovers of an earlier request cannot mix in.
        // Unlocking vehicle 3 stores 0, 0, 3 and 1; a reward that is none of the three named here
        // stores 0, 0, 0 and 1, which GiveReward reads as free cash.
        b.setInt(keys::MissionCompletDouble, what == Reward::DoubleResults ? 1 : 0)
            .setInt(keys::DoubleDailyReward, what == Reward::DoubleDaily ? 1 : 0)
            .setInt(keys::UnlockVehicle, what == Reward::UnlockVehicle ? vehicle : 0)
            .setInt(keys::FreeCash, 1);
        prefs::commit(b);
    };
    AdsLoader* ads = AdsLoader::instance.get();
    if (ads && ads->ShowRewardedFor(aboutToShow)) return true;
    // The flags were written but no video showed after all: take them back, or a later reward
    // message would pay for this request.
    if (flagged) prefs::commit(clearedFlags());
    BL_INFO("reward: no network has a rewarded video ready; nothing is pending");
    Toast::show("No video available right now");
    return false;
}

void OnRewardedComplete::rewardEarned(const char* network) {
    if (OnRewardedComplete* r = instance.get()) r->GiveReward();
    else BL_WARN(network, ": no OnRewardedComplete on the ad manager; the reward is lost");
}

void OnRewardedComplete::videoEnded(bool failed) {
    if (OnRewardedComplete* r = instance.get()) r->VideoClosed(failed);
}

void OnRewardedComplete::VideoClosed(bool failed) {
    // An end reported while an ad is showing leaves the flags alone.
    if (ads::isShowing()) return;
    if (!progress::rewardFlagged()) return; // paid, or nothing was asked
    BL_INFO("reward: the video ended ", failed ? "without playing" : "before its end", "; nothing is paid");
    prefs::commit(clearedFlags());
    if (!Application::internetReachable())
        Toast::show("No Internet");
    else if (failed)
        Toast::show("No video available right now");
    else
        Toast::show("No reward: the video was closed early");
}

void OnRewardedComplete::GiveReward() {
    // This also stops a double payment: the first call clears the flags, so a repeated reward
    // message ends here.
    if (prefs::getInt(keys::FreeCash, 0) != 1) return; // nothing pending
    const int32_t doubleResults = prefs::getInt(keys::MissionCompletDouble);
    const int32_t doubleDaily = prefs::getInt(keys::DoubleDailyReward);
    const int32_t vehicle = prefs::getInt(keys::UnlockVehicle);
    // Each payment goes in one commit with its flags cleared: a restart finds the reward either
    // paid and cleared or still pending, never paid and pending.
    PrefsBatch b = clearedFlags();

    // Pending with no other flag set means plain free cash. The saturating sum stays at the
    // integer limit instead of wrapping to a negative balance.
    if (doubleResults == 0 && doubleDaily == 0 && vehicle == 0) {
        b.setInt(keys::Earning, saturatingAdd(prefs::getInt(keys::Earning), 100));
        prefs::commit(b);
        BL_INFO("reward: free cash, 100 added to the level's earnings");
        return;
    }
    if (doubleResults == 1) {
        // The screen pays and clears the flags in its own commit.
        const bool paid = resultsDoubling && resultsDoubling();
        if (paid) {
            BL_INFO("reward: the results are doubled");
            // Covers a callback that paid but left the flags set, which would let the same reward
            // be paid again.
            if (progress::rewardFlagged()) prefs::commit(clearedFlags());
            return;
        }
        BL_INFO("reward: the results doubling found no results screen to double; nothing paid");
        prefs::commit(b);
        return;
    }
    if (doubleDaily == 1) {
        // One second payment per claimed prize, and none before a claim.
        const bool open = prefs::getInt(keys::DailyDoubleOpen) == 1;
        // A negative stored prize counts as 0, so the total never drops. With a prize of 500 and a
        // total of 1200 the total becomes 1700 and the open mark 0; a second reward then adds 0.
        const int32_t prize = open ? std::max(0, prefs::getInt(keys::dailyReward)) : 0;
        b.setInt(keys::TotalEarning, saturatingAdd(prefs::getInt(keys::TotalEarning), prize))
            .setInt(keys::DailyDoubleOpen, 0);
        prefs::commit(b);
        if (open)
            BL_INFO("reward: the daily prize of ", prize, " is paid again");
        else
            BL_INFO("reward: the daily prize was already paid again (or none was claimed); nothing paid");
        return;
    }
    // The range is checked before the number is used to form a preference key.
    if (doubleResults == 0 && doubleDaily == 0 && vehicle >= 1 && vehicle <= keys::kVehicleCount) {
        b.setInt(keys::vehicleOwned(vehicle), 1);
        prefs::commit(b);
        BL_INFO("reward: bus ", vehicle, " unlocked by a video");
        // Called after the commit, so a listener that reads the preferences already finds the
        // vehicle owned.
        if (vehicleUnlocked) vehicleUnlocked(vehicle);
        return;
    }
    // Reached by values no branch accepts, such as a vehicle number of -1 or above the count.
    // Clearing them keeps the bad state from staying pending.
    BL_WARN("reward: the reward flags hold ", doubleResults, ", ", doubleDaily, " and ", vehicle,
            "; nothing paid");
    prefs::commit(b);
}

void OnRewardedComplete::reflect(Reflection<OnRewardedComplete>& r) {
    r.method("GiveReward", &OnRewardedComplete::GiveReward);
}

} // namespace bl
