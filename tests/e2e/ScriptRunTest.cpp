// The script commands and options that look at a running game: waiting for an
// object, asking where an element was laid out, and stopping at the first frame.
#include <gtest/gtest.h>

#include "support/Process.h"
#include "support/RequireGl.h"

using bl::test::makeTempDir;
using bl::test::runGame;
using bl::test::writeFile;

namespace {
int framesRun(const std::string& log) {
    const std::string marker = "stopping after ";
    size_t at = log.rfind(marker);
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + marker.size());
}
} // namespace

TEST(ScriptRun, UntilActiveWaitsForTheObjectOrTimesOut) {
    std::string dir = makeTempDir("until-active");
    // The garage's lock panel only shows for a bus not yet owned: the first bus is owned.
    writeFile(dir + "/never.script", "until-active Garage/Lock 0.5\nquit\n");
    auto r = runGame({"--headless", "--data-dir", dir, "--start-scene", "Vehicle Selection", "--script",
                      dir + "/never.script"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("'Garage/Lock' not active within 0.5 s"), std::string::npos) << r.err;

    writeFile(dir + "/shown.script", "until-active Garage/Stats/Stat Speed 5\nquit\n");
    r = runGame({"--headless", "--data-dir", dir, "--start-scene", "Vehicle Selection", "--script",
                 dir + "/shown.script"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LT(framesRun(r.err), 10) << "an object active from the start ends the wait at once";
}

TEST(ScriptRun, RectPrintsTheLaidOutRectangleFromTheTop) {
    std::string dir = makeTempDir("rect");
    writeFile(dir + "/s.script",
              "wait 0.1\nrect Garage/Title\nrect Garage/Stats\nrect Garage/Right Column/Lock\n"
              "rect Garage/Nothing Here\nquit\n");
    auto r = runGame({"--headless", "--data-dir", dir, "--start-scene", "Vehicle Selection", "--script",
                      dir + "/s.script"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The title is 400 x 56 canvas units centred 168 below the top edge of the
    // 1280 x 720 canvas; the stats panel 400 x 330 with its bottom-left corner 12
    // in from the left edge and 186 up from the bottom.
    EXPECT_NE(r.out.find("rect Garage/Title 440 140 840 196\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("rect Garage/Stats 12 204 412 534\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("rect Garage/Right Column/Lock none\n"), std::string::npos)
        << "hidden for an owned bus";
    EXPECT_NE(r.out.find("rect Garage/Nothing Here none\n"), std::string::npos) << r.out;
}

TEST(ScriptRun, TextButtonsAndTextsTellWhatTheFrameShows) {
    std::string dir = makeTempDir("texts");
    writeFile(dir + "/s.script",
              "until-scene Vehicle Selection 10\nwait 0.5\ntext screen-calendar\nbuttons\n"
              "call DailyRewardsInterface.OnClosePanel\nwait 1\ntext screen-hub\n"
              "text Main Menu/Top Right/Shop\ntext Garage/Right Column/Lock\nbuttons\ntexts\nquit\n");
    auto r = runGame({"--headless", "--data-dir", dir, "--script", dir + "/s.script"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("text Main Menu/Top Right/Shop SHOP\n"), std::string::npos)
        << "a button's label" << r.out;
    EXPECT_NE(r.out.find("text Garage/Right Column/Lock none\n"), std::string::npos) << "hidden";
    size_t hub = r.out.find("text screen-hub none\n");
    ASSERT_NE(hub, std::string::npos) << r.out;
    std::string calendar = r.out.substr(0, hub), menu = r.out.substr(hub);
    // The open calendar covers the hub: only its own buttons take presses.
    EXPECT_NE(calendar.find("{\"button\":\"Daily Rewards/Reward Panel/Box/Close\",\"rect\":["),
              std::string::npos)
        << calendar;
    EXPECT_EQ(calendar.find("\"button\":\"Main Menu/"), std::string::npos) << calendar;
    EXPECT_NE(menu.find("\"button\":\"Main Menu/Top Right/Shop\""), std::string::npos) << menu;
    EXPECT_NE(menu.find("\"label\":\"CONTINUE\"}"), std::string::npos) << menu;
    EXPECT_NE(
        menu.find("{\"text\":\"Garage/Title\",\"rect\":[440.0,140.0,840.0,196.0],\"value\":\"GARAGE\"}"),
        std::string::npos)
        << menu;
}

TEST(ScriptRun, ShotsAndRectsShowTheFrameBeforeTheNextCommand) {
    std::string dir = makeTempDir("rect-order");
    // The rect is taken before the scene change the next line asks for.
    writeFile(dir + "/s.script", "until-scene Vehicle Selection 10\nrect Garage/Title\ncall CarChange.NextBtnFun\n"
                                 "until-scene Level Selection 5\nrect Garage/Title\nquit\n");
    auto r = runGame({"--headless", "--data-dir", dir, "--script", dir + "/s.script"});
    ASSERT_EQ(r.status, 0) << r.err;
    size_t first = r.out.find("rect Garage/Title ");
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_NE(r.out.compare(first, 23, "rect Garage/Title none\n"), 0) << r.out;
    EXPECT_NE(r.out.find("rect Garage/Title none\n", first + 1), std::string::npos) << "gone with its scene";
}

TEST(ScriptRun, UntilFirstFrameStopsOnceAFrameIsOut) {
    std::string dir = makeTempDir("first-frame");
    for (bool windowed : {false, true}) {
        SCOPED_TRACE(windowed);
        std::vector<std::string> args = {"--data-dir", dir, "--start-scene", "Vehicle Selection", "--until-first-frame"};
        if (!windowed) args.push_back("--headless");
        auto r = runGame(args, {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}});
        if (windowed && r.status != 0 && r.err.find("run with --headless") != std::string::npos)
            BL_SKIP_WITHOUT_GL() << "no OpenGL window can be made here: " << r.err;
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "first frame\n");
        EXPECT_EQ(framesRun(r.err), 1) << r.err;
    }
}
