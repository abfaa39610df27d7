#pragma once
// Fetches the time from the world-clock web service, once for the whole run: every
// calendar shares this state, and one that finds a fetch under way waits for it.
//
// The fetch is a routine of the calendar that starts it. It tries the address up to
// maxRetries times, logging each failed attempt; an answer is read as a WorldClock
// record and its currentDateTime parsed with the configured pattern. The web format
// has whole minutes only, so the device clock's current seconds are added. Should the
// calendar's object go before the fetch ends, the state goes back to NotInitialized
// so that the next calendar asks again instead of waiting for nothing.
#include <optional>
#include <string>

#include "menus/WorldClock.h"
#include "platform/time/DateTime.h"
#include "platform/time/Routine.h"

namespace bl {

class WorldClockBuilder {
public:
    enum class State { NotInitialized = 0, Initializing = 1, Initialized = 2, FailedToInitialize = 3 };

    static inline std::string errorMessage;
    static inline int connectrionRetries = 0; // attempts made
    static inline WorldClock instance;
    static inline DateTime worldClockDate;
    static inline State currentState = State::NotInitialized;

    // The fetch, run as a routine of a calendar.
    // An answer further than `window` from the device clock, or more than a day before
    // `lastClaim`, is an error like one that does not read.
    static Routine GetWorldTime(std::string url, std::string fmt, int maxRetries, double timeoutSeconds,
                                DateTimeSpan window = DateTimeSpan::fromDays(365),
                                std::optional<DateTime> lastClaim = std::nullopt);

    // Whether `answer` can be now: within `window` of the device clock `device`, and not more than a
    // day before `lastClaim`. False with the reason otherwise.
    static bool plausible(const DateTime& answer, const DateTime& device, DateTimeSpan window,
                          const std::optional<DateTime>& lastClaim, std::string& error);

    // Reads a world-clock answer: the record, and its time with `deviceSeconds` (0..59)
    // added. False with a reason for anything it cannot read; never throws.
    static bool parseAnswer(const std::string& json, const std::string& fmt, int deviceSeconds, WorldClock& record,
                            DateTime& time, std::string& error);

    // Forgets this run's fetch (a test starting afresh).
    static void reset();

    // "{0:D4}/{1:D2}/{2:D2} {3:D2}:{4:D2}:{5:D2}"
    static std::string formatForLog(const DateTime& t);
};

} // namespace bl
