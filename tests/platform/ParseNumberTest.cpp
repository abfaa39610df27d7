#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/core/ParseNumber.h"

namespace bl {
namespace {

struct Case {
    const char* text;
    bool ok;
    double value;  // when ok
    size_t length; // characters read, when ok
};

// What every build must read alike: the browser build reads with strtod, the
// desktop one with from_chars, and a saved float must come back the same on both.
const Case kCases[] = {
    {"0.1", true, 0.1, 3},
    {"-2.5", true, -2.5, 4},
    {"1e3", true, 1000, 3},
    {"3.40282347e+38", true, 3.40282347e+38, 14},
    {"7 apples", true, 7, 1},
    {"12abc", true, 12, 2},
    {"0x10", true, 0, 1},
    {"-0x1p3", true, -0.0, 2},
    {"inf", true, INFINITY, 3},
    {"", false, 0, 0},
    {" 1", false, 0, 0},
    {"+1", false, 0, 0},
    {"abc", false, 0, 0},
    {".", false, 0, 0},
    {"-", false, 0, 0},
    {"1e999", false, 0, 0},
};

TEST(ParseNumberTest, BothReadersAgreeOnEveryForm) {
    for (const Case& c : kCases) {
        const std::string s = c.text;
        for (int reader = 0; reader < 2; ++reader) {
            double out = 42;
            const char* end = reader == 0 ? parseDouble(s.data(), s.data() + s.size(), out)
                                          : detail::parseDoubleStrtod(s.data(), s.data() + s.size(), out);
            SCOPED_TRACE(std::string(reader == 0 ? "parseDouble" : "strtod") + " on '" + s + "'");
            if (!c.ok) {
                EXPECT_EQ(end, nullptr);
                EXPECT_EQ(out, 42) << "a failed read must leave the value alone";
                continue;
            }
            ASSERT_NE(end, nullptr);
            EXPECT_EQ(size_t(end - s.data()), c.length);
            EXPECT_EQ(out, c.value);
            EXPECT_EQ(std::signbit(out), std::signbit(c.value));
        }
    }
}

TEST(ParseNumberTest, ReadsOnlyInsideTheRange) {
    // The text goes on past `last`: "2.5" of "2.5e7" must read as 2.5.
    const std::string s = "2.5e7";
    double out = 0;
    const char* end = detail::parseDoubleStrtod(s.data(), s.data() + 3, out);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(out, 2.5);
    EXPECT_EQ(end, s.data() + 3);
}

TEST(ParseNumberTest, SavedFloatsShowTheirShortestDecimalOnEveryBuild) {
    const float cases[] = {0.1f, 0.4f, 1.0f / 3.0f, -2.5f, 1e-7f, 3.4028235e38f, 16777217.0f, 0.0f, -0.0f, 100.0f};
    for (float f : cases) {
        const double a = shortestDouble(f), b = detail::shortestDoublePrintf(f);
        EXPECT_EQ(a, b) << f;
        EXPECT_EQ(float(a), f) << "must read back as the same float";
    }
    EXPECT_EQ(shortestDouble(0.1f), 0.1);
    EXPECT_EQ(detail::shortestDoublePrintf(0.4f), 0.4);
}

TEST(ParseNumberTest, FloatTextMatchesTheStandardFormOnEveryBuild) {
    // Fixed where it is shorter, the exponent where that is, the sign of zero kept.
    const float cases[] = {0.1f, 100.0f, 1e20f, 1.5e-7f, 123456.79f, 0.001f, 1e-4f, 16777216.0f, 3.4028235e38f,
                           1.17549435e-38f, -0.0f, -42.25f, 7.0f, 1234567.0f, 12345678.0f, 1e10f};
    for (float f : cases) {
        const std::string printed = detail::shortestTextPrintf(f);
        EXPECT_EQ(shortestText(f), printed) << f;
        EXPECT_EQ(std::strtof(printed.c_str(), nullptr), f) << printed;
    }
    // A few thousand floats across the whole range, one per few exponents.
    uint32_t bits = 0x00800001u;
    for (int i = 0; i < 4000; ++i, bits += 0x7f0000u / 4000u * 255u / 16u + 977u) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f)) continue;
        EXPECT_EQ(shortestText(f), detail::shortestTextPrintf(f)) << f;
    }
}

} // namespace
} // namespace bl
