/*
 * Keeps one fetched time in static state that the whole program shares. GetWorldTime moves
 * currentState to Initializing, waits frame by frame for the web answer, then passes it through
 * parseAnswer and plausible. Only an answer that passes both is stored and ends in Initialized;
 * otherwise errorMessage holds the last reason and the state is FailedToInitialize.
 */
#include "menus/WorldClockBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/log/Log.h"
#include "platform/services/WebGet.h"

namespace bl {

namespace {
// Puts the shared state back when a fetch is dropped half-way (its calendar's object
// was destroyed or deactivated), so a later calendar does not wait for it forever.
struct AbandonGuard {
    // Runs on every way out of the routine. A fetch that ended normally has already left
    // Initializing, so only a routine destroyed while it waits is put back.
    ~AbandonGuard() {
        if (WorldClockBuilder::currentState == WorldClockBuilder::State::Initializing)
            WorldClockBuilder::currentState = WorldClockBuilder::State::NotInitialized;
    }
};
} // namespace

std::string WorldClockBuilder::formatForLog(const DateTime& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.year(), t.month(), t.day(), t.hour(), t.minute(),
                  t.second());
    return buf;
}

// Works on locals and writes `record` and `time` at the very end, so a failed read changes
// neither.
bool WorldClockBuilder::parseAnswer(const std::string& json, const std::string& fmt, int deviceSeconds,
                                    WorldClock& record, DateTime& time, std::string& error) {
    WorldClock r;
    if (!WorldClock::fromJson(json, r, error)) return false;
    if (r.currentDateTime.empty()) {
        error = "the world clock's answer has no currentDateTime";
        return false;
    }
    DateTime t;
    std::string why;
    if (!DateTime::parseExact(r.currentDateTime, fmt, t, why)) {
        error = "the world clock's currentDateTime \"" + r.currentDateTime.substr(0, 64) + "\" does not read as " +
                fmt + ": " + why;
        return false;
    }
    // A second out of range counts as 0 and does not fail the answer. An answer of 19:53 with
    // deviceSeconds 41 becomes 19:53:41.
    if (deviceSeconds < 0 || deviceSeconds > 59) deviceSeconds = 0;
    record = std::move(r);
    time = t.addSeconds(deviceSeconds);
    return true;
}

void WorldClockBuilder::reset() {
    errorMessage.clear();
    connectrionRetries = 0;
    instance = WorldClock{};
    worldClockDate = DateTime{};
    currentState = State::NotInitialized;
}

bool WorldClockBuilder::plausible(const DateTime& answer, const DateTime& device, DateTimeSpan window,
                                  const std::optional<DateTime>& lastClaim, std::string& error) {
    const DateTimeSpan off = answer - device;
    // The difference is signed, so it is tested both ways: an answer 400 days behind gives -400
    // days, which only the negated test catches when the window is 365. A difference equal to the
    // window passes.
    if (off > window || DateTimeSpan{-off.ticks} > window) {
        error = "the world clock's time " + formatForLog(answer) + " is " +
                std::to_string(std::llabs(off.days())) + " days from the device clock; not believed";
        return false;
    }
    if (lastClaim && answer < *lastClaim - DateTimeSpan::fromDays(1)) {
        error = "the world clock's time " + formatForLog(answer) +
                " is more than a day before the last claim (" + formatForLog(lastClaim->toLocal()) +
                "); not believed";
        return false;
    }
    return true;
}

Routine WorldClockBuilder::GetWorldTime(std::string url, std::string fmt, int maxRetries,
                                        double timeoutSeconds, DateTimeSpan window,
                                        std::optional<DateTime> lastClaim) {
    currentState = State::Initializing;
    connectrionRetries = 0;
    errorMessage.clear();
    AbandonGuard guard;

    // This first text survives as the reason only when maxRetries is zero or less, because then
    // the loop does not run.
    std::string text, lastError = "no attempt was allowed (maxRetries is " + std::to_string(maxRetries) + ")";
    bool received = false;
    while (connectrionRetries < maxRetries) {
        // The shared pointer keeps the request alive across the waits and for as long as `answer`
        // refers into it.
        std::shared_ptr<WebRequest> request = WebGet::get(url, timeoutSeconds);
        while (!request->done()) co_await NextFrame{};
        const WebResponse& answer = request->response();
        if (answer.ok()) {
            text = answer.body;
            received = true;
            break;
        }
        // Counts failures only: with maxRetries 3, a success on the second try leaves 1.
        ++connectrionRetries;
        BL_WARN("Error Loading World Clock. Retrying connection ", connectrionRetries);
        lastError = answer.error;
    }

    // An answer that arrived but does not read, or is not believed, is not asked for again; the
    // retries cover failed requests only.
    if (received) {
        WorldClock record;
        DateTime time;
        std::string error;
        const DateTime device = DateTime::now();
        // One reading of the device clock serves both the added seconds and the comparison. The
        // order matters, since `time` is set only once parseAnswer has succeeded.
        if (parseAnswer(text, fmt, device.second(), record, time, error) &&
            plausible(time, device, window, lastClaim, error)) {
            instance = std::move(record);
            worldClockDate = time;
            BL_INFO("World Clock Time: ", formatForLog(worldClockDate));
            currentState = State::Initialized;
            co_return;
        }
        lastError = error;
    }
    errorMessage = lastError;
    BL_WARN("Error Loading World Clock:", errorMessage);
    currentState = State::FailedToInitialize;
}

} // namespace bl
