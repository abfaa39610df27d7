// Buttons that offer a rewarded video show only where a video can come: on a phone
// with its ad networks, never on the desktop, and a press there leaves no reward
// flag behind.
#include <gtest/gtest.h>

#include <string>

#include "support/Process.h"

using bl::test::makeTempDir;
using bl::test::runGame;
using bl::test::writeFile;

namespace {

struct Case {
    const char* platform;
    bool offered;
};

class VideoOffers : public ::testing::TestWithParam<Case> {};

TEST_P(VideoOffers, ShowOnlyWhereAdNetworksExist) {
    const Case c = GetParam();
    std::string dir = makeTempDir("videooffer");
    // The daily double's place on the hub, pressed as a player would.
    writeFile(dir + "/s.script",
              "until-scene Vehicle Selection 10\nwait 0.5\ncall DailyRewardsInterface.OnClosePanel\n"
              "wait 1\nbuttons\nrect Main Menu/Bottom Left/Daily Double\nquit\n");
    auto r =
        runGame({"--headless", "--data-dir", dir, "--platform", c.platform, "--script", dir + "/s.script"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("\"button\":\"Main Menu/Bottom Left/Daily Double\"") != std::string::npos, c.offered)
        << r.out;
    EXPECT_NE(r.out.find("\"button\":\"Main Menu/Top Right/Shop\""), std::string::npos) << r.out;
    if (c.offered) return;
    // Where it would be, a press reaches nothing and stores nothing.
    size_t at = r.out.find("rect Main Menu/Bottom Left/Daily Double ");
    ASSERT_NE(at, std::string::npos) << r.out;
    double l, t, rr, b;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at + 41, "%lf %lf %lf %lf", &l, &t, &rr, &b), 4)
        << r.out.substr(at, 80);
    int x = int((l + rr) / 2), y = int((t + b) / 2);
    writeFile(dir + "/press.script", "until-scene Vehicle Selection 10\nwait 0.5\n"
                                     "call DailyRewardsInterface.OnClosePanel\nwait 1\npointer down " +
                                         std::to_string(x) + " " + std::to_string(y) +
                                         "\nwait 0.1\npointer up " + std::to_string(x) + " " +
                                         std::to_string(y) + "\nwait 0.5\ndump-prefs\nquit\n");
    auto p = runGame(
        {"--headless", "--data-dir", dir, "--platform", c.platform, "--script", dir + "/press.script"});
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.out.find("\"DoubleDailyReward\":1"), std::string::npos) << p.out;
    EXPECT_EQ(p.out.find("\"FreeCash\":1"), std::string::npos) << p.out;
}

INSTANTIATE_TEST_SUITE_P(Platforms, VideoOffers,
                         ::testing::Values(Case{"desktop", false}, Case{"android", true}),
                         [](const auto& info) { return std::string(info.param.platform); });

} // namespace
