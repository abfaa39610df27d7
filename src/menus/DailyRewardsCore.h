#pragma once
// Time keeping of the daily prize calendar: where "now" comes from and how it moves.
//
// Where the time comes from is decided by two things together. The scene's
// useWorldClockApi lets a calendar ask the world clock at all; the game's settings
// file data/config/world-clock.json (overridable by world-clock.json in the data
// directory) switches the world clock on ("useWorldClockApi", off when missing) and
// gives its address ("worldClockUrl", replacing the scene's when set) and the time
// allowed per attempt ("timeoutSeconds", 5 when missing). So by default the device
// clock is used and a player without a connection still gets the day's prize.
//
// A world-clock answer further than "plausibleWithinDays" (365 when missing) from the
// device clock, or more than a day before the last stored claim, is not believed: it
// fails like an answer that does not read.
//
// With the device clock, "now" is the device's local time at start-up. With the world
// clock, it is the fetched time (WorldClockBuilder, once per run). Either way it then
// advances by the unscaled frame time on every tick of the calendar panel.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <cstdint>
#include <optional>
#include <string>

#include "menus/WorldClock.h"
#include "platform/core/Signal.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/time/DateTime.h"
#include "platform/time/Routine.h"

namespace bl {

class DailyRewardsCore : public Component {
public:
    // Settings, scene data.
    int32_t instanceId = 0; // suffix of the stored keys when not 0
    bool isSingleton = true;
    std::string worldClockUrl = "http://worldclockapi.com/api/json/est/now";
    std::string worldClockFMT = "yyyy-MM-dd'T'HH:mmzzz";
    bool useWorldClockApi = true;
    int32_t maxRetries = 3;
    // Filled at run time.
    WorldClock worldClock;
    std::string errorMessage;
    bool isErrorConnect = false;
    DateTime now;
    bool isInitialized = false;
    double timeoutSeconds = 5; // per attempt, from the settings file
    // How far a world-clock answer may be from the device clock and still be believed, in days
    // ("plausibleWithinDays" of the settings file).
    double plausibleWithinDays = 365;

    // (error, errorMessage), once the time is known or has failed.
    Signal<bool, const std::string&> onInitialize;

    static constexpr const char* kConfigFile = "world-clock.json";

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    void TickTime();
    void RefreshTime();
    // "{0:D2}:{1:D2}:{2:D2}": the span's hours component (0..23), minutes, seconds.
    static std::string GetFormattedTime(DateTimeSpan span);

    // The settings file laid over the scene's fields (see above).
    void applyConfig();

    // The calendar types register these fields under their own names.
    template <typename T> static void reflectCore(Reflection<T>& r) {
        r.field("instanceId", static_cast<int32_t T::*>(&T::instanceId));
        r.field("isSingleton", static_cast<bool T::*>(&T::isSingleton));
        r.field("worldClockUrl", static_cast<std::string T::*>(&T::worldClockUrl));
        r.field("worldClockFMT", static_cast<std::string T::*>(&T::worldClockFMT));
        r.field("useWorldClockApi", static_cast<bool T::*>(&T::useWorldClockApi));
        r.field("maxRetries", static_cast<int32_t T::*>(&T::maxRetries));
        r.method("TickTime", static_cast<void (T::*)()>(&T::TickTime));
        r.method("RefreshTime", static_cast<void (T::*)()>(&T::RefreshTime));
    }

protected:
    // Obtains the time; isInitialized or isErrorConnect afterwards.
    Routine InitializeDate();
    // The application went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool pauseStatus);
    // The time of the last claim, if one is stored; a world-clock answer before it is not believed.
    virtual std::optional<DateTime> storedClaimTime() const { return std::nullopt; }

private:
    int pauseListener_ = 0;
};

} // namespace bl
