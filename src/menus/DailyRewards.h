#pragma once
// The daily prize calendar of "Vehicle Selection": seven prizes, one a day. Once the
// last claim is 24 hours old the next day's prize is due; 48 hours or more after it,
// or after the seventh day, the series starts again at day 1. A claim pays the prize
// into the wallet ("TotalEarning"), stores its amount under "dailyReward" (which a
// rewarded video may pay once more), and on days 2 to 7 gives a bus.
//
// Stored under keys of its own ("LastReward", "LastRewardTime", "DebugTime", each
// suffixed "_<instanceId>" when instanceId is not 0). "LastRewardTime" is written in
// the round-trip text of DateTime; one that does not read (or a "LastReward" beyond
// the prizes) starts the series again at day 1, with a line in the log.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "menus/DailyRewardsCore.h"
#include "menus/Reward.h"

namespace bl {

class DailyRewards : public DailyRewardsCore {
public:
    std::vector<Reward> rewards;     // scene data, in day order
    DateTime lastRewardTime;
    int32_t availableReward = 0;     // the day that can be claimed now, 0 when none
    int32_t lastReward = 0;          // the last claimed day, 0 when none
    bool keepOpen = true;            // keep the panel open after the prize popup closes
    Signal<int> onClaimPrize;        // the claimed day, raised before the wallet is paid
    DateTimeSpan debugTime;              // whole hours added to now (debug panel)
    int32_t days = 0;                // whole days since the last claim

    // The buses the days give: "Vehicle<n>" for days 2..7 (0 for day 1), and the
    // number the prize popup names (10 .. 60).
    static int vehicleOfDay(int day);
    static int captionNumberOfDay(int day);

    void start() override;

    void ClaimPrize();
    void CheckRewards();
    DateTimeSpan GetTimeDifference() const;
    // The prize of a day 1..count; an empty prize for a day the scene has none for.
    Reward GetReward(int day) const;
    void Reset();

    // The stored key with this calendar's suffix.
    std::string key(const char* base) const;

    static void reflect(Reflection<DailyRewards>& r);

protected:
    void OnApplicationPause(bool pauseStatus) override;
    std::optional<DateTime> storedClaimTime() const override;

private:
    Routine startUp();
    std::string futureWarned_; // the stored claim time last reported as in the clock's future
};

} // namespace bl
