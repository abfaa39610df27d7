// The clock under time scales: frame ticks see scaled time, physics ticks keep a
// fixed 0.02 s step and get rarer, scaled waits stretch and real-time waits do not.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "WorldFixture.h"

namespace bl::testing {
namespace {

class TimeTest : public WorldFixture {};

// Samples what a component sees of the clock in each tick.
class ClockProbe : public Component {
public:
    int fixedTicks = 0;
    int updates = 0;
    // No real delta is -1, so a tick that did not run fails the later comparisons instead of
    // passing on a leftover zero.
    float fixedDelta = -1;
    float updateDelta = -1;
    float updateUnscaled = -1;
    double lastFixedTime = 0;
    bool fixedTimeSteady = true;

    void fixedUpdate() override {
        ++fixedTicks;
        fixedDelta = Time::deltaTime();
        double t = Time::time();
        // lastFixedTime starts at 0, so the first physics tick has to read 0.02 already, not 0.
        // One wrong step clears the flag for good.
        if (std::fabs(t - lastFixedTime - Clock::kFixedStep) > 1e-6) fixedTimeSteady = false;
        lastFixedTime = t;
    }
    void update() override {
        ++updates;
        updateDelta = Time::deltaTime();
        updateUnscaled = Time::unscaledDeltaTime();
    }
    void Ping() { pingFrame = Time::frameCount(); }
    uint64_t pingFrame = 0;

    static void reflect(Reflection<ClockProbe>& r) { r.method("Ping", &ClockProbe::Ping); }
};

// The coroutine keeps its reference to doneAt while it is suspended, so the caller's variable has
// to live until the wait is over.
Routine waitScaled(float seconds, uint64_t& doneAt) {
    co_await WaitForSeconds{seconds};
    doneAt = Time::frameCount();
}

Routine waitReal(float seconds, uint64_t& doneAt) {
    co_await WaitForSecondsRealtime{seconds};
    doneAt = Time::frameCount();
}

class TimeScaleTest : public TimeTest, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override {
        Registry::get().add<ClockProbe>("ClockProbe");
        Time::setTimeScale(GetParam());
        probe = world.createObject("Probe").addComponent<ClockProbe>();
    }
    // Frames of 1/60 s that make `seconds` of scaled time.
    double framesFor(double seconds) const { return seconds / (double(kFrame) * double(GetParam())); }

    ClockProbe* probe = nullptr;
};

// 50 physics ticks per 60 frames at scale 1, proportionally fewer when slowed;
// each tick is still 0.02 s long.
TEST_P(TimeScaleTest, PhysicsTicksKeepTheirStepAndGetRarer) {
    const float scale = GetParam();
    const int n = int(std::lround(framesFor(2.0))); // two seconds of game time
    frames(n);
    EXPECT_EQ(probe->updates, n);
    // The three scales need 120, 800 and 120000 frames for the same 2 s of game time, which is 2 /
    // 0.02 = 100 ticks. It is rounded because the float product can land a hair to either side of
    // 100.
    const double expected = double(n) * double(kFrame) * double(scale) / double(Clock::kFixedStep);
    EXPECT_EQ(probe->fixedTicks, int(std::lround(expected))) << "scale " << scale << " over " << n << " frames";
    EXPECT_FLOAT_EQ(probe->fixedDelta, Clock::kFixedStep);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), Clock::kFixedStep);
    EXPECT_TRUE(probe->fixedTimeSteady) << "Time::time() in a physics tick moves by the step";
}

TEST_P(TimeScaleTest, FrameDeltaIsScaledAndUnscaledDeltaIsNot) {
    const float scale = GetParam();
    const double t0 = Time::time(), u0 = Time::unscaledTime();
    frames(120);
    EXPECT_FLOAT_EQ(probe->updateDelta, kFrame * scale);
    EXPECT_FLOAT_EQ(probe->updateUnscaled, kFrame);
    EXPECT_NEAR(Time::time() - t0, 2.0 * scale, 1e-5);
    EXPECT_NEAR(Time::unscaledTime() - u0, 2.0, 1e-5);
    // An absolute count, so it also relies on the fixture running no frame before the test body.
    EXPECT_EQ(Time::frameCount(), 120u);
}

TEST_P(TimeScaleTest, ScaledWaitsStretchAndRealTimeWaitsDoNot) {
    uint64_t scaledAt = 0, realAt = 0;
    probe->startRoutine(waitScaled(1.0f, scaledAt));
    probe->startRoutine(waitReal(1.0f, realAt));
    probe->invoke("Ping", 1.0f);
    const double scaledFrames = framesFor(1.0);
    // Ten spare frames, then the loop gives up: a wait that does not end fails the checks below
    // instead of hanging the run.
    const int limit = int(scaledFrames) + 10;
    // 0 stands for not done yet. realAt is left out of the condition: no scale here is above 1, so
    // the real-time wait is due no later than the scaled one.
    for (int i = 0; i < limit && (scaledAt == 0 || probe->pingFrame == 0); ++i) world.frame(kFrame);

    EXPECT_NEAR(double(realAt), 60.0, 1.0) << "one real second is 60 frames at any scale";
    EXPECT_NEAR(double(scaledAt), scaledFrames, 1.0) << "one game second";
    EXPECT_NEAR(double(probe->pingFrame), scaledFrames, 1.0) << "a delayed call waits in game time";
}

// gtest allows no dot in a test name, so the scale is written in thousandths: 0.15 becomes
// x150permille.
INSTANTIATE_TEST_SUITE_P(Time, TimeScaleTest, ::testing::Values(1.0f, 0.15f, 0.001f),
                         [](const auto& info) { return "x" + std::to_string(int(info.param * 1000)) + "permille"; });

TEST_F(TimeTest, APausedClockStopsPhysicsAndScaledWaitsButNotRealTimeWaits) {
    Registry::get().add<ClockProbe>("ClockProbe");
    auto* probe = world.createObject("Probe").addComponent<ClockProbe>();
    uint64_t scaledAt = 0, realAt = 0;
    probe->startRoutine(waitScaled(0.5f, scaledAt));
    probe->startRoutine(waitReal(0.5f, realAt));
    Time::setTimeScale(0);
    frames(300);
    EXPECT_EQ(probe->fixedTicks, 0);
    EXPECT_EQ(probe->updates, 300);
    EXPECT_FLOAT_EQ(probe->updateDelta, 0);
    EXPECT_EQ(scaledAt, 0u);
    EXPECT_NEAR(double(realAt), 30.0, 1.0);
    Time::setTimeScale(1);
    // No game time passed before or during the pause, so the whole 0.5 s, 30 frames, is still to
    // come and the wait ends near frame 330.
    frames(40);
    EXPECT_NEAR(double(scaledAt), 300.0 + 30.0, 1.0);
}

// A long hitch runs a few physics ticks, not all it would owe, and the rest is not
// carried into the frames after it.
TEST_F(TimeTest, AHitchRunsAtMostTheCappedStepsAndDropsTheRest) {
    Registry::get().add<ClockProbe>("ClockProbe");
    auto* probe = world.createObject("Probe").addComponent<ClockProbe>();
    // At 0.02 s a tick, this one second would owe 50 ticks.
    world.frame(1.0f);
    EXPECT_EQ(probe->fixedTicks, Clock::kMaxStepsPerFrame);
    // 1/60 s is shorter than a step, so a new tick here could only come from time kept over from
    // the hitch.
    world.frame(kFrame);
    EXPECT_EQ(probe->fixedTicks, Clock::kMaxStepsPerFrame) << "the dropped time is not owed later";
    // With the frame before, 61 frames make 1.0167 s, or 50.8 steps: 50 whole ticks.
    frames(60);
    EXPECT_EQ(probe->fixedTicks, Clock::kMaxStepsPerFrame + 50);
}

TEST_F(TimeTest, BadFrameDeltasAndTimeScalesAreTreatedAsZero) {
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        Clock c;
        EXPECT_EQ(c.beginFrame(bad), 0) << bad;
        EXPECT_EQ(c.unscaledTime, 0.0) << bad;
        EXPECT_EQ(c.time, 0.0) << bad;
        // A bad delta adds no time, but the frame is still counted.
        EXPECT_EQ(c.frameCount, 1u);
    }
    for (float bad : {-0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // Put back to 1 first: a setter that merely ignored the bad value would leave 1 and fail
        // the check.
        Time::setTimeScale(1);
        Time::setTimeScale(bad);
        EXPECT_EQ(Time::timeScale(), 0.0f) << bad;
    }
}

} // namespace
} // namespace bl::testing
