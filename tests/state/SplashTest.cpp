/*
 * Runs a splash scene with one Splash object against an empty next scene, counting frames until
 * the active scene changes. The fixture registers the type and installs the event recorder before
 * loading, so whatever the splash reports is captured. One test repeats per time scale; the other
 * checks the start event.
 */
#include <gtest/gtest.h>

#include "platform/reflect/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/services/Analytics.h"
#include "state/Scenes.h"
#include "state/Splash.h"

namespace bl {
namespace {

class SplashTest : public ::testing::TestWithParam<float> {
protected:
    void SetUp() override {
        Registry::get().add<Splash>("Splash");
        analytics::install(&events);
        auto& s = world.scenes();
        s.setBuildOrder({scenes::Splash, scenes::VehicleSelection});
        s.addSceneSource(scenes::Splash, {{"objects", {{{"name", "Splash"}, {"components", {{{"type", "Splash"}}}}}}}});
        s.addSceneSource(scenes::VehicleSelection, {{"objects", nlohmann::json::array()}});
        ASSERT_TRUE(s.loadNow(scenes::Splash));
    }
    void TearDown() override { analytics::install(nullptr); }

    RecordingAnalytics events;
    World world;
};

// The wait is real time: a game paused or slowed at the platform level still
// leaves the splash after three seconds of frames.
TEST_P(SplashTest, LeavesAfterThreeRealSecondsWhateverTheTimeScale) {
    // At scale 0 a wait on scaled time would never end; the 1000-frame cap then stops the loop and
    // the scene check fails.
    world.clock().timeScale = GetParam();
    int frames = 0;
    while (world.scenes().activeSceneName() == scenes::Splash && frames < 1000) {
        world.frame(1.0f / 60);
        ++frames;
    }
    EXPECT_EQ(world.scenes().activeSceneName(), scenes::VehicleSelection);
    // Three seconds at 60 frames a second is 180 frames; two more allow for rounding and the scene
    // change.
    EXPECT_GE(frames, 180);
    EXPECT_LE(frames, 182);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, SplashTest, ::testing::Values(1.0f, 0.15f, 0.001f, 0.0f));

// Runs once, outside the time scales, so GetParam() must not be called here.
TEST_F(SplashTest, ReportsGameStartOnceBeforeTheFirstFrame) {
    EXPECT_TRUE(events.events().empty()); // nothing before the first-frame step
    world.frame(1.0f / 60);
    // Eleven frames in all, well short of the 180 that leave the splash.
    for (int i = 0; i < 10; ++i) world.frame(1.0f / 60);
    auto ev = events.events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].type, AnalyticsEvent::Type::Progression);
    EXPECT_EQ(ev[0].status, ProgressionStatus::Start);
    EXPECT_EQ(ev[0].progression01, "Game_Start");
}

} // namespace
} // namespace bl
