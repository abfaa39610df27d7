// A player without the autopilot: the real binary driven by a QA script the way a
// person would play, once with the mouse on the on-screen controls (from the
// garage through the level to the results and home again) and once with the
// keyboard. The bus reports where it is along the way.
#include <gtest/gtest.h>

#include <algorithm>

#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/Process.h"

namespace bl::test {
namespace {

using nlohmann::json;

struct Pose {
    double x = 0, z = 0, yaw = 0; // metres; degrees, clockwise from above
};

// The bus reports (dump-tagged Player lines) and the prefs dump, from stdout.
struct Trip {
    std::vector<Pose> poses;
    json prefs;
};

Trip readRun(const std::string& out) {
    Trip r;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        json j = json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        if (j.value("tag", "") == "Player" && j.contains("position")) {
            r.poses.push_back({j["position"][0].get<double>(), j["position"][2].get<double>(),
                               j["euler"][1].get<double>()});
        } else if (j.contains("GameOver")) {
            r.prefs = j;
        }
    }
    return r;
}

// Metres moved along the heading the bus had at `a`.
double forwardFrom(const Pose& a, const Pose& b) {
    double h = a.yaw * 3.14159265358979 / 180;
    return (b.x - a.x) * std::sin(h) + (b.z - a.z) * std::cos(h);
}
// Degrees turned right, the short way round.
double turnedRight(const Pose& a, const Pose& b) {
    double d = std::fmod(b.yaw - a.yaw + 540.0, 360.0) - 180.0;
    return d;
}

// The HUD's controls at 1280 x 720, in window pixels from the top-left.
constexpr const char* kGas = "1170 380";
constexpr const char* kRight = "270 340";
constexpr const char* kLeft = "110 340";

TEST(ManualPlay, MouseOnTheOnScreenControlsPlaysFromTheGarageToTheResults) {
    std::string dir = makeTempDir("mouseplay");
    std::string s = "until-scene Vehicle Selection 30\n"
                    "wait 0.5\npointer down 1218 62\npointer up 1218 62\n" // close the prize calendar
                    "pointer move 1138 666\npointer down 1138 666\npointer up 1138 666\n" // Continue
                    "until-scene Level Selection 20\n"
                    "wheel -3\nwait 0.2\nwheel 3\nwait 0.2\n"    // look along the row and back
                    "pointer down 140 340\npointer up 140 340\n" // level 1
                    "until-scene Game Play 30\n"
                    "wait 1\npointer down 1190 120\npointer up 1190 120\n" // skip the tutorial
                    "wait 1\ndump-tagged Player\n";
    s += std::string("pointer down ") + kGas + "\nwait 4\npointer up " + kGas + "\ndump-tagged Player\n";
    s += std::string("pointer down ") + kRight + "\nwait 2\npointer up " + kRight + "\ndump-tagged Player\n";
    s += std::string("pointer down ") + kLeft + "\nwait 2\npointer up " + kLeft + "\ndump-tagged Player\n";
    s += "until-scene Game Over 400\ndump-prefs\nwait 3\n"
         "pointer down 753 656\npointer up 753 656\n" // Home, beside Restart
         "until-scene Vehicle Selection 30\nquit\n";
    writeFile(dir + "/mouse.script", s);
    auto r = runGame({"--headless", "--data-dir", dir, "--script", dir + "/mouse.script"});
    ASSERT_EQ(r.status, 0) << r.err;
    Trip run = readRun(r.out);
    ASSERT_EQ(run.poses.size(), 4u) << r.out;
    EXPECT_GT(forwardFrom(run.poses[0], run.poses[1]), 5.0) << "the gas pedal, held, drove the bus forward";
    EXPECT_NEAR(turnedRight(run.poses[0], run.poses[1]), 0.0, 2.0) << "straight on with no steering";
    EXPECT_GT(turnedRight(run.poses[1], run.poses[2]), 8.0) << "the right arrow, held, turned it right";
    EXPECT_LT(turnedRight(run.poses[2], run.poses[3]), -8.0) << "the left arrow turned it back left";
    ASSERT_TRUE(run.prefs.is_object()) << r.out;
    EXPECT_EQ(run.prefs["GameOver"], "TimeUp") << "the clock ran out before the bays were made";
    EXPECT_EQ(run.prefs["Level"], 1);
}

TEST(ManualPlay, KeyboardDrivesAndSteersTheBusInTheLevel) {
    std::string dir = makeTempDir("keyplay");
    writeFile(dir + "/keys.script",
              "set-int On 1\n" // the tutorial has been seen
              "until-scene Vehicle Selection 30\ncall CarChange.NextBtnFun\n"
              "until-scene Level Selection 20\ncall LevelSelection.LoadLevel 1\n"
              "until-scene Game Play 30\nwait 1\ndump-tagged Player\n"
              "key down up\nwait 4\ndump-tagged Player\n"
              "key down d\nwait 1.5\nkey up d\ndump-tagged Player\n"
              "key up up\nkey down space\nwait 4\ndump-tagged Player\nwait 1\ndump-tagged Player\n"
              "key up space\nkey down down\nwait 3\nkey up down\ndump-tagged Player\nquit\n");
    auto r = runGame({"--headless", "--data-dir", dir, "--script", dir + "/keys.script"});
    ASSERT_EQ(r.status, 0) << r.err;
    Trip run = readRun(r.out);
    ASSERT_EQ(run.poses.size(), 6u) << r.out;
    EXPECT_GT(forwardFrom(run.poses[0], run.poses[1]), 5.0) << "up drove forward";
    EXPECT_GT(turnedRight(run.poses[1], run.poses[2]), 8.0) << "d steered right";
    double still = std::hypot(run.poses[4].x - run.poses[3].x, run.poses[4].z - run.poses[3].z);
    EXPECT_LT(still, 0.3) << "space brought the bus to a stop";
    EXPECT_LT(forwardFrom(run.poses[4], run.poses[5]), -1.0) << "down from a standstill reverses";
}


// The recorded drives (tools/key_route.py writes them) make both bays, one with
// the keyboard alone and two with the mouse alone on the on-screen controls (the
// menus too), on a 1280 x 720 screen and on a phone held upright, and the results
// count a completed level.
class RecordedDrive : public ::testing::TestWithParam<const char*> {};

TEST_P(RecordedDrive, CompletesLevelOne) {
    std::string dir = makeTempDir("recorded");
    std::string script = GetParam();
    std::vector<std::string> args = {"--headless", "--data-dir", dir, "--script",
                                     std::string(BAYLINE_SOURCE_DIR) + "/tests/e2e/scripts/" + script};
    // "level1-mouse-720x1280.script" is played on a screen of that size.
    if (size_t dash = script.rfind('-'), x = script.find('x', dash); dash != std::string::npos && x != std::string::npos &&
                                                                     std::isdigit((unsigned char)script[dash + 1]))
        args.insert(args.end(), {"--window", script.substr(dash + 1, script.rfind('.') - dash - 1)});
    auto r = runGame(args);
    ASSERT_EQ(r.status, 0) << r.err;
    Trip run = readRun(r.out);
    ASSERT_TRUE(run.prefs.is_object()) << r.out;
    EXPECT_EQ(run.prefs["GameOver"], "LevelComplete")
        << "if level 1, the buses, the HUD's controls or the physics changed, run tools/key_route.py again";
    // Level 2 opens with the credit of the results, or is owed with it while they count.
    EXPECT_EQ(std::max(run.prefs.value("UnlockedLevel", 0), run.prefs.value("OwedUnlock", 0)), 2);
    EXPECT_GT(run.prefs["Earning"].get<int>(), 0);
}

INSTANTIATE_TEST_SUITE_P(ManualPlay, RecordedDrive,
                         ::testing::Values("level1-keyboard.script", "level1-mouse.script",
                                           "level1-mouse-720x1280.script"),
                         [](const auto& info) {
                             std::string n = info.param;
                             if (n[7] == 'k') return std::string("Keyboard");
                             return std::string(n.find("720x1280") != std::string::npos ? "MouseOnAPhoneUpright" : "Mouse");
                         });

} // namespace
} // namespace bl::test
