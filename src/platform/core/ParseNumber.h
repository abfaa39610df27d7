#pragma once
// Decimal numbers to and from text, the same on every build. The standard
// library's floating-point std::from_chars is missing from some (the browser
// build's), so those use strtod and printf instead, always in the C locale's format.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace bl {

namespace detail {
// strtod made to accept what from_chars accepts: no leading blanks, no '+', no
// hex forms. Returns the end of the number, or nullptr with `out` unchanged.
inline const char* parseDoubleStrtod(const char* first, const char* last, double& out) {
    if (first == last) return nullptr;
    std::string tmp(first, last);
    const char c = tmp[0];
    if (c == '+' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return nullptr;
    // "0x1p3" or "-0x10": from_chars reads only the leading 0.
    const size_t digit = c == '-' ? 1 : 0;
    if (tmp.size() > digit + 1 && tmp[digit] == '0' && (tmp[digit + 1] == 'x' || tmp[digit + 1] == 'X'))
        tmp.resize(digit + 1);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(tmp.c_str(), &end);
    if (end == tmp.c_str() || errno == ERANGE) return nullptr; // from_chars: out of range
    out = v;
    return first + (end - tmp.c_str());
}
} // namespace detail

// Parses [first, last) as a double. On success returns the end of the number;
// on failure returns nullptr and leaves `out` as it was.
inline const char* parseDouble(const char* first, const char* last, double& out) {
#if defined(__cpp_lib_to_chars)
    double v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc()) return nullptr;
    out = v;
    return ptr;
#else
    return detail::parseDoubleStrtod(first, last, out);
#endif
}

namespace detail {
// The shortest "%g" form that reads back as the same float.
inline double shortestDoublePrintf(float f) {
    if (!std::isfinite(f)) return f;
    char buf[64];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
        if (std::strtof(buf, nullptr) == f) return std::strtod(buf, nullptr);
    }
    return f;
}
} // namespace detail

// The shortest decimal that reads back as the same float, as a double: 0.1f gives
// 0.1, not 0.10000000149011612 (how saved floats are shown).
inline double shortestDouble(float f) {
#if defined(__cpp_lib_to_chars)
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc{}) return f;
    double d = f;
    parseDouble(buf, end, d);
    return d;
#else
    return detail::shortestDoublePrintf(f);
#endif
}

namespace detail {
// The plain std::to_chars form of a float: its shortest round-trip digits, written
// fixed or with an exponent, whichever is shorter (fixed on a tie).
inline std::string shortestTextPrintf(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    const std::string sign = std::signbit(f) ? "-" : "";
    f = std::fabs(f);
    if (f == 0) return sign + "0";
    char buf[64];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, double(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    // buf: "d.ddde±XX"
    const std::string e = buf;
    const size_t epos = e.find('e');
    std::string mantissa = e.substr(0, epos);
    const int exponent = std::atoi(e.c_str() + epos + 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    const int n = int(digits.size());
    std::string sci = digits.substr(0, 1);
    if (n > 1) sci += "." + digits.substr(1);
    char ebuf[16]; // room for any int exponent ("e-2147483648"), though a float's has two or three digits
    std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    sci += ebuf;
    std::string fixed;
    if (exponent >= n - 1) fixed = digits + std::string(size_t(exponent - (n - 1)), '0');
    else if (exponent >= 0) fixed = digits.substr(0, size_t(exponent + 1)) + "." + digits.substr(size_t(exponent + 1));
    else fixed = "0." + std::string(size_t(-exponent - 1), '0') + digits;
    return sign + (fixed.size() <= sci.size() ? fixed : sci);
}
} // namespace detail

// The shortest text that reads back as the same float ("0.1", "1e+20").
inline std::string shortestText(float f) {
#if defined(__cpp_lib_to_chars)
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc{}) return "0";
    return std::string(buf, end);
#else
    return detail::shortestTextPrintf(f);
#endif
}

} // namespace bl
