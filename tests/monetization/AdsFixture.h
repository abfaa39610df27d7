#pragma once
// A fresh world with the real ad manager template, an in-memory prefs store,
// recorded analytics, and local ad networks whose settings each test chooses. The
// device reports itself as a phone unless a test says otherwise. The developer log
// is captured, so tests can read which network the sequencer asked.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AskLog.h"
#include "app/Runner.h"
#include "monetization/AdIds.h"
#include "monetization/AdMobAds.h"
#include "monetization/AdsLoader.h"
#include "monetization/ApplovinController.h"
#include "monetization/MonetizationTypes.h"
#include "monetization/OnRewardedComplete.h"
#include "monetization/RemoteValues.h"
#include "monetization/TestCalling.h"
#include "monetization/UnityAds.h"
#include "platform/core/Random.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/RemoteSettings.h"
#include "platform/services/ads/AdRuntime.h"
#include "platform/services/ads/AdsConfig.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "state/Keys.h"

namespace bl::test {

inline constexpr float kFrame = 1.0f / 60;

// Every network fills at once; ads run half a second.
inline ads::AdsConfig instantAds(float fill = 1.0f) {
    ads::AdsConfig c;
    for (auto& n : c.networks) {
        n.loadDelaySeconds = 0;
        n.fillRate = fill;
        n.interstitialSeconds = 0.5f;
        n.rewardedSeconds = 0.5f;
    }
    c.ids = {{"AdmobBannerId", "unit-banner"},      {"AdmobInterstitialId", "unit-interstitial"},
             {"AdmobRewardedVideoId", "unit-video"}, {"UnityAdId", "game-1"},
             {"ApplovinSdkKey", std::string(86, 'k')}};
    return c;
}

class AdsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        log::setStderr(false);
        log::setSink(&AdsFixture::sink, this);
        app::registerAllTypes();
        registerMonetizationTypes();
        store = PrefsStore::open(":memory:");
        prefs::install(store.get());
        analytics::install(&events);
        RemoteSettings::clear();
        Random::seed(1);
        ads::setConfig(instantAds());
        ads::AdRuntime::setInteractive(false);
        Application::setPlatform(Platform::Android);
        Application::setInternetReachable(true);
        OnRewardedComplete::resultsDoubling = nullptr;
        world = std::make_unique<World>();
        ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
    }

    void TearDown() override {
        world.reset();
        OnRewardedComplete::resultsDoubling = nullptr;
        RemoteSettings::clear();
        ads::resetConfig();
        ads::AdRuntime::setInteractive(false);
        Application::setPlatform(Platform::Desktop);
        Application::setInternetReachable(true);
        prefs::install(nullptr);
        analytics::install(nullptr);
        log::setSink(nullptr, nullptr);
        log::setStderr(true);
    }

    // The remote settings the game would have fetched.
    static void remote(const nlohmann::json& values) {
        RemoteSettings::clear();
        ASSERT_TRUE(RemoteSettings::mergeText(values.dump(), "test"));
    }
    static nlohmann::json allNetworksOn() {
        return {{"admobStatus", true}, {"applovinStatus", true}, {"unityStatus", true}};
    }

    // The ad manager as the splash creates it; runs its first frames.
    SceneObject& spawnAdManager() {
        SceneObject* o = world->scenes().instantiate("AdManager");
        EXPECT_NE(o, nullptr) << world->scenes().lastError();
        return *o;
    }
    // The ad manager with its switches read and every network's first ads loaded.
    AdsLoader& readyAdManager() {
        spawnAdManager();
        frames(40); // past the 0.52 s read of the switches
        return *AdsLoader::instance;
    }
    // A panel that shows the debug lines.
    TestCalling& spawnPanel() {
        SceneObject& o = world->createObject("Test Panel");
        Text* t = o.addComponent<Text>();
        TestCalling* p = o.addComponent<TestCalling>();
        p->DebugText = t;
        return *p;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(kFrame);
    }
    // Frames until `done` holds, at most `max`; returns whether it held.
    bool framesUntil(const std::function<bool()>& done, int max = 600) {
        for (int i = 0; i < max && !done(); ++i) world->frame(kFrame);
        return done();
    }
    // Lets a shown ad play out and every network load its next one.
    void settle() {
        ASSERT_TRUE(framesUntil([] { return !ads::isShowing(); }));
        frames(5);
    }

    // What the sequencer asked since the last call, in order: "n0" .. "n2" for a
    // network asked (with ":shown" when it showed an ad, ":off" when switched off),
    // "e7" for an entry naming no network, and "No Ad".
    std::vector<std::string> takeAsks() {
        std::vector<std::string> out;
        for (size_t i = askedUpTo; i < lines.size(); ++i)
            if (auto t = askToken(lines[i]); t && *t != "request") out.push_back(*t);
        askedUpTo = lines.size();
        return out;
    }
    bool logged(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    size_t countLogged(const std::string& exact) const {
        size_t n = 0;
        for (const auto& l : lines) n += l == exact;
        return n;
    }

    std::unique_ptr<PrefsStore> store;
    RecordingAnalytics events;
    std::unique_ptr<World> world;
    std::vector<std::string> lines;   // every developer-log line
    std::vector<std::string> warnings; // warnings and errors
    size_t askedUpTo = 0;

private:
    static void sink(log::Level level, std::string_view line, void* self) {
        auto* f = static_cast<AdsFixture*>(self);
        f->lines.emplace_back(line);
        if (level >= log::Level::Warn) f->warnings.emplace_back(line);
    }
};

} // namespace bl::test
