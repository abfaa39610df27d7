// The headless demo tools/play.sh plays on a machine without a display: a fresh
// install from the splash through the garage's prize to level 1 and its results.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "support/Process.h"

using bl::test::makeTempDir;
using bl::test::runGame;

// One run of the demo script is checked from two sides: stderr gives the order in which scenes
// loaded, and stdout gives two prefs dumps, the first after the prize is claimed and the second
// after the level's results.
TEST(DemoRun, PlaysAFreshInstallToLevelOnesResults) {
    const std::string dir = makeTempDir("demo");
    auto r = runGame({"--headless", "--data-dir", dir, "--seed", "1", "--script",
                      BAYLINE_SOURCE_DIR "/tools/demo.script"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> scenes;
    for (size_t at = r.err.find("scene '"); at != std::string::npos; at = r.err.find("scene '", at + 1)) {
        size_t end = r.err.find("' loaded", at);
        // The closing words must be on the same line as the opening ones. For "scene 'Splash'
        // loaded" the name starts 7 characters in and is 6 long.
        if (end != std::string::npos && r.err.find('\n', at) > end)
            scenes.push_back(r.err.substr(at + 7, end - at - 7));
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"Splash", "Vehicle Selection", "Level Selection", "Game Play",
                                                "Game Over"}));
    std::istringstream out(r.out);
    std::vector<nlohmann::json> dumps;
    for (std::string line; std::getline(out, line);)
        dumps.push_back(nlohmann::json::parse(line, nullptr, false));
    ASSERT_EQ(dumps.size(), 2u) << r.out;
    const int prize = dumps[0].value("TotalEarning", 0);
    EXPECT_GT(prize, 0) << "the day's prize is claimed in the garage";
    EXPECT_EQ(dumps[0].value("dailyReward", 0), prize);
    EXPECT_EQ(dumps[1].value("GameOver", ""), "LevelComplete");
    // Greater than the sum less 1 means at least the sum: with a prize of 100 and earnings of 550,
    // 650 passes and 649 fails.
    EXPECT_GT(dumps[1].value("TotalEarning", 0), prize + dumps[1].value("Earning", 0) - 1);
}
