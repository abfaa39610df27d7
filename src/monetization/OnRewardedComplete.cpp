#include "monetization/OnRewardedComplete.h"

#include <cstdint>
#include <limits>

#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/World.h"
#include "state/Keys.h"

namespace bl {

namespace {
// The wallet and the level's earnings never wrap round, whatever the store held.
int32_t saturatingAdd(int32_t a, int32_t b) {
    int64_t s = int64_t(a) + int64_t(b);
    if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(s);
}
} // namespace

void OnRewardedComplete::awake() {
    if (instance) {
        world().destroy(object());
        return;
    }
    instance = this;
}

void OnRewardedComplete::GiveReward() {
    if (prefs::getInt(keys::FreeCash, 0) != 1) return; // nothing pending
    const int32_t doubleResults = prefs::getInt(keys::MissionCompletDouble);
    const int32_t doubleDaily = prefs::getInt(keys::DoubleDailyReward);

    if (doubleResults == 0 && doubleDaily == 0) {
        prefs::setInt(keys::Earning, saturatingAdd(prefs::getInt(keys::Earning), 100));
        prefs::setInt(keys::FreeCash, 0);
        BL_INFO("reward: free cash, 100 added to the level's earnings");
        return;
    }
    if (doubleResults == 1) {
        const bool paid = resultsDoubling && resultsDoubling();
        if (paid) BL_INFO("reward: the results are doubled");
        else BL_INFO("reward: the results doubling found no results screen; nothing paid");
        prefs::setInt(keys::MissionCompletDouble, 0);
        prefs::setInt(keys::FreeCash, 0);
        return;
    }
    if (doubleDaily == 1) {
        const int32_t prize = prefs::getInt(keys::dailyReward);
        prefs::setInt(keys::TotalEarning, saturatingAdd(prefs::getInt(keys::TotalEarning), prize));
        prefs::setInt(keys::DoubleDailyReward, 0);
        prefs::setInt(keys::FreeCash, 0);
        BL_INFO("reward: the daily prize of ", prize, " is paid again");
        return;
    }
    BL_WARN("reward: the reward flags hold ", doubleResults, " and ", doubleDaily, "; nothing paid");
    prefs::setInt(keys::FreeCash, 0);
}

void OnRewardedComplete::reflect(Reflection<OnRewardedComplete>& r) {
    r.method("GiveReward", &OnRewardedComplete::GiveReward);
}

} // namespace bl
