/*
 * Checks the easing curves by sampling applyEase and punchWave over times from 0 to 1. A
 * parameterised suite takes its curves from allEases and tests what they have in common: exact
 * ends, clamping and no jumps. The plain tests then compare single values with formulas, the in,
 * out and in-out curves of a family with one another, and the spring and punch with their expected
 * swings. The tests share only constant tables and small helpers, so they can run in any order.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <set>
#include <string>

namespace bl {

// Sits directly in bl because GoogleTest finds PrintTo through the namespace of its argument;
// inside the unnamed namespace it would not be found and failures would not show the curve's name.
static void PrintTo(Ease e, std::ostream* os) {
    *os << easeName(e);
}

namespace {

// Punch swings about its rest value and comes back to 0, while the other curves finish at 1.
float endOf(Ease e) {
    return e == Ease::Punch ? 0.0f : 1.0f;
}

// ---------------------------------------------------------------- every curve

class EaseCurveTest : public ::testing::TestWithParam<Ease> {};

TEST_P(EaseCurveTest, EndPointsAreExact) {
    Ease e = GetParam();
    // The ends are compared without a tolerance. The bare InExpo formula, 2^(10(t-1)), gives about
    // 0.001 at time 0, so a curve needs more than its formula to pass.
    EXPECT_EQ(applyEase(e, 0.0f), 0.0f);
    EXPECT_EQ(applyEase(e, 1.0f), endOf(e));
}

TEST_P(EaseCurveTest, OutOfRangeTimeClampsToTheEnds) {
    Ease e = GetParam();
    EXPECT_EQ(applyEase(e, -0.25f), 0.0f);
    EXPECT_EQ(applyEase(e, 1.75f), endOf(e));
    // NaN fails every ordered comparison, so a clamp made of plain less-than and greater-than
    // tests would let it through. It has to count as the start.
    EXPECT_EQ(applyEase(e, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

// Exact ends could hide a curve that is wrong next to them (or one with a jump in
// the middle): the curve must approach its end values and never leap.
TEST_P(EaseCurveTest, IsContinuousUpToItsEnds) {
    Ease e = GetParam();
    // The tolerance leaves room for curves that are steep at an end: a quarter circle has already
    // moved by sqrt(2 * 0.000001), about 0.0014, after this small step.
    EXPECT_NEAR(applyEase(e, 1e-6f), 0.0f, 0.01f);
    EXPECT_NEAR(applyEase(e, 1.0f - 1e-6f), endOf(e), 0.01f);
    // One step is 0.00005 of the time, in which a circle's vertical end moves by sqrt(2 * 0.00005)
    // = 0.01, half of the limit below.
    const int steps = 20000;
    float prev = applyEase(e, 0.0f);
    for (int i = 1; i <= steps; ++i) {
        // Dividing the counter afresh avoids the rounding error of a running sum and makes the
        // last sample exactly 1.
        float t = float(i) / steps;
        float v = applyEase(e, t);
        // Circ curves are steepest, about 0.01 a step next to their vertical end.
        ASSERT_LT(std::fabs(v - prev), 0.02f) << "jump at t=" << t;
        prev = v;
    }
}

// GoogleTest builds test names from the curve names, so these must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EaseAll, EaseCurveTest, ::testing::ValuesIn(allEases().begin(), allEases().end()),
                         [](const ::testing::TestParamInfo<Ease>& info) { return easeName(info.param); });

TEST(EaseTest, ListsEveryCurveOnceWithItsName) {
    std::set<std::string> names;
    for (Ease e : allEases())
        names.insert(easeName(e));
    // The set drops duplicates, so equal sizes mean that no curve is listed twice and no two share
    // a name.
    EXPECT_EQ(names.size(), allEases().size());
    EXPECT_EQ(allEases().front(), Ease::Linear);
    EXPECT_EQ(allEases().back(), Ease::Punch);
    EXPECT_STREQ(easeName(Ease::InOutBounce), "InOutBounce");
    EXPECT_STREQ(easeName(Ease(9999)), "?");
}

// ---------------------------------------------------------------- shapes

struct Known {
    Ease ease;
    float t;
    double expected;
};

// Values straight from the curves' definitions.
TEST(EaseTest, MatchesTheCurvesDefinitions) {
    const double pi = std::numbers::pi;
    // Expected values are worked out in double. InBack shows that a curve may leave the range:
    // 0.25 * (1.35079 - 1.70158) is about -0.088.
    const Known cases[] = {
        {Ease::Linear, 0.3f, 0.3},
        {Ease::InQuad, 0.5f, 0.25},
        {Ease::OutQuad, 0.5f, 0.75},
        {Ease::InCubic, 0.5f, 0.125},
        {Ease::InQuart, 0.5f, 0.0625},
        {Ease::InQuint, 0.5f, 0.03125},
        {Ease::InSine, 0.5f, 1.0 - std::cos(pi / 4)},
        {Ease::OutSine, 0.25f, std::sin(pi / 8)},
        {Ease::InCirc, 0.5f, 1.0 - std::sqrt(0.75)},
        {Ease::InExpo, 0.5f, std::pow(2.0, -5.0)},
        {Ease::InBack, 0.5f, 0.25 * (2.70158 * 0.5 - 1.70158)},
        {Ease::InElastic, 0.25f, std::sin(13 * pi / 2 * 0.25) * std::pow(2.0, 10 * (0.25 - 1))},
    };
    for (const Known& k : cases)
        EXPECT_NEAR(applyEase(k.ease, k.t), k.expected, 1e-5) << easeName(k.ease) << " at " << k.t;
}

struct Family {
    const char* name;
    Ease in, out, inOut;
    bool inOutFromHalves; // in-out is the in curve then the out curve, each at double speed
};

const Family kFamilies[] = {
    {"Sine", Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
    {"Quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
    {"Cubic", Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
    {"Quart", Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
    {"Quint", Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
    {"Expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
    {"Circ", Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
    // The in-out back overshoots by a larger constant than its halves.
    {"Back", Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
    {"Elastic", Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, true},
    {"Bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
};

// A mix-up of curves between families or directions breaks these relations.
TEST(EaseTest, OutIsInPlayedBackwardsAndInOutJoinsThem) {
    for (const Family& f : kFamilies) {
        // The ends have their own exact test and are left out. Since 200 is even, i = 100 hits the
        // middle exactly.
        for (int i = 1; i < 200; ++i) {
            float t = float(i) / 200;
            // For Quad at 0.25, the out curve gives 0.4375 and the in curve gives 0.5625 at 0.75,
            // which add up to 1.
            ASSERT_NEAR(applyEase(f.out, t), 1.0f - applyEase(f.in, 1.0f - t), 1e-4f) << f.name << " t=" << t;
            // Every in-out curve is point-symmetric about its middle.
            ASSERT_NEAR(applyEase(f.inOut, t), 1.0f - applyEase(f.inOut, 1.0f - t), 1e-4f)
                << f.name << " t=" << t;
            if (!f.inOutFromHalves) continue;
            // For Quad this gives 0.5 * 0.25 = 0.125 at 0.25 and 0.5 + 0.5 * 0.75 = 0.875 at 0.75.
            // The middle itself takes the second branch.
            float halves =
                t < 0.5f ? 0.5f * applyEase(f.in, 2 * t) : 0.5f + 0.5f * applyEase(f.out, 2 * t - 1);
            ASSERT_NEAR(applyEase(f.inOut, t), halves, 1e-4f) << f.name << " t=" << t;
        }
        // Symmetry already forces 0.5 at the middle; this check holds it to a tighter tolerance.
        EXPECT_NEAR(applyEase(f.inOut, 0.5f), 0.5f, 1e-5f) << f.name;
    }
}

TEST(EaseTest, SpringOvershootsThenSettlesOnOne) {
    const double pi = std::numbers::pi;
    float highest = 0;
    for (int i = 1; i < 100; ++i) {
        double t = i / 100.0;
        double expected =
            (std::sin(t * pi * (0.2 + 2.5 * t * t * t)) * std::pow(1 - t, 2.2) + t) * (1 + 1.2 * (1 - t));
        ASSERT_NEAR(applyEase(Ease::Spring, float(t)), expected, 1e-4) << "t=" << t;
        highest = std::max(highest, applyEase(Ease::Spring, float(t)));
    }
    // The formula passes this bound well before the end: at 0.5 it is about (0.157 + 0.5) * 1.6 =
    // 1.05.
    EXPECT_GT(highest, 1.02f);
    EXPECT_NEAR(applyEase(Ease::Spring, 0.99f), 1.0f, 0.01f);
}

// ---------------------------------------------------------------- punch

TEST(EaseTest, PunchPeaksEarlyThenOscillatesDownToRest) {
    float peak = 0;
    float peakAt = 0;
    int signChanges = 0;
    float prev = 0;
    const int steps = 4000;
    for (int i = 1; i < steps; ++i) {
        float t = float(i) / steps;
        float v = applyEase(Ease::Punch, t);
        // The swing must shrink in step with the time left, so at 0.75 it may reach 0.25 either
        // way, plus a little for rounding.
        ASSERT_LE(std::fabs(v), 1.0f - t + 1e-4f) << "outside the fading envelope at t=" << t;
        if (v > peak) {
            peak = v;
            peakAt = t;
        }
        // The first sample has no real predecessor, so it is not counted. Zero counts as not
        // negative, which keeps one crossing from being counted twice.
        if ((v < 0) != (prev < 0) && i > 1) ++signChanges;
        prev = v;
    }
    EXPECT_GT(peak, 0.9f);
    EXPECT_LT(peakAt, 0.1f);
    // Each oscillation crosses the rest value twice.
    EXPECT_GE(signChanges, 2 * kPunchVibrato - 2);
}

struct PunchCase {
    float elasticity;
    float deepestAtLeast; // most negative swing allowed
    float deepestAtMost;  // and required
};

TEST(EaseTest, PunchElasticityLimitsTheBackSwing) {
    // Elasticity 0 must never go below rest. At 0.5 the deepest swing has to lie between -0.5 and
    // -0.3: it is limited, but it must be there.
    const PunchCase cases[] = {{0.0f, 0.0f, 0.0f}, {0.5f, -0.5f, -0.3f}, {1.0f, -1.0f, -0.7f}};
    for (const PunchCase& c : cases) {
        float deepest = 0;
        for (int i = 0; i <= 2000; ++i)
            deepest = std::min(deepest, punchWave(float(i) / 2000, 4, c.elasticity));
        EXPECT_GE(deepest, c.deepestAtLeast) << "elasticity " << c.elasticity;
        EXPECT_LE(deepest, c.deepestAtMost) << "elasticity " << c.elasticity;
    }
}

TEST(EaseTest, PunchVibratoCountsOscillations) {
    for (int vibrato : {1, 3, 7}) {
        int upCrossings = 0;
        // Starts at sample 1 of 2000 and stops before the last, because the exact zero at the end
        // would count as one more upward crossing.
        float prev = punchWave(0.0005f, vibrato, 1.0f);
        for (int i = 2; i < 2000; ++i) {
            float v = punchWave(i / 2000.0f, vibrato, 1.0f);
            if (prev < 0 && v >= 0) ++upCrossings;
            prev = v;
        }
        // The last return to rest happens at time 1, outside the samples, so three oscillations
        // show two upward crossings and one shows none.
        EXPECT_EQ(upCrossings, vibrato - 1) << "vibrato " << vibrato;
        EXPECT_EQ(punchWave(0.0f, vibrato, 1.0f), 0.0f);
        EXPECT_EQ(punchWave(1.0f, vibrato, 1.0f), 0.0f);
    }
}

} // namespace
} // namespace bl
