#pragma once
// The real "Game Play" scene with its buses, headless, on an in-memory prefs store.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "level/GameManager.h"
#include "level/HoodScript.h"
#include "level/RayCastControllerScript.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/services/Analytics.h"
#include "platform/services/Autopilot.h"
#include "state/Keys.h"

namespace bl::test {

class LevelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        log::setStderr(false);
        app::registerAllTypes();
        store = PrefsStore::open(":memory:");
        prefs::install(store.get());
        analytics::install(&events);
        Autopilot::setEnabled(false);
        world = std::make_unique<World>();
        ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
    }
    void TearDown() override {
        world.reset();
        prefs::setWriteObserver(nullptr, nullptr);
        prefs::install(nullptr);
        analytics::install(nullptr);
        Autopilot::setEnabled(false);
        log::setStderr(true);
    }

    // Loads the level with the stored level and bus.
    void startLevel(int level, int vehicle) {
        prefs::setInt(keys::Level, level);
        prefs::setInt(keys::Vehicle, vehicle);
        prefs::setInt(keys::On, 1); // tutorial already seen
        ASSERT_TRUE(world->scenes().loadNow("Game Play")) << world->scenes().lastError();
        frame(); // first-frame steps
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
    }
    // Runs frames until `done` holds or `maxFrames` pass; returns the frames run.
    template <typename F> int frameUntil(F done, int maxFrames) {
        int n = 0;
        while (!done() && n < maxFrames) {
            frame();
            ++n;
        }
        return n;
    }

    HoodScript& hood() { return *HoodScript::instance; }
    GameManager& manager() { return *GameManager::instance; }

    std::unique_ptr<PrefsStore> store;
    RecordingAnalytics events;
    std::unique_ptr<World> world;
};

} // namespace bl::test
