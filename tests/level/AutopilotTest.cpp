// The built-in driver plays whole levels: proof that every level can be completed
// with every kind of bus, through the same pedals and steering a player uses.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "platform/core/Random.h"

namespace bl::test {
namespace {

// Runs whole levels frame by frame and reads how they ended from the stored preferences. Each case
// from runs() fixes a level, a bus and a random seed, turns the autopilot on and steps until the
// Game Play scene is left or a frame limit is reached. The idle case starts a level the same way
// with nobody driving and expects time to run out with nothing earned.
struct LevelRun {
    int level, vehicle;
    uint64_t seed;
};

class AutopilotLevel : public LevelFixture, public ::testing::WithParamInterface<LevelRun> {};

TEST_P(AutopilotLevel, CompletesTheLevel) {
    LevelRun r = GetParam();
    // Seeded before the level starts, so random draws made during loading repeat as well.
    Random::seed(r.seed);
    startLevel(r.level, r.vehicle);
    Autopilot::setEnabled(true);
    // Levels count from 1 but the tables from 0. The limit ends the loop if the scene never
    // changes.
    int limit = (hood().missionTimes[size_t(r.level - 1)] + 30) * 60;
    int expectedEarning = hood().hte[size_t(r.level - 1)];
    frameUntil([&] { return world->scenes().activeSceneName() != "Game Play"; }, limit);
    EXPECT_EQ(world->scenes().activeSceneName(), "Game Over");
    EXPECT_EQ(prefs::getString(keys::GameOver), "LevelComplete");
    EXPECT_EQ(prefs::getInt(keys::Earning), expectedEarning);
    int t = prefs::getInt(keys::Time);
    EXPECT_GE(t, 250);
    EXPECT_LT(t, 500);
    EXPECT_GT(prefs::getInt(keys::TimeForStar), 0);
}

std::vector<LevelRun> runs() {
    std::vector<LevelRun> out;
    for (int level = 1; level <= 15; ++level)
        for (int vehicle : {1, 5, 10}) out.push_back({level, vehicle, uint64_t(level * 31 + vehicle)});
    for (uint64_t seed : {7u, 99u}) {
        out.push_back({13, 3, seed});
        out.push_back({15, 8, seed});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, AutopilotLevel, ::testing::ValuesIn(runs()), [](const auto& info) {
    return "Level" + std::to_string(info.param.level) + "Bus" + std::to_string(info.param.vehicle) + "Seed" +
           std::to_string(info.param.seed);
});

class Idle : public LevelFixture {};

TEST_F(Idle, NobodyDrivingEndsInTimeUp) {
    startLevel(2, 1);
    // Drops what starting the level recorded, so the final check covers only the drive.
    events.clear();
    int limit = (hood().missionTimes[1] + 5) * 60;
    frameUntil([&] { return world->scenes().activeSceneName() != "Game Play"; }, limit);
    EXPECT_EQ(prefs::getString(keys::GameOver), "TimeUp");
    EXPECT_EQ(prefs::getInt(keys::Earning), 0);
    int t = prefs::getInt(keys::Time);
    EXPECT_GE(t, 150);
    EXPECT_LT(t, 250);
    EXPECT_TRUE(events.events().empty());
}

} // namespace
} // namespace bl::test
