// The road of play around the level: every screen transition with its load kind
// and time scale, in process on the real scenes, and whole runs of the real binary
// from a fresh install through the garage, level selection, a level the autopilot
// drives, the results and on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/reflect/Registry.h"
#include "results/GameOver.h"
#include "results/MenuSceneFixture.h"
#include "support/Process.h"

namespace bl::test {
namespace {

// ------------------------------------------------------------------ in process

struct Transition {
    const char* from;
    const char* type;
    const char* method;
    const char* arg;
    const char* to;
};

class SceneFlowTransitions : public MenuSceneFixture, public ::testing::WithParamInterface<Transition> {};

// Each button leaves with the time scale back at 1, and the load is synchronous:
// the next scene has replaced this one when the next frame ends. A menu screen
// that opens starts at time scale 1 with the screen kept awake.
TEST_P(SceneFlowTransitions, ButtonLoadsTheNextSceneSynchronously) {
    const Transition t = GetParam();
    prefs::setInt(keys::UnlockedLevel, 3);
    prefs::setInt(keys::Level, 2);
    prefs::setInt(keys::Time, 300);
    prefs::setInt(keys::Earning, 550);
    prefs::setString(keys::GameOver, keys::OutcomeLevelComplete);
    open(t.from);
    frame();
    if (std::string(t.method) == "NextButton") // shown once the figures have counted
        framesUntil([] { return GameOver::instance && !GameOver::instance->counting(); });

    Component* screen = world->findComponentByTypeName(t.type);
    ASSERT_NE(screen, nullptr);
    const MethodInfo* m = Registry::get().find(t.type)->findMethod(t.method);
    ASSERT_NE(m, nullptr);
    Time::setTimeScale(0.2f);
    ASSERT_TRUE(m->call(*screen, t.arg));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(scene(), t.from) << "nothing changes before the frame ends";
    Application::setSleepTimeout(Application::SleepTimeout::SystemSetting);
    frame();
    EXPECT_EQ(scene(), t.to);

    if (std::string(t.to) == scenes::GamePlay) return; // the level's own entry is the level's business
    Time::setTimeScale(0.2f);
    frame(); // first-frame steps of the new scene
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Application::sleepTimeout(), Application::SleepTimeout::NeverSleep);
}

INSTANTIATE_TEST_SUITE_P(
    SceneFlow, SceneFlowTransitions,
    ::testing::Values(Transition{scenes::VehicleSelection, "CarChange", "NextBtnFun", "", scenes::LevelSelection},
                      Transition{scenes::LevelSelection, "LevelSelection", "LoadLevel", "3", scenes::GamePlay},
                      Transition{scenes::LevelSelection, "LevelSelection", "BackButton", "", scenes::VehicleSelection},
                      Transition{scenes::GameOver, "GameOver", "Restart", "", scenes::GamePlay},
                      Transition{scenes::GameOver, "GameOver", "MainMenu", "", scenes::VehicleSelection},
                      Transition{scenes::GameOver, "GameOver", "NextButton", "", scenes::GamePlay}),
    [](const ::testing::TestParamInfo<Transition>& info) {
        return std::string(info.param.type) + "_" + info.param.method;
    });

// ------------------------------------------------------------------ the binary

nlohmann::json prefsDump(const std::string& line) { return nlohmann::json::parse(line, nullptr, false); }

// The JSON objects the run printed (one per dump-prefs), in order.
std::vector<nlohmann::json> dumps(const std::string& out) {
    std::vector<nlohmann::json> all;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '{') all.push_back(prefsDump(line));
    return all;
}

// Event names in the analytics outbox of a data directory, in order.
std::vector<std::string> outboxEvents(const std::string& dir) {
    std::vector<std::string> names;
    std::istringstream in(readFile(dir + "/analytics.jsonl"));
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_object()) continue;
        if (e.contains("event")) names.push_back(e["event"]);
        else if (e.contains("progression")) names.push_back(e["progression"][0]);
    }
    return names;
}

bool inOrder(const std::vector<std::string>& seen, const std::vector<std::string>& wanted) {
    size_t at = 0;
    for (const auto& s : seen)
        if (at < wanted.size() && s == wanted[at]) ++at;
    return at == wanted.size();
}

TEST(SceneFlow, FreshInstallPlaysFromTheSplashToTheNextLevel) {
    std::string dir = makeTempDir("flow");
    writeFile(dir + "/play.script", R"(until-scene Vehicle Selection
dump-prefs
call CarChange.NextBtnFun
until-scene Level Selection
call LevelSelection.LoadLevel 1
until-scene Game Play
until-scene Game Over 600
dump-prefs
wait 8
dump-prefs
call GameOver.NextButton
until-scene Game Play
dump-prefs
wait 2
dump-prefs
quit
)");
    auto r = runGame({"--headless", "--data-dir", dir, "--autopilot", "--seed", "3", "--script", dir + "/play.script"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto d = dumps(r.out);
    ASSERT_EQ(d.size(), 5u) << r.out;
    const auto &garage = d[0], &results = d[1], &counted = d[2], &next = d[3], &later = d[4];

    EXPECT_EQ(garage.value("Vehicle1", 0), 1) << "the first bus is owned from the start";
    EXPECT_FALSE(garage.contains("TotalEarning"));

    // The level ended completed and the results opened: the pay and the unlock of level
    // 2 owed, the wallet not yet credited while the figures count.
    ASSERT_EQ(results.value("GameOver", ""), "LevelComplete");
    EXPECT_EQ(results.value("Vehicle", 0), 1);
    EXPECT_EQ(results.value("Level", 0), 1);
    EXPECT_EQ(results.value("UnlockedLevel", 0), 1);
    EXPECT_EQ(results.value("OwedUnlock", 0), 2);
    const int time = results.value("Time", 0), earning = results.value("Earning", 0);
    EXPECT_GE(time, 250);
    EXPECT_LT(time, 500);
    const int total = 2 * time + 450 + earning;
    EXPECT_EQ(results.value("LastStoredEar", -1), 0);
    EXPECT_EQ(results.value("TempTotalEarning", 0), total);
    EXPECT_EQ(results.value("TotalEarning", 0), 0);
    EXPECT_EQ(results.value("OwedPay", 0), total);

    // Once the counts end the wallet holds the level total, once.
    EXPECT_EQ(counted.value("TotalEarning", 0), total);
    EXPECT_EQ(counted.value("OwedPay", -1), 0);
    EXPECT_EQ(counted.value("UnlockedLevel", 0), 2);
    EXPECT_EQ(next.value("TotalEarning", 0), total);
    EXPECT_EQ(later.value("TotalEarning", 0), total);
    EXPECT_EQ(next.value("Level", 0), 2);
    EXPECT_EQ(next.value("UnlockedLevel", 0), 2);
    EXPECT_EQ(later.value("Earning", -1), 0) << "the next level starts from nothing";

    EXPECT_TRUE(inOrder(outboxEvents(dir), {"Game_Start", "Play_Button", "Selected_Mission1", "Mission_Complete1",
                                            "Game_Complete_Next"}));
}

TEST(SceneFlow, OwnedBusesSurviveARestartOfTheGame) {
    std::string dir = makeTempDir("owned");
    writeFile(dir + "/buy.script", R"(until-scene Vehicle Selection
set-int TotalEarning 10000
call CarChange.RightFun
call CarChange.UnlockBus
quit
)");
    auto first = runGame({"--headless", "--data-dir", dir, "--script", dir + "/buy.script", "--dump-prefs"});
    ASSERT_EQ(first.status, 0) << first.err;
    auto bought = dumps(first.out);
    ASSERT_EQ(bought.size(), 1u);
    ASSERT_EQ(bought[0].value("Vehicle2", 0), 1);
    const int wallet = bought[0].value("TotalEarning", 0);
    EXPECT_LT(wallet, 10000);

    writeFile(dir + "/drive.script", R"(until-scene Vehicle Selection
call CarChange.RightFun
call CarChange.NextBtnFun
until-scene Level Selection 5
dump-prefs
quit
)");
    auto second = runGame({"--headless", "--data-dir", dir, "--start-scene", "Vehicle Selection", "--script",
                           dir + "/drive.script"});
    ASSERT_EQ(second.status, 0) << second.err;
    auto after = dumps(second.out);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].value("Vehicle", 0), 2) << "continued with the bus bought in the earlier run";
    EXPECT_EQ(after[0].value("TotalEarning", 0), wallet);
}

// Completing level 15 leaves "UnlockedLevel" at 16; the row then shows everything
// finished and any level can still be played.
TEST(SceneFlow, AfterTheLastLevelEveryLevelStaysPlayable) {
    std::string dir = makeTempDir("last");
    writeFile(dir + "/prep.script", "set-int UnlockedLevel 15\nset-int Vehicle 1\nset-int On 1\nquit\n");
    ASSERT_EQ(runGame({"--headless", "--data-dir", dir, "--script", dir + "/prep.script"}).status, 0);
    writeFile(dir + "/last.script", R"(until-scene Level Selection
call LevelSelection.LoadLevel 15
until-scene Game Over 900
wait 8
call GameOver.NextButton
wait 1
dump-prefs
call GameOver.MainMenu
until-scene Vehicle Selection
call CarChange.NextBtnFun
until-scene Level Selection
call LevelSelection.LoadLevel 15
until-scene Game Play
dump-prefs
quit
)");
    auto r = runGame({"--headless", "--data-dir", dir, "--start-scene", "Level Selection", "--autopilot", "--seed", "5",
                      "--script", dir + "/last.script"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto d = dumps(r.out);
    ASSERT_EQ(d.size(), 2u) << r.out;
    EXPECT_EQ(d[0].value("GameOver", ""), "LevelComplete");
    EXPECT_EQ(d[0].value("UnlockedLevel", 0), 16);
    EXPECT_EQ(d[0].value("Level", 0), 15) << "no next level after the last";
    EXPECT_EQ(d[0].value("TotalEarning", 0), d[0].value("TempTotalEarning", -1));
    EXPECT_EQ(d[1].value("Level", 0), 15);
    EXPECT_EQ(d[1].value("UnlockedLevel", 0), 16);
}

} // namespace
} // namespace bl::test
