#pragma once
// The answer of the world-clock web service, read from its JSON record:
//   {"currentDateTime":"2026-12-22T19:53-05:00","utcOffset":"-05:00:00","dayOfTheWeek":"Tuesday",
//    "timeZoneName":"Eastern Standard Time","currentFileTime":134106187800000000,
//    "ordinalDate":"2026-356","serviceResponse":null}
// Only currentDateTime is used. Fields that are missing or null stay empty; one of
// the wrong kind, or an answer that is not a JSON object, is an error.
#include <string>

namespace bl {

class WorldClock {
public:
    std::string currentDateTime;
    std::string utcOffset;
    std::string dayOfTheWeek;
    std::string timeZoneName;
    double currentFileTime = 0;
    std::string ordinalDate;
    std::string serviceResponse;

    // Reads the record from the answer text; false with a reason when it cannot.
    static bool fromJson(const std::string& text, WorldClock& out, std::string& error);
};

} // namespace bl
