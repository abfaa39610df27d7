/*
 * Turns the time since the last stored claim into the day that can be claimed now, and pays that
 * day out. Start-up waits for the clock, loads the debug offset and runs CheckRewards, which reads
 * the stored claim and sets availableReward. ClaimPrize pays that day, stores the claim and runs
 * CheckRewards again, so the stored keys carry the state from one step to the next. Elapsed time
 * is measured on now plus debugTime, so both must be set before the first check.
 */
#include "menus/DailyRewards.h"

#include <cstdlib>
#include <limits>

#include "platform/core/Numbers.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "state/Keys.h"

namespace bl {

namespace {
constexpr const char* kLastReward = "LastReward";
constexpr const char* kLastRewardTime = "LastRewardTime";
constexpr const char* kDebugTime = "DebugTime";
constexpr const char* kDayCounter = "DayCounter";
} // namespace

int DailyRewards::vehicleOfDay(int day) {
    // Indexed by the day itself: day 2 gives bus 3 and day 7 gives bus 10. A 0 makes ClaimPrize
    // skip the ownership key.
    static const int kVehicles[8] = {0, 0, 3, 5, 6, 7, 8, 10};
    return day >= 0 && day <= 7 ? kVehicles[day] : 0;
}

int DailyRewards::captionNumberOfDay(int day) { return day >= 2 && day <= 7 ? (day - 1) * 10 : 0; }

std::string DailyRewards::key(const char* base) const {
    if (instanceId == 0) return base;
    return std::string(base) + "_" + std::to_string(instanceId);
}

void DailyRewards::start() { startRoutine(startUp()); }

Routine DailyRewards::startUp() {
    co_await InitializeDate();
    if (!isInitialized) {
        onInitialize(true, errorMessage);
        co_return;
    }
    // Must come before CheckRewards, which adds this offset to now.
    debugTime = DateTimeSpan::fromHours(prefs::getInt(key(kDebugTime)));
    CheckRewards();
    onInitialize(false, std::string());
}

void DailyRewards::CheckRewards() {
    const std::string stored = prefs::getString(key(kLastRewardTime));
    lastReward = prefs::getInt(key(kLastReward));
    const int count = int(rewards.size());

    if (stored.empty()) {
        availableReward = 1;
        return;
    }
    std::string error;
    DateTime parsed;
    if (!DateTime::parseRoundTrip(stored, parsed, error)) {
        BL_WARN("daily prizes: stored ", key(kLastRewardTime), " \"", stored.substr(0, 40), "\" does not read (",
                error, "); the series starts again at day 1");
        lastReward = 0;
        availableReward = 1;
        return;
    }
    lastRewardTime = parsed;
    const DateTimeSpan elapsed = (now + debugTime) - lastRewardTime;
    // Caught before the division below: a claim 30 hours ahead would give days = -1 and reach the
    // last branch, which offers day 1.
    if (elapsed.ticks < 0) {
        // The claim is in the clock's future (the device clock was set back, or an earlier answer of
        // the world clock): no new day until the clock passes it again.
        if (futureWarned_ != stored)
            BL_WARN("daily prizes: the last claim (", stored, ") is after the clock's now (",
                    (now + debugTime).toRoundTrip(), "); no prize until the clock passes it and a day more");
        // Remembering the text limits the warning to one per stored claim, however often the check
        // runs.
        futureWarned_ = stored;
        days = 0;
        availableReward = 0;
        return;
    }
    // Integer division drops the part day: 47 hours give 1 and 48 give 2. With lastReward 3, 30
    // hours make day 4 due.
    days = int32_t(elapsed.ticks / DateTimeSpan::kTicksPerDay);

    if (days == 0) {
        availableReward = 0;
    } else if (days == 1) {
        // The series wraps in the fields alone; the stored day stays as it is until the next claim
        // overwrites it.
        if (lastReward == count) {
            availableReward = 1;
            lastReward = 0;
        } else if (lastReward < 0 || lastReward > count) {
            BL_WARN("daily prizes: stored ", key(kLastReward), " ", lastReward,
                    " is not a day of the calendar; the series starts again at day 1");
            availableReward = 1;
            lastReward = 0;
        } else {
            availableReward = lastReward + 1;
        }
    } else {
        lastReward = 0;
        availableReward = 1;
    }
}

void DailyRewards::ClaimPrize() {
    const int d = availableReward;
    if (d == 0) {
        BL_ERROR("Error! The player is trying to claim the same reward twice.");
    } else if (!isInitialized) {
        BL_ERROR("daily prizes: the time is not known; no prize can be claimed");
    } else {
        // The prize, the bus, the day and its time in one commit: a restart finds the day claimed
        // and paid, or neither.
        PrefsBatch b;
        if (int v = vehicleOfDay(d); v != 0) b.setInt(keys::vehicleOwned(v), 1);
        // Listeners run before the commit, so they still find the stored claim and wallet as they
        // were before this prize.
        onClaimPrize(d);
        const int32_t amount = GetReward(d).reward;
        // The wallet is read after the listeners ran, so a change they made to it is kept. The
        // claim time includes the debug offset: with 24 debug hours, storing plain now would make
        // the next day due at once.
        b.setInt(keys::TotalEarning, saturatingAdd(prefs::getInt(keys::TotalEarning), amount))
            .setInt(keys::dailyReward, amount)
            .setInt(keys::DailyDoubleOpen, 1)
            .setInt(key(kLastReward), d)
            .setString(key(kLastRewardTime), (now + debugTime).toRoundTrip())
            .setInt(key(kDebugTime), int32_t(debugTime.ticks / DateTimeSpan::kTicksPerHour));
        prefs::commit(b);
    }
    // The claim just stored is now about zero hours old, so availableReward drops to 0 and a
    // second press is refused.
    CheckRewards();
}

// Time left until the next prize: 20 hours after a claim it is 4 hours, and past 24 hours it turns
// negative. It relies on lastRewardTime, which CheckRewards fills from the stored claim.
DateTimeSpan DailyRewards::GetTimeDifference() const {
    return DateTimeSpan::fromHours(24) - ((now + debugTime) - lastRewardTime);
}

Reward DailyRewards::GetReward(int day) const {
    if (day < 1 || day > int(rewards.size())) return Reward{};
    return rewards[size_t(day - 1)];
}

// Clears the stored series; availableReward and lastReward keep their values until CheckRewards
// runs next.
void DailyRewards::Reset() {
    prefs::deleteKey(key(kLastReward));
    prefs::deleteKey(key(kLastRewardTime));
    prefs::deleteKey(key(kDebugTime));
    prefs::setInt(kDayCounter, 0);
}

std::optional<DateTime> DailyRewards::storedClaimTime() const {
    DateTime t;
    std::string error;
    if (!DateTime::parseRoundTrip(prefs::getString(key(kLastRewardTime)), t, error)) return std::nullopt;
    return t;
}

void DailyRewards::OnApplicationPause(bool pauseStatus) {
    DailyRewardsCore::OnApplicationPause(pauseStatus);
    // Runs after the base class has refreshed now, so a day that became due in the background is
    // offered on return.
    if (isInitialized) CheckRewards();
}

void DailyRewards::reflect(Reflection<DailyRewards>& r) {
    reflectCore(r);
    r.field("rewards", &DailyRewards::rewards);
    r.field("keepOpen", &DailyRewards::keepOpen);
    r.method("ClaimPrize", &DailyRewards::ClaimPrize);
    r.method("CheckRewards", &DailyRewards::CheckRewards);
    r.method("Reset", &DailyRewards::Reset);
}

} // namespace bl
