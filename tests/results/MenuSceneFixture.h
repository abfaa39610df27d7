#pragma once
// The real menu and results scenes from data/, headless, on an in-memory prefs
// store with recorded analytics. Optionally with the ad manager the splash makes,
// so the screens' ad and analytics calls go the way they go in the game.
//
// "Game Play" is an empty stand-in of the same name: these tests are about where
// the screens lead, and the level has tests (and end-to-end runs) of its own.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "monetization/OnRewardedComplete.h"
#include "monetization/RemoteValues.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRenderer.h"
#include "state/Keys.h"
#include "state/Scenes.h"

namespace bl::test {

inline constexpr float kMenuFrame = 1.0f / 60;

class MenuSceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        log::setStderr(false);
        app::registerAllTypes();
        store = PrefsStore::open(":memory:");
        prefs::install(store.get());
        analytics::install(&events);
        Application::setPlatform(Platform::Desktop);
        Application::setInternetReachable(true);
        Application::setSleepTimeout(Application::SleepTimeout::SystemSetting);
        OnRewardedComplete::resultsDoubling = nullptr;
        Input::reset();
        Toast::hide();
        world = std::make_unique<World>();
        ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
        world->scenes().addSceneSource(scenes::GamePlay, {{"objects", nlohmann::json::array()}});
    }
    void TearDown() override {
        world.reset();
        OnRewardedComplete::resultsDoubling = nullptr;
        prefs::setWriteObserver(nullptr, nullptr);
        prefs::install(nullptr);
        analytics::install(nullptr);
        Application::setInternetReachable(true);
        Input::reset();
        Toast::hide();
        log::setStderr(true);
    }

    // The ad manager as the splash leaves it: surviving scene loads.
    void withAdManager() {
        SceneObject* o = world->scenes().instantiate("AdManager");
        ASSERT_NE(o, nullptr) << world->scenes().lastError();
        world->dontDestroyOnLoad(*o);
    }

    // Loads a scene at once; its objects have run their creation steps, not yet
    // their first-frame steps.
    void open(const std::string& scene) {
        ASSERT_TRUE(world->scenes().loadNow(scene)) << world->scenes().lastError();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(kMenuFrame);
    }
    // Frames until `done` holds, at most `max`; returns the frames run.
    int framesUntil(const std::function<bool()>& done, int max = 3000) {
        int n = 0;
        while (!done() && n < max) {
            frame();
            ++n;
        }
        return n;
    }
    const std::string& scene() { return world->scenes().activeSceneName(); }

    // An object of the active scene by its path of names from a root object.
    SceneObject* at(const std::string& path) {
        size_t slash = path.find('/');
        std::string rootName = path.substr(0, slash);
        for (SceneObject* r : world->rootObjects()) {
            if (r->name != rootName) continue;
            if (slash == std::string::npos) return r;
            if (Transform* t = r->transform.find(path.substr(slash + 1))) return &t->object();
        }
        return nullptr;
    }
    bool shown(const std::string& path) {
        SceneObject* o = at(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->activeInHierarchy();
    }
    std::string textAt(const std::string& path) {
        SceneObject* o = at(path);
        Text* t = o ? o->getComponent<Text>() : nullptr;
        EXPECT_NE(t, nullptr) << path;
        return t ? t->text : std::string();
    }

    // Design and progression event names, in order.
    std::vector<std::string> eventNames() const {
        std::vector<std::string> out;
        for (auto& e : events.events())
            out.push_back(e.type == AnalyticsEvent::Type::Progression ? e.progression01 : e.eventId);
        return out;
    }

    // Counts the writes to one key from now on.
    void countWritesTo(std::string key) {
        watched_ = std::move(key);
        writes = 0;
        prefs::setWriteObserver(
            [](std::string_view k, void* self) {
                auto* f = static_cast<MenuSceneFixture*>(self);
                if (k == f->watched_) ++f->writes;
            },
            this);
    }

    std::unique_ptr<PrefsStore> store;
    RecordingAnalytics events;
    std::unique_ptr<World> world;
    int writes = 0;

private:
    std::string watched_;
};

} // namespace bl::test
