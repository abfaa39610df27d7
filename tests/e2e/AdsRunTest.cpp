// The ad set-up in the real game binary, run headless the way QA runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "monetization/AskLog.h"
#include "monetization/LocalCollector.h"
#include "support/Process.h"

namespace fs = std::filesystem;
using bl::test::makeTempDir;
using bl::test::readFile;
using bl::test::runGame;
using bl::test::writeFile;
using ::testing::ElementsAre;

namespace {

using Asks = std::vector<std::string>;

// A copy of the game's data whose networks fill at once and play half-second ads,
// with an empty scene "Blank" to run scripts in, away from the game's own screens.
std::string instantAssets() {
    std::string assets = makeTempDir("ads-assets");
    // The changes below go into this copy, so the game's own data stays as it is for other tests.
    fs::copy(BAYLINE_SOURCE_DATA_DIR, assets, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto cfg = nlohmann::json::parse(readFile(assets + "/config/ads.json"));
    // With no load delay and a fill rate of 1, the outcome depends on the order of asking, not on
    // chance. Half a second is shorter than the one-second waits in the scripts, so an ad can end
    // before the next call.
    for (auto& n : cfg["networks"]) {
        n["loadDelaySeconds"] = 0;
        n["fillRate"] = 1;
        n["interstitialSeconds"] = 0.5;
        n["rewardedSeconds"] = 0.5;
    }
    writeFile(assets + "/config/ads.json", cfg.dump(2));
    auto scenes = nlohmann::json::parse(readFile(assets + "/scenes/scenes.json"));
    // A scene needs both its name in this list and a file of its own. Adding the name at the end
    // leaves the existing order, and so the first scene, unchanged.
    scenes["scenes"].push_back("Blank");
    writeFile(assets + "/scenes/scenes.json", scenes.dump(2));
    writeFile(assets + "/scenes/Blank.json", R"({"objects": [{"name": "Root"}]})");
    return assets;
}

// Writes a remote settings file with the three network switches on and returns its path for
// --remote-settings.
std::string allNetworksOn(const std::string& dir) {
    std::string p = dir + "/on.json";
    writeFile(p, R"({"admobStatus": true, "applovinStatus": true, "unityStatus": true})");
    return p;
}

// The networks each request of the sequencer asked, from the developer log.
std::vector<Asks> asksPerRequest(const std::string& log) {
    // A "request" token opens a new list and the tokens after it go into that list: request, e3,
    // n0:shown gives one entry with two items. Tokens before the first request are dropped, and a
    // request that asked nobody stays as an empty list.
    std::vector<Asks> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        auto t = bl::test::askToken(line);
        if (!t) continue;
        if (*t == "request") out.emplace_back();
        else if (!out.empty()) out.back().push_back(*t);
    }
    return out;
}

// Writes a script that calls the main menu placement five times with a second between calls, then
// quits, and returns its path. Without the quit line the script would not end the run itself.
std::string fiveGarageContinues(const std::string& dir) {
    std::string p = dir + "/garage.script";
    std::string s = "wait 1\n";
    for (int i = 0; i < 5; ++i) s += "call RemoteValues.mainMenuAds\nwait 1\n";
    writeFile(p, s + "quit\n");
    return p;
}

} // namespace

TEST(AdsRun, FiveGarageContinuesOnAPhoneFollowTheSequence) {
    std::string dir = makeTempDir("ads-garage");
    auto r = runGame({"--headless", "--data-dir", dir, "--assets", instantAssets(), "--platform", "android",
                      "--remote-settings", allNetworksOn(dir), "--start-scene", "Blank", "--script",
                      fiveGarageContinues(dir)});
    ASSERT_EQ(r.status, 0) << r.err;
    // The first three requests move on by one network each. The fourth logs e3, which shows
    // nothing, and goes on to n0 within the same request; the fifth gets n0 at once.
    EXPECT_THAT(asksPerRequest(r.err), ElementsAre(Asks{"n0:shown"}, Asks{"n1:shown"}, Asks{"n2:shown"},
                                                   Asks{"e3", "n0:shown"}, Asks{"n0:shown"}));
    // The log file in the data folder must hold the same five requests as the error stream.
    EXPECT_EQ(asksPerRequest(readFile(dir + "/log.txt")).size(), 5u);
}

TEST(AdsRun, OnDesktopThePlacementsDoNothing) {
    std::string dir = makeTempDir("ads-desktop");
    // Same assets, switches and script as the phone run above; only --platform is left out, so the
    // difference in behaviour comes from the platform.
    auto r = runGame({"--headless", "--data-dir", dir, "--assets", instantAssets(), "--remote-settings",
                      allNetworksOn(dir), "--start-scene", "Blank", "--script", fiveGarageContinues(dir)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(asksPerRequest(r.err).empty());
    EXPECT_EQ(r.err.find("ads: network"), std::string::npos) << "no ad was shown";
    // Without this check the two above would also pass if the settings file had not been read at
    // all.
    EXPECT_NE(r.err.find("admobStatus: true"), std::string::npos) << "the switches were read all the same";
}

// A doubling asked for and skipped stays pending; a restart video watched to the end
// later, with no results screen live, consumes it: nothing paid, flags cleared. The
// script does what the results screen's double button does (flag, then FreeCash).
TEST(AdsRun, SkippedDoublingIsClearedWhenTheVideoClosesAndPaysNothingLater) {
    std::string dir = makeTempDir("ads-double");
    // The script marks the next ad as skipped, starts the reward video, dumps the prefs after a
    // second, then lets a second video play to its end. The wallet starts at 500, so a wrongly
    // paid reward would show as another figure.
    writeFile(dir + "/double.script",
              "wait 1\n"
              "set-int TotalEarning 500\n"
              "set-int MissionCompletDouble 1\n"
              "call AdsLoader.NextAdSkipped\n"
              "call RemoteValues.FreeCash\n"
              "wait 1\n"
              "dump-prefs\n"
              "call RemoteValues.gameOverRestartAds\n"
              "wait 1\n"
              "quit\n");
    auto r = runGame({"--headless", "--data-dir", dir, "--assets", instantAssets(), "--platform", "android",
                      "--remote-settings", allNetworksOn(dir), "--start-scene", "Blank", "--script",
                      dir + "/double.script", "--dump-prefs"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream out(r.out);
    // Two dumps are expected on standard output, one per line: first the script's dump-prefs, then
    // the one --dump-prefs makes at the end of the run.
    std::string afterSkip, atEnd;
    std::getline(out, afterSkip);
    std::getline(out, atEnd);
    // With exceptions turned off, bad JSON gives a value that is not an object, so the checks
    // below fail and print the output instead of throwing.
    auto skipped = nlohmann::json::parse(afterSkip, nullptr, false);
    auto end = nlohmann::json::parse(atEnd, nullptr, false);
    ASSERT_TRUE(skipped.is_object()) << r.out;
    ASSERT_TRUE(end.is_object()) << r.out;
    // Closed before its end: the reward is not coming, so nothing stays pending for another video.
    EXPECT_EQ(skipped["FreeCash"], 0);
    // Both flags are already 0 after the skipped video, before the second one starts. A key absent
    // from the dump would read as null, which is not equal to 0, so it would fail as well.
    EXPECT_EQ(skipped["MissionCompletDouble"], 0);
    EXPECT_EQ(end["FreeCash"], 0);
    EXPECT_EQ(end["MissionCompletDouble"], 0);
    EXPECT_EQ(end["TotalEarning"], 500);
    // The log lines prove that a video really was shown and cut short; flags at 0 alone would not
    // tell that from a video that was not shown.
    EXPECT_NE(r.err.find("closed, skipped"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("reward: the video ended before its end; nothing is paid"), std::string::npos)
        << r.err;
}

TEST(AdsRun, TestPanelIsReachableAndCallsTheSequencer) {
    std::string dir = makeTempDir("ads-panel");
    writeFile(dir + "/panel.script",
              "wait 1\ncall TestCalling.AdManagerCall MainMenu_Ads\ncall TestCalling.ClearLog\nwait 1\nquit\n");
    // Starts in the scene "Test" instead of "Blank", because the script calls methods of
    // TestCalling.
    auto r = runGame({"--headless", "--data-dir", dir, "--assets", instantAssets(), "--platform", "android",
                      "--remote-settings", allNetworksOn(dir), "--start-scene", "Test", "--script",
                      dir + "/panel.script"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("scene 'Test' loaded"), std::string::npos);
    // The ask is still found after ClearLog has run, so that call does not touch the log on the
    // error stream.
    EXPECT_THAT(asksPerRequest(r.err), ElementsAre(Asks{"n0:shown"}));
}

// The normal road: the splash creates the ad manager, which outlives the splash.
TEST(AdsRun, SplashCreatesTheAdManagerThatSurvivesIntoTheMenu) {
    std::string dir = makeTempDir("ads-splash");
    // The unquoted scene name may contain a space, and the 10 is its timeout, well over the
    // splash's three seconds.
    writeFile(dir + "/menu.script", "until-scene Vehicle Selection 10\nwait 1\ncall RemoteValues.mainMenuAds\nquit\n");
    // No --start-scene here: the run has to begin at the splash, since the test is about what the
    // splash leaves behind.
    auto r = runGame({"--headless", "--data-dir", dir, "--assets", instantAssets(), "--platform", "android",
                      "--remote-settings", allNetworksOn(dir), "--script", dir + "/menu.script"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(asksPerRequest(r.err), ElementsAre(Asks{"n0:shown"}));
    for (const char* secret : {"test-network0", "TEST-local-network-1-sdk-key"})
        EXPECT_EQ(r.err.find(secret), std::string::npos) << "an id or key reached the log";
}

// With a collector named in the remote settings, the game sends its outbox there
// while it runs, and records what was sent beside the outbox.
TEST(AnalyticsRun, TheGameUploadsItsEventsToTheConfiguredCollector) {
    // The collector has to exist before the settings are written, because its port goes into the
    // upload address.
    bl::test::LocalCollector collector({});
    std::string dir = makeTempDir("upload-run");
    writeFile(dir + "/upload.json", nlohmann::json{{"analyticsUploadUrl", "http://127.0.0.1:" +
                                                                             std::to_string(collector.port()) + "/in"},
                                                   {"analyticsUploadIntervalSeconds", 0}}
                                        .dump());
    // The two waits add up to two seconds, less than the splash's three, so the script is meant to
    // quit before the menu opens and adds events of its own.
    writeFile(dir + "/s.script", "wait 1\ncall RemoteValues.LogShopOpen\nwait 1\nquit\n");
    auto r = runGame({"--headless", "--data-dir", dir, "--remote-settings", dir + "/upload.json", "--script",
                      dir + "/s.script"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> sent;
    // The events may arrive in one batch or several, so they are joined in the order received
    // before the comparison.
    for (const auto& [type, body] : collector.received()) {
        const auto batch = nlohmann::json::parse(body, nullptr, false);
        ASSERT_TRUE(batch.is_object() && batch.contains("events") && batch["events"].is_array()) << body;
        for (const auto& e : batch["events"]) {
            // A design event carries its name under "event", a progression event in the first item
            // of its "progression" array. Events of other kinds are left out of the list.
            if (e.value("type", "") == "design") sent.push_back(e.value("event", ""));
            else if (e.contains("progression") && e["progression"].is_array() && !e["progression"].empty())
                sent.push_back(e["progression"][0].get<std::string>());
        }
    }
    EXPECT_THAT(sent, ElementsAre("Game_Start", "Shop_Open"));
    auto side = nlohmann::json::parse(readFile(dir + "/analytics.jsonl.uploaded"), nullptr, false);
    ASSERT_TRUE(side.is_object());
    // The record beside the outbox has reached 2, which matches the two events received.
    EXPECT_EQ(side["seq"], 2);
}
