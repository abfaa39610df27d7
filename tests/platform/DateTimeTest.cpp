// Date-times: the round-trip text the calendar stores its claims in, the world
// clock's pattern, instants compared across zones, and texts that must not read.
#include <gtest/gtest.h>

#include <string>

#include "platform/time/DateTime.h"

namespace bl {
namespace {

// Builds a date-time through fromFields. The offset is in minutes, so -300 means -05:00, and frac
// counts ten-millionths of a second, so 1234567 means .1234567. It uses EXPECT_TRUE because
// GoogleTest's ASSERT macros need a function that returns void; bad fields are recorded as a
// failure and the caller still gets a value.
DateTime at(int y, int mo, int d, int h, int mi, int s, int64_t frac, int offset, bool utc = false) {
    DateTime t;
    EXPECT_TRUE(DateTime::fromFields(y, mo, d, h, mi, s, frac, offset, utc, t));
    return t;
}

TEST(DateTime, RoundTripTextHasSevenFractionDigitsAndTheZone) {
    // The rows cover the edges of the format: a fraction of 5 needs six leading zeros, a half-hour
    // offset prints its minutes, and a zone marked as UTC prints Z rather than +00:00.
    struct Case {
        DateTime t;
        const char* text;
    } cases[] = {
        {at(2026, 12, 23, 0, 53, 39, 1234567, 60), "2026-12-23T00:53:39.1234567+01:00"},
        {at(2026, 12, 22, 19, 53, 5, 0, -300), "2026-12-22T19:53:05.0000000-05:00"},
        {at(2024, 2, 29, 23, 59, 59, 9999999, 0, true), "2024-02-29T23:59:59.9999999Z"},
        {at(1, 1, 1, 0, 0, 0, 0, 0, true), "0001-01-01T00:00:00.0000000Z"},
        {at(2026, 6, 1, 12, 0, 0, 5, 330), "2026-06-01T12:00:00.0000005+05:30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.t.toRoundTrip(), c.text);
        DateTime back;
        std::string error;
        ASSERT_TRUE(DateTime::parseRoundTrip(c.text, back, error)) << c.text << ": " << error;
        // Ticks compare the instant with the offset taken off: 00:53:39 at +01:00 is 23:53:39 UTC
        // on the day before.
        EXPECT_EQ(back.utcTicks(), c.t.utcTicks()) << c.text;
        // Equal ticks alone would not show that the offset survived the reading, so the text is
        // written out again.
        EXPECT_EQ(back.toRoundTrip(), c.text);
    }
}

TEST(DateTime, InstantsSubtractAcrossZones) {
    // The same instant written in two zones is the same time.
    EXPECT_EQ(at(2026, 12, 22, 19, 53, 0, 0, -300), at(2026, 12, 23, 0, 53, 0, 0, 0, true));
    const DateTime a = at(2026, 12, 31, 22, 0, 0, 0, 60);
    const DateTime b = at(2027, 1, 1, 4, 30, 0, 0, -180);
    // In UTC, a is 21:00 on 31 December and b is 07:30 on 1 January, which gives ten and a half
    // hours. Subtracting the clock times as written would give six and a half.
    EXPECT_EQ((b - a).ticks, DateTimeSpan::fromHours(10).ticks + 30 * DateTimeSpan::kTicksPerMinute);
    // Adding a span keeps the zone it is shown in and carries over the year.
    const DateTime later = a + DateTimeSpan::fromHours(30);
    EXPECT_EQ(later.toRoundTrip(), "2027-01-02T04:00:00.0000000+01:00");
    // The half second must come through as 5000000 ticks, so a count of seconds cut to a whole
    // number would fail here.
    EXPECT_EQ(a.addSeconds(90.5).toRoundTrip(), "2026-12-31T22:01:30.5000000+01:00");
}

TEST(DateTime, SpanComponentsTruncateTowardZero) {
    // Each getter gives what is left after the larger units are taken out, so hours() is 5 and not
    // 53, and the .75 of a second is dropped.
    const DateTimeSpan s = DateTimeSpan::fromSeconds(2 * 86400 + 5 * 3600 + 12 * 60 + 40.75);
    EXPECT_EQ(s.days(), 2);
    EXPECT_EQ(s.hours(), 5);
    EXPECT_EQ(s.minutes(), 12);
    EXPECT_EQ(s.seconds(), 40);
    // The negated span tells truncation from rounding down, which would turn -40.75 seconds into
    // -41.
    const DateTimeSpan n{-s.ticks};
    EXPECT_EQ(n.hours(), -5);
    EXPECT_EQ(n.seconds(), -40);
}

TEST(DateTime, WorldClockPatternReadsMinutesAndOffset) {
    DateTime t;
    std::string error;
    // The quoted T is literal text and zzz reads a signed offset with a colon. 19:53 at -05:00 is
    // 00:53 UTC on the next day.
    ASSERT_TRUE(DateTime::parseExact("2026-12-22T19:53-05:00", "yyyy-MM-dd'T'HH:mmzzz", t, error)) << error;
    EXPECT_EQ(t, at(2026, 12, 23, 0, 53, 0, 0, 0, true));
    // Shown in the device's zone, as the calendar uses it.
    EXPECT_EQ(t.offsetMinutes(), DateTime::localOffsetMinutesAt(t.utcTicks()));
    // This must hold even on a machine whose zone is at offset zero, so being marked as UTC is a
    // separate fact from having no offset.
    EXPECT_FALSE(t.isUtc());

    // Here ff takes two fraction digits, so .25 becomes 2500000 ticks, zz takes an offset of hours
    // alone, and the backslash makes the h literal.
    ASSERT_TRUE(DateTime::parseExact("23/12/2026 07:05:09.25 +01 h", "dd/MM/yyyy HH:mm:ss.ff zz \\h", t, error))
        << error;
    EXPECT_EQ(t, at(2026, 12, 23, 6, 5, 9, 2500000, 0, true));
}

TEST(DateTime, TextWithoutZoneIsDeviceLocal) {
    DateTime t;
    std::string error;
    ASSERT_TRUE(DateTime::parseRoundTrip("2026-07-01T10:00:00", t, error)) << error;
    // The hour stays as written whatever zone the test machine is in, and the offset is looked up
    // for that date, so daylight saving does not matter.
    EXPECT_EQ(t.hour(), 10);
    EXPECT_EQ(t.offsetMinutes(), DateTime::localOffsetMinutesAt(t.utcTicks()));
}

TEST(DateTime, BadTextsFailWithAReason) {
    // Out-of-range fields must be refused, not carried over: 2026 is no leap year, so 29 February
    // must not turn into 1 March.
    const char* roundTrip[] = {
        "", "2026", "2026-12-23", "2026-12-23T00:53", "2026-13-01T00:00:00.0000000Z",
        "2026-02-29T00:00:00Z", "2026-12-32T00:00:00Z", "2026-12-23T24:00:00Z", "2026-12-23T00:60:00Z",
        "2026-12-23T00:00:60Z", "2026-12-23T00:00:00.12345678Z", "2026-12-23T00:00:00.Z",
        "2026-12-23T00:00:00+15:00", "2026-12-23T00:00:00+01", "2026-12-23T00:00:00+01:00x",
        "0000-12-23T00:00:00Z", "2026-12-23 00:00:00Z", "-026-12-23T00:00:00Z", "２026-12-23T00:00:00Z",
        "0001-01-01T00:00:00+01:00", // before the first instant there is
    };
    for (const char* text : roundTrip) {
        // A known starting value lets the last check notice a failed read that has already written
        // something.
        DateTime t = at(2000, 1, 1, 0, 0, 0, 0, 0, true);
        std::string error;
        EXPECT_FALSE(DateTime::parseRoundTrip(text, t, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(t, at(2000, 1, 1, 0, 0, 0, 0, 0, true)) << "a failed read leaves the value alone: " << text;
    }
    // Some rows fail for their pattern and not their text: a quote left open, yyy, MMM, and a
    // backslash with nothing after it.
    struct Exact {
        const char* text;
        const char* format;
    } exact[] = {
        {"2026-12-22T19:53", "yyyy-MM-dd'T'HH:mmzzz"},       {"2026-12-22T19:53-5:00", "yyyy-MM-dd'T'HH:mmzzz"},
        {"2026-12-22 19:53-05:00", "yyyy-MM-dd'T'HH:mmzzz"}, {"2026-12-22T19:53-05:00 ", "yyyy-MM-dd'T'HH:mmzzz"},
        {"2026-12-22T19:53-05:00", "yyyy-MM-dd'T"},          {"2026-12-22", "yyy-MM-dd"},
        {"2026-12-22", "yyyy-MMM-dd"},                        {"x", "\\"},
        {"2026-02-30T19:53-05:00", "yyyy-MM-dd'T'HH:mmzzz"}, {"", "yyyy"},
    };
    for (const Exact& c : exact) {
        DateTime t;
        std::string error;
        EXPECT_FALSE(DateTime::parseExact(c.text, c.format, t, error)) << c.text << " as " << c.format;
        EXPECT_FALSE(error.empty());
    }
}

TEST(DateTime, InjectedClockIsWhatNowReads) {
    const DateTime fixed = at(2030, 5, 6, 7, 8, 9, 0, 120);
    DateTime::setNowProvider([fixed] { return fixed; });
    EXPECT_EQ(DateTime::now().toRoundTrip(), fixed.toRoundTrip());
    // The provider is shared by the whole process, so it has to be removed or later tests would
    // read the fixed time.
    DateTime::setNowProvider(nullptr);
    const DateTime real = DateTime::now();
    EXPECT_GT(real.year(), 2020);
    EXPECT_EQ(real.offsetMinutes(), DateTime::localOffsetMinutesAt(real.utcTicks()));
}

} // namespace
} // namespace bl
