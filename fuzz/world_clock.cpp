// The world-clock answer: any text is either read into a time or refused with a
// reason; a time it gives survives a round trip through the stored claim format,
// and the two date-time parsers never read past their text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "menus/WorldClock.h"
#include "menus/WorldClockBuilder.h"
#include "platform/time/DateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bl::fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);

    bl::WorldClock record;
    bl::DateTime time;
    std::string error;
    const int deviceSeconds = size ? data[0] % 60 : 0;
    if (bl::WorldClockBuilder::parseAnswer(text, "yyyy-MM-dd'T'HH:mmzzz", deviceSeconds, record, time, error)) {
        FUZZ_CHECK(error.empty(), error);
        // What the calendar would store for a claim made at this time reads back as the same instant.
        bl::DateTime back;
        std::string why;
        FUZZ_CHECK(bl::DateTime::parseRoundTrip(time.toRoundTrip(), back, why), why);
        FUZZ_CHECK(back == time, time.toRoundTrip());
    } else {
        FUZZ_CHECK(!error.empty());
    }

    // The same bytes straight into both date-time readers.
    bl::DateTime t;
    std::string why;
    if (bl::DateTime::parseRoundTrip(text, t, why)) {
        bl::DateTime again;
        FUZZ_CHECK(bl::DateTime::parseRoundTrip(t.toRoundTrip(), again, why), why);
        FUZZ_CHECK(again == t, t.toRoundTrip());
    }
    // First line a pattern, the rest the text it reads.
    const size_t nl = text.find('\n');
    if (nl != std::string::npos) {
        (void)bl::DateTime::parseExact(std::string_view(text).substr(nl + 1), std::string_view(text).substr(0, nl), t,
                                       why);
    }
    return 0;
}
