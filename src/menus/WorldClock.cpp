/*
 * Parses into a local record and moves it to `out` only after each field has passed, so a failed
 * read leaves `out` untouched and the reason in `error`.
 */
#include "menus/WorldClock.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace bl {

bool WorldClock::fromJson(const std::string& text, WorldClock& out, std::string& error) {
    // With exceptions switched off, malformed text gives a discarded value instead of a throw.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "the world clock's answer is not JSON";
        return false;
    }
    if (!j.is_object()) {
        error = "the world clock's answer is not a JSON object";
        return false;
    }
    WorldClock r;
    // Answers true for a missing or null field, which keeps its empty default. The chain of calls
    // below stops at the first false, so `error` names the first bad field.
    auto str = [&](const char* key, std::string& into) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return true;
        if (!it->is_string()) {
            error = std::string("the world clock's \"") + key + "\" is not a string";
            return false;
        }
        into = it->get<std::string>();
        return true;
    };
    if (!str("currentDateTime", r.currentDateTime) || !str("utcOffset", r.utcOffset) ||
        !str("dayOfTheWeek", r.dayOfTheWeek) || !str("timeZoneName", r.timeZoneName) ||
        !str("ordinalDate", r.ordinalDate) || !str("serviceResponse", r.serviceResponse))
        return false;
    if (auto it = j.find("currentFileTime"); it != j.end() && !it->is_null()) {
        if (!it->is_number() || !std::isfinite(it->get<double>())) {
            error = "the world clock's \"currentFileTime\" is not a number";
            return false;
        }
        r.currentFileTime = it->get<double>();
    }
    out = std::move(r);
    return true;
}

} // namespace bl
