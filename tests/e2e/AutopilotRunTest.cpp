// The game binary plays levels by itself: what a tester runs from the shell.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/Process.h"

using bl::test::makeTempDir;
using bl::test::runGame;
using bl::test::writeFile;

// Each case makes two runs over one fresh data directory: a scripted run stores the level and
// vehicle and quits, then a second run starts straight in Game Play and drives until Game Over,
// printing the stored prefs as JSON. The second test does that pair twice in separate directories
// and compares the printed text.
TEST(AutopilotRun, HeadlessLevelsEndCompleted) {
    struct Case {
        int level, vehicle, seed;
    };
    for (Case c : {Case{1, 1, 3}, Case{13, 10, 11}}) {
        SCOPED_TRACE(c.level);
        std::string dir = makeTempDir("autopilot");
        writeFile(dir + "/choose.script", "set-int Level " + std::to_string(c.level) + "\nset-int Vehicle " +
                                              std::to_string(c.vehicle) + "\nset-int On 1\nquit\n");
        ASSERT_EQ(runGame({"--headless", "--data-dir", dir, "--script", dir + "/choose.script"}).status, 0);
        auto r = runGame({"--headless", "--data-dir", dir, "--start-scene", "Game Play", "--autopilot", "--seed",
                          std::to_string(c.seed), "--until-scene", "Game Over", "--dump-prefs"});
        ASSERT_EQ(r.status, 0) << r.err;
        // Parsing without exceptions gives a discarded value on bad text, so the next line can
        // fail with the raw output. The whole of stdout must be one JSON object.
        auto prefs = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_TRUE(prefs.is_object()) << r.out;
        EXPECT_EQ(prefs["GameOver"], "LevelComplete");
        EXPECT_GE(prefs["Time"].get<int>(), 250);
        EXPECT_LT(prefs["Time"].get<int>(), 500);
        EXPECT_GT(prefs["TimeForStar"].get<int>(), 0);
        EXPECT_GT(prefs["Earning"].get<int>(), 0);
    }
}

// Same seed, same run: two processes driving the same level end in the same
// stored outcome, to the frame (the clock left is part of it).
TEST(AutopilotRun, SameSeedSameOutcomeAcrossProcesses) {
    std::string outs[2];
    for (auto& out : outs) {
        // A new directory each time, so the second pass cannot start from what the first one
        // saved.
        std::string dir = makeTempDir("determinism");
        writeFile(dir + "/choose.script", "set-int Level 13\nset-int Vehicle 4\nset-int On 1\nquit\n");
        ASSERT_EQ(runGame({"--headless", "--data-dir", dir, "--script", dir + "/choose.script"}).status, 0);
        auto r = runGame({"--headless", "--data-dir", dir, "--start-scene", "Game Play", "--autopilot", "--seed", "21",
                          "--until-scene", "Game Over", "--dump-prefs"});
        ASSERT_EQ(r.status, 0) << r.err;
        out = r.out;
    }
    EXPECT_EQ(outs[0], outs[1]);
    // Two equally failed or empty outputs would also compare equal, so the outcome itself is
    // checked.
    EXPECT_NE(outs[0].find("LevelComplete"), std::string::npos);
}
