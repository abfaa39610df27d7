/*
 * Turns calendar dates, clock readings and texts into instants and back. Both parsers fill a
 * Fields record through the same digit and offset readers, then build() hands it to fromFields(),
 * which checks ranges and subtracts the offset. The factories end in fromUtcTicks(), where the
 * clamping is done. The getters go the other way: wallTicks() adds the offset back and
 * civilFromDays() or a remainder picks out the field. The replaceable clock behind now() is the
 * one piece of shared mutable state, and a mutex guards it.
 */
#include "platform/time/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace bl {

namespace {

// Bridges the two day counts used here: ticks start at year 1, while the calendar helpers count
// from 1970. daysFromCivil(1, 1, 1) gives -719162, so adding this makes it day 0.
constexpr int64_t kDaysTo1970 = 719162; // days from 0001-01-01 to 1970-01-01
constexpr int kMaxOffsetMinutes = 14 * 60;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, int m, int d) {
    // Years run from March to February here, which puts the leap day last and keeps it from
    // shifting the months before it. January and February therefore belong to the previous year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 gives the days before each month: 0, 31, 61, 92
    // and so on.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil(): it finds the 400-year era, the year within it, then the
// March-based month and day, and last moves January and February back into the next calendar year.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Removes the leap days so that dividing by 365 gives the year. The last term matters on the
    // final day of an era: 146096 - 100 + 4 - 1 = 145999, which gives year 399; without it the
    // result would be 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month must already be known to be 1 to 12, since it indexes the table.
int daysInMonth(int y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

int64_t clampTicks(int64_t t) { return std::clamp(t, DateTime::kMinTicks, DateTime::kMaxTicks); }

std::mutex g_providerMutex;
std::function<DateTime()> g_provider;

// Reads exactly `n` digits (or, with `upTo`, one to n) at `at`.
bool digits(std::string_view s, size_t& at, int n, bool upTo, int64_t& out) {
    out = 0;
    int got = 0;
    while (got < n && at < s.size() && s[at] >= '0' && s[at] <= '9') {
        out = out * 10 + (s[at] - '0');
        ++at;
        ++got;
    }
    return upTo ? got >= 1 : got == n;
}

// "+hh:mm", "-hh:mm" (with colon) or, for the short forms, "+h" / "+hh".
bool offsetAt(std::string_view s, size_t& at, int form, int& minutes, std::string& error) {
    if (at >= s.size() || (s[at] != '+' && s[at] != '-')) {
        error = "expected a UTC offset (+hh:mm or -hh:mm)";
        return false;
    }
    const int sign = s[at] == '-' ? -1 : 1;
    ++at;
    int64_t h = 0, m = 0;
    if (!digits(s, at, 2, form == 1, h)) {
        error = "bad hours in the UTC offset";
        return false;
    }
    if (form == 3) {
        if (at >= s.size() || s[at] != ':') {
            error = "expected ':' in the UTC offset";
            return false;
        }
        ++at;
        if (!digits(s, at, 2, false, m) || m > 59) {
            error = "bad minutes in the UTC offset";
            return false;
        }
    }
    if (h * 60 + m > kMaxOffsetMinutes) {
        error = "UTC offset beyond 14 hours";
        return false;
    }
    // The sign covers hours and minutes together: "-05:30" becomes -(5 * 60 + 30) = -330.
    minutes = sign * int(h * 60 + m);
    return true;
}

// The result of reading the fields of a text.
struct Fields {
    // Parts that a pattern leaves out keep these defaults, so a date alone means midnight.
    int64_t year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, fraction = 0;
    bool hasZone = false, utc = false;
    int offset = 0;
};

// Builds the instant; without a zone the wall time is the device's.
bool build(const Fields& f, DateTime& out, std::string& error) {
    if (f.hasZone) {
        if (DateTime::fromFields(int(f.year), int(f.month), int(f.day), int(f.hour), int(f.minute), int(f.second),
                                 f.fraction, f.offset, f.utc, out))
            return true;
    } else {
        DateTime asUtc;
        if (DateTime::fromFields(int(f.year), int(f.month), int(f.day), int(f.hour), int(f.minute), int(f.second),
                                 f.fraction, 0, true, asUtc)) {
            // The device's offset at that wall time: a guess from the wall time taken as
            // UTC, then once more at the instant that guess gives.
            int off = DateTime::localOffsetMinutesAt(asUtc.utcTicks());
            // The second look matters near a clock change. Say the zone goes from -05:00 to -04:00
            // at 07:00 UTC and the text says 04:00. Read as UTC that is before the change and
            // gives -300; the instant 09:00 UTC then gives -240, so the result is 08:00 UTC.
            off = DateTime::localOffsetMinutesAt(asUtc.utcTicks() - off * DateTimeSpan::kTicksPerMinute);
            if (DateTime::fromFields(int(f.year), int(f.month), int(f.day), int(f.hour), int(f.minute),
                                     int(f.second), f.fraction, off, false, out))
                return true;
        }
    }
    error = "date or time out of range";
    return false;
}

} // namespace

DateTimeSpan DateTimeSpan::fromSeconds(double s) {
    // NaN and infinities become a zero span, because converting them to an integer is undefined.
    if (!std::isfinite(s)) return {};
    const double ms = std::round(s * 1000.0);
    // 9.2e14 ms times 10'000 is 9.2e18 ticks, just under the int64 maximum of about 9.22e18.
    const double limit = 9.2e14; // milliseconds that still fit in ticks
    return {int64_t(std::clamp(ms, -limit, limit)) * 10'000};
}

DateTime DateTime::fromUtcTicks(int64_t utcTicks, int offsetMinutes, bool utc) {
    DateTime d;
    d.utc_ = clampTicks(utcTicks);
    // A UTC time carries offset 0 whatever was passed, so its wall fields equal the instant's.
    d.offset_ = utc ? 0 : std::clamp(offsetMinutes, -kMaxOffsetMinutes, kMaxOffsetMinutes);
    d.isUtc_ = utc;
    return d;
}

DateTime DateTime::fromUnixSeconds(double seconds, int offsetMinutes, bool utc) {
    const double ticks = std::floor(seconds * double(DateTimeSpan::kTicksPerSecond));
    const double base = double(kDaysTo1970) * double(DateTimeSpan::kTicksPerDay);
    // Clamped while still a double, since casting a value beyond int64 is undefined. kMaxTicks
    // itself rounds up by one tick as a double; fromUtcTicks() clamps that away. For present-day
    // dates a double resolves 128 ticks, or 12.8 µs.
    const double t = std::clamp(base + ticks, double(kMinTicks), double(kMaxTicks));
    return fromUtcTicks(int64_t(t), offsetMinutes, utc);
}

bool DateTime::fromFields(int year, int month, int day, int hour, int minute, int second, int64_t fractionTicks,
                          int offsetMinutes, bool utc, DateTime& out) {
    // The order counts: the month is checked before daysInMonth() uses it. A leap second (60) is
    // refused.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || fractionTicks < 0 ||
        fractionTicks >= DateTimeSpan::kTicksPerSecond || offsetMinutes < -kMaxOffsetMinutes ||
        offsetMinutes > kMaxOffsetMinutes)
        return false;
    const int64_t days = daysFromCivil(year, month, day) + kDaysTo1970;
    const int64_t wall = days * DateTimeSpan::kTicksPerDay + hour * DateTimeSpan::kTicksPerHour +
                         minute * DateTimeSpan::kTicksPerMinute + second * DateTimeSpan::kTicksPerSecond + fractionTicks;
    // Local time is ahead of UTC by the offset, so it is subtracted: 19:53 at -05:00 is 00:53 UTC
    // the next day.
    const int64_t instant = wall - int64_t(utc ? 0 : offsetMinutes) * DateTimeSpan::kTicksPerMinute;
    // Valid fields can still leave the range through the offset, as 0001-01-01T00:00+01:00 does.
    // Here that fails instead of being clamped.
    if (instant < kMinTicks || instant > kMaxTicks) return false;
    out = fromUtcTicks(instant, offsetMinutes, utc);
    return true;
}

int DateTime::localOffsetMinutesAt(int64_t utcTicks) {
    const int64_t seconds =
        (clampTicks(utcTicks) - kDaysTo1970 * DateTimeSpan::kTicksPerDay) / DateTimeSpan::kTicksPerSecond;
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0;
    // tm_gmtoff is in seconds, positive east of Greenwich. Odd seconds are dropped: 3208 s becomes
    // 53 minutes.
    return std::clamp(int(tm.tm_gmtoff / 60), -kMaxOffsetMinutes, kMaxOffsetMinutes);
}

DateTime DateTime::utcNow() {
    std::timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const int64_t ticks = (kDaysTo1970 * 86400 + int64_t(ts.tv_sec)) * DateTimeSpan::kTicksPerSecond + ts.tv_nsec / 100;
    return fromUtcTicks(ticks, 0, true);
}

DateTime DateTime::now() {
    {
        std::lock_guard lock(g_providerMutex);
        // The provider runs with the lock held, so it must not call now() or setNowProvider()
        // itself. Its result is returned as it is, without conversion to the device's zone.
        if (g_provider) return g_provider();
    }
    return utcNow().toLocal();
}

void DateTime::setNowProvider(std::function<DateTime()> provider) {
    std::lock_guard lock(g_providerMutex);
    g_provider = std::move(provider);
}

// The offset is looked up for this very instant, so a winter time and a summer time each get their
// own.
DateTime DateTime::toLocal() const { return fromUtcTicks(utc_, localOffsetMinutesAt(utc_), false); }

// Clamping keeps the years within 1 to 9999 when the offset would push an instant near either end
// outside. It also keeps the value non-negative, which the getters' divisions and remainders rely
// on.
int64_t DateTime::wallTicks() const { return clampTicks(utc_ + int64_t(offset_) * DateTimeSpan::kTicksPerMinute); }

int DateTime::year() const {
    int y, m, d;
    civilFromDays(wallTicks() / DateTimeSpan::kTicksPerDay - kDaysTo1970, y, m, d);
    return y;
}
int DateTime::month() const {
    int y, m, d;
    civilFromDays(wallTicks() / DateTimeSpan::kTicksPerDay - kDaysTo1970, y, m, d);
    return m;
}
int DateTime::day() const {
    int y, m, d;
    civilFromDays(wallTicks() / DateTimeSpan::kTicksPerDay - kDaysTo1970, y, m, d);
    return d;
}
int DateTime::hour() const { return int(wallTicks() % DateTimeSpan::kTicksPerDay / DateTimeSpan::kTicksPerHour); }
int DateTime::minute() const { return int(wallTicks() % DateTimeSpan::kTicksPerHour / DateTimeSpan::kTicksPerMinute); }
int DateTime::second() const { return int(wallTicks() % DateTimeSpan::kTicksPerMinute / DateTimeSpan::kTicksPerSecond); }
int64_t DateTime::fractionTicks() const { return wallTicks() % DateTimeSpan::kTicksPerSecond; }

DateTime DateTime::operator+(DateTimeSpan s) const {
    int64_t t;
    // A sum too large for int64 goes to the end of the range instead of wrapping round; smaller
    // overshoots are clamped by fromUtcTicks(). The offset is kept, even across a summer time
    // change, until toLocal() is called.
    if (__builtin_add_overflow(utc_, s.ticks, &t)) t = s.ticks > 0 ? kMaxTicks : kMinTicks;
    return fromUtcTicks(t, offset_, isUtc_);
}

std::string DateTime::toRoundTrip() const {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld", year(), month(), day(), hour(),
                          minute(), second(), static_cast<long long>(fractionTicks()));
    std::string s(buf, size_t(std::max(0, n)));
    if (isUtc_) return s + "Z";
    // Sign and size are printed apart, because dividing a negative offset would put a minus on
    // both parts: -90 becomes "-01:30".
    const int a = offset_ < 0 ? -offset_ : offset_;
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", offset_ < 0 ? '-' : '+', a / 60, a % 60);
    return s + buf;
}

bool DateTime::parseRoundTrip(std::string_view s, DateTime& out, std::string& error) {
    Fields f;
    size_t at = 0;
    auto expect = [&](char c) {
        if (at < s.size() && s[at] == c) {
            ++at;
            return true;
        }
        error = std::string("expected '") + c + "' at position " + std::to_string(at);
        return false;
    };
    auto num = [&](int n, int64_t& v, const char* what) {
        if (digits(s, at, n, false, v)) return true;
        error = std::string("bad ") + what;
        return false;
    };
    // The chain stops at the first failure, so `error` describes the earliest problem.
    if (!num(4, f.year, "year") || !expect('-') || !num(2, f.month, "month") || !expect('-') ||
        !num(2, f.day, "day") || !expect('T') || !num(2, f.hour, "hour") || !expect(':') ||
        !num(2, f.minute, "minute") || !expect(':') || !num(2, f.second, "second"))
        return false;
    if (at < s.size() && s[at] == '.') {
        ++at;
        int64_t frac = 0;
        size_t start = at;
        if (!digits(s, at, 7, true, frac)) {
            error = "bad fraction of a second";
            return false;
        }
        // Scales a short fraction up to ticks: ".5" reads as 5 with one digit, and six more zeros
        // make 5'000'000. An eighth digit is left unread and then fails as a bad offset.
        for (size_t k = at - start; k < 7; ++k) frac *= 10;
        f.fraction = frac;
    }
    if (at < s.size()) {
        if (s[at] == 'Z') {
            ++at;
            f.hasZone = f.utc = true;
        } else {
            if (!offsetAt(s, at, 3, f.offset, error)) return false;
            f.hasZone = true;
        }
    }
    if (at != s.size()) {
        error = "unexpected text after the date-time";
        return false;
    }
    return build(f, out, error);
}

bool DateTime::parseExact(std::string_view s, std::string_view fmt, DateTime& out, std::string& error) {
    Fields f;
    size_t at = 0;
    auto field = [&](int64_t& v, int n, bool upTo, const char* what) {
        if (digits(s, at, n, upTo, v)) return true;
        error = std::string("bad ") + what + " at position " + std::to_string(at);
        return false;
    };
    auto literal = [&](char c) {
        if (at < s.size() && s[at] == c) {
            ++at;
            return true;
        }
        error = std::string("expected '") + c + "' at position " + std::to_string(at);
        return false;
    };
    for (size_t i = 0; i < fmt.size();) {
        const char c = fmt[i];
        // Counts equal pattern letters in a row. Cases that consume a different stretch of the
        // pattern overwrite `run`, which is what moves `i` on below.
        size_t run = 1;
        while (i + run < fmt.size() && fmt[i + run] == c) ++run;
        bool ok = true;
        switch (c) {
        case 'y':
            if (run == 4) ok = field(f.year, 4, false, "year");
            else if (run == 2) {
                ok = field(f.year, 2, false, "year");
                // Two-digit years all fall in 2000 to 2099, so "99" is 2099.
                f.year += 2000;
            } else {
                error = "unsupported year pattern";
                return false;
            }
            break;
        case 'M':
        case 'd':
        case 'H':
        case 'm':
        case 's': {
            if (run > 2) {
                error = std::string("unsupported pattern ") + std::string(run, c);
                return false;
            }
            int64_t& v = c == 'M' ? f.month : c == 'd' ? f.day : c == 'H' ? f.hour : c == 'm' ? f.minute : f.second;
            // A single letter takes one or two digits, a double letter exactly two.
            ok = field(v, 2, run == 1, c == 'M' ? "month" : c == 'd' ? "day" : c == 'H' ? "hour" : c == 'm' ? "minute" : "second");
            break;
        }
        case 'f': {
            if (run > 7) {
                error = "more than seven fraction digits";
                return false;
            }
            int64_t frac = 0;
            ok = field(frac, int(run), false, "fraction of a second");
            for (size_t k = run; k < 7; ++k) frac *= 10;
            f.fraction = frac;
            break;
        }
        case 'z':
            if (run > 3) {
                error = "unsupported zone pattern";
                return false;
            }
            ok = offsetAt(s, at, int(run), f.offset, error);
            f.hasZone = true;
            // Even "+00:00" counts as an offset here, not as UTC.
            f.utc = false;
            break;
        case 'K':
            if (at < s.size() && s[at] == 'Z') {
                ++at;
                f.hasZone = f.utc = true;
            } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
                ok = offsetAt(s, at, 3, f.offset, error);
                f.hasZone = true;
            }
            // With neither Z nor a sign in the text, K matches nothing and the time stays
            // device-local.
            run = 1;
            break;
        case '\'':
        case '"': {
            // Everything up to the same quote character is literal, backslashes included.
            const size_t close = fmt.find(c, i + 1);
            if (close == std::string_view::npos) {
                error = "unclosed quote in the pattern";
                return false;
            }
            for (size_t k = i + 1; k < close && ok; ++k) ok = literal(fmt[k]);
            run = close - i + 1;
            break;
        }
        case '\\':
            if (i + 1 >= fmt.size()) {
                error = "pattern ends in an escape";
                return false;
            }
            ok = literal(fmt[i + 1]);
            // Two backslashes are one escaped backslash, although the run above counted both.
            run = 2;
            break;
        default:
            for (size_t k = 0; k < run && ok; ++k) ok = literal(c);
            break;
        }
        if (!ok) return false;
        i += run;
    }
    if (at != s.size()) {
        error = "unexpected text after position " + std::to_string(at);
        return false;
    }
    if (!build(f, out, error)) return false;
    // The zone in the text has fixed the instant by now; its offset is replaced by the device's.
    out = out.toLocal();
    return true;
}

} // namespace bl
