#pragma once
// Calendar time for the parts of the game that care about the date: the daily
// prizes and the world clock they may ask. A DateTime is an instant (100 ns ticks
// since 0001-01-01 00:00 UTC) together with the UTC offset it is shown in, so two
// times compare and subtract as instants whatever zone each was written in, and a
// change of the device's zone or summer time never shifts a stored claim.
//
// Texts:
//   round trip ("O"): 2026-12-23T00:53:39.1234567+01:00, or ...Z for UTC; the
//   parser also takes a text without a zone designator as device-local time.
//   parseExact: a custom pattern of yyyy MM dd HH mm ss f..fffffff z zz zzz K,
//   'quoted' or \escaped literals and other characters taken as themselves, e.g.
//   "yyyy-MM-dd'T'HH:mmzzz" for 2026-12-22T19:53-05:00.
// Both parsers check every field's digits and range and fail with a reason;
// nothing from outside can make them throw or read past the text.
//
// The device clock goes through now(); tests replace it with setNowProvider().
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bl {

// A length of time in 100 ns ticks; may be negative.
struct DateTimeSpan {
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

    int64_t ticks = 0;

    static DateTimeSpan fromHours(int64_t h) { return {h * kTicksPerHour}; }
    static DateTimeSpan fromDays(int64_t d) { return {d * kTicksPerDay}; }
    // Rounded to whole milliseconds, as spans made from a float count of seconds are.
    static DateTimeSpan fromSeconds(double s);

    double totalSeconds() const { return double(ticks) / double(kTicksPerSecond); }
    double totalHours() const { return double(ticks) / double(kTicksPerHour); }
    // Components, truncated toward zero: days, hours 0..23, minutes 0..59, seconds 0..59
    // (all negative for a negative span).
    int64_t days() const { return ticks / kTicksPerDay; }
    int hours() const { return int((ticks / kTicksPerHour) % 24); }
    int minutes() const { return int((ticks / kTicksPerMinute) % 60); }
    int seconds() const { return int((ticks / kTicksPerSecond) % 60); }

    DateTimeSpan operator+(DateTimeSpan o) const { return {ticks + o.ticks}; }
    DateTimeSpan operator-(DateTimeSpan o) const { return {ticks - o.ticks}; }
    DateTimeSpan& operator+=(DateTimeSpan o) { ticks += o.ticks; return *this; }
    auto operator<=>(const DateTimeSpan&) const = default;
};

class DateTime {
public:
    static constexpr int64_t kMinTicks = 0;                           // 0001-01-01T00:00:00
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999LL; // 9999-12-31T23:59:59.9999999

    // The smallest date-time, in UTC.
    DateTime() = default;
    static DateTime minValue() { return {}; }
    // From a UTC instant in ticks, shown at `offsetMinutes` (-14 h .. +14 h); clamped to the range.
    static DateTime fromUtcTicks(int64_t utcTicks, int offsetMinutes = 0, bool utc = false);
    static DateTime fromUnixSeconds(double seconds, int offsetMinutes, bool utc = false);
    // A wall-clock date and time at a given offset; false when a field is out of range.
    static bool fromFields(int year, int month, int day, int hour, int minute, int second, int64_t fractionTicks,
                           int offsetMinutes, bool utc, DateTime& out);

    // The device's local time (or what the installed provider says).
    static DateTime now();
    static DateTime utcNow();
    // Tests drive the device clock through this; an empty function goes back to the real one.
    static void setNowProvider(std::function<DateTime()> provider);
    // The device's UTC offset in minutes at a UTC instant.
    static int localOffsetMinutesAt(int64_t utcTicks);

    int64_t utcTicks() const { return utc_; }
    int offsetMinutes() const { return offset_; }
    bool isUtc() const { return isUtc_; }
    // The same instant shown in the device's zone.
    DateTime toLocal() const;

    // Wall-clock fields at this time's own offset.
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int64_t fractionTicks() const; // 0 .. 9'999'999

    DateTime operator+(DateTimeSpan s) const;
    DateTime operator-(DateTimeSpan s) const { return *this + DateTimeSpan{-s.ticks}; }
    DateTime addSeconds(double s) const { return *this + DateTimeSpan{int64_t(s * double(DateTimeSpan::kTicksPerSecond))}; }
    DateTimeSpan operator-(const DateTime& o) const { return {utc_ - o.utc_}; }
    bool operator==(const DateTime& o) const { return utc_ == o.utc_; }
    auto operator<=>(const DateTime& o) const { return utc_ <=> o.utc_; }

    // "O": yyyy-MM-ddTHH:mm:ss.fffffff followed by Z or +hh:mm / -hh:mm.
    std::string toRoundTrip() const;
    static bool parseRoundTrip(std::string_view text, DateTime& out, std::string& error);
    // Reads `text` with a custom pattern (see above). Without a zone in the pattern the
    // time is taken as device-local. The result is shown in the device's zone.
    static bool parseExact(std::string_view text, std::string_view format, DateTime& out, std::string& error);

private:
    int64_t wallTicks() const;
    int64_t utc_ = 0;
    int offset_ = 0;
    bool isUtc_ = true;
};

} // namespace bl
