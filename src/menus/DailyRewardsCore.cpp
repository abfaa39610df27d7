/*
 * Supplies the current time the calendar works with and keeps it moving. InitializeDate lays the
 * settings file over the scene's fields, then takes the device clock or the world-clock answer
 * that calendars share through WorldClockBuilder's static state. It ends with isInitialized set,
 * or with isErrorConnect and a message. From then on TickTime advances now by frame time and
 * RefreshTime reloads it after a pause; both do nothing until the time is known.
 */
#include "menus/DailyRewardsCore.h"

#include <cmath>
#include <cstdio>

#include "menus/WorldClockBuilder.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/services/Application.h"
#include "platform/services/ConfigFiles.h"
#include "platform/time/Time.h"

namespace bl {

// The count includes this calendar, so 2 means another is already there and the one waking now
// gives way. Objects about to be destroyed are left out, so a departing calendar does not displace
// its successor.
void DailyRewardsCore::awake() {
    if (!isSingleton) return;
    int calendars = 0;
    for (DailyRewardsCore* c : world().findObjectsOfType<DailyRewardsCore>(true))
        if (!c->object().pendingDestroy()) ++calendars;
    if (calendars > 1) world().destroy(object());
}

void DailyRewardsCore::onEnable() {
    Ref<DailyRewardsCore> self(this);
    pauseListener_ = Application::addPauseListener([self](bool paused) {
        if (DailyRewardsCore* c = self.get()) c->OnApplicationPause(paused);
    });
}

void DailyRewardsCore::onDisable() {
    Application::removePauseListener(pauseListener_);
    pauseListener_ = 0;
}

void DailyRewardsCore::applyConfig() {
    const nlohmann::json cfg = ConfigFiles::read(kConfigFile);
    bool on = false;
    if (auto it = cfg.find("useWorldClockApi"); it != cfg.end()) {
        if (it->is_boolean()) on = it->get<bool>();
        else BL_WARN(kConfigFile, ": useWorldClockApi is not true or false; the device clock is used");
    }
    // The result overwrites the scene's field: once it is false, applying the file again cannot
    // turn it back on.
    useWorldClockApi = useWorldClockApi && on;
    if (auto it = cfg.find("worldClockUrl"); it != cfg.end()) {
        if (it->is_string() && !it->get<std::string>().empty()) worldClockUrl = it->get<std::string>();
        else BL_WARN(kConfigFile, ": worldClockUrl is not a non-empty string; the scene's address is used");
    }
    if (auto it = cfg.find("timeoutSeconds"); it != cfg.end()) {
        if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() > 0 &&
            it->get<double>() <= 120)
            timeoutSeconds = it->get<double>();
        else BL_WARN(kConfigFile, ": timeoutSeconds is not a number of seconds from 0 to 120; ", timeoutSeconds,
                     " is used");
    }
    if (auto it = cfg.find("plausibleWithinDays"); it != cfg.end()) {
        if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 1 &&
            it->get<double>() <= 36500)
            plausibleWithinDays = it->get<double>();
        else
            BL_WARN(kConfigFile, ": plausibleWithinDays is not a number of days from 1 to 36500; ",
                    plausibleWithinDays, " is used");
    }
}

Routine DailyRewardsCore::InitializeDate() {
    applyConfig();
    if (!useWorldClockApi) {
        now = DateTime::now();
        isInitialized = true;
        co_return;
    }
    using S = WorldClockBuilder::State;
    // The first calendar starts the fetch and a later one waits frame by frame while it runs. If
    // the fetch has already ended, neither branch runs and its outcome is used as it stands.
    if (WorldClockBuilder::currentState == S::NotInitialized)
        co_await WorldClockBuilder::GetWorldTime(worldClockUrl, worldClockFMT, maxRetries, timeoutSeconds,
                                                 DateTimeSpan::fromSeconds(plausibleWithinDays * 86400.0),
                                                 storedClaimTime());
    else if (WorldClockBuilder::currentState == S::Initializing)
        while (WorldClockBuilder::currentState == S::Initializing) co_await NextFrame{};

    if (WorldClockBuilder::currentState == S::Initialized) {
        now = WorldClockBuilder::worldClockDate;
        worldClock = WorldClockBuilder::instance;
        isInitialized = true;
    } else {
        isErrorConnect = true;
        errorMessage = WorldClockBuilder::errorMessage;
    }
}

void DailyRewardsCore::TickTime() {
    if (!isInitialized) return;
    now = now.addSeconds(double(Time::unscaledDeltaTime()));
    // Written back so that RefreshTime, or another calendar, reads the advanced time and not the
    // moment of the fetch.
    if (useWorldClockApi) WorldClockBuilder::worldClockDate = now;
}

void DailyRewardsCore::RefreshTime() {
    if (!isInitialized) return;
    // The device clock, by contrast, is read anew, so time spent in the background counts at once.
    if (useWorldClockApi) now = WorldClockBuilder::worldClockDate;
    else now = DateTime::now();
}

void DailyRewardsCore::OnApplicationPause(bool pauseStatus) {
    if (!pauseStatus) RefreshTime();
}

// Whole days are dropped: a span of 26 hours prints as 02:00:00.
std::string DailyRewardsCore::GetFormattedTime(DateTimeSpan span) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", span.hours(), span.minutes(), span.seconds());
    return buf;
}

} // namespace bl
