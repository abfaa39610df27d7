// The back key (Escape here) in the real game: it closes the panel on top, asks
// before leaving from the hub, and pauses and resumes a level.
#include <gtest/gtest.h>

#include <string>

#include "support/Process.h"

using bl::test::makeTempDir;
using bl::test::runGame;
using bl::test::writeFile;

namespace {

// One press of the back key, held for a frame.
const char* const kBack = "key down escape\nwait 0.05\nkey up escape\nwait 0.5\n";

// One scripted run presses the back key at each stop on the way from the hub into a level, and the
// checks then read its output. A `rect` query on either side of a press prints the panel's numbers
// while it is open and "none" once it is gone. The queries must keep their order, since the checks
// compare positions in the output.
TEST(BackKey, ClosesEachPanelAndTogglesThePauseInALevel) {
    std::string dir = makeTempDir("backkey");
    std::string s = "until-scene Vehicle Selection 10\nwait 0.5\n"
                    "rect Daily Rewards/Reward Panel\n";
    s += kBack;
    s += "rect Daily Rewards/Reward Panel\n"; // the calendar closed
    // With the calendar gone, the same key now opens a panel instead of closing one.
    s += kBack;
    s += "rect Main Menu/Exit Panel\n"; // the hub asks to leave
    s += kBack;
    s += "rect Main Menu/Exit Panel\ncall MainMenuManager.OnSetting\nwait 0.5\nrect Settings Panel\n";
    s += kBack;
    s += "rect Settings Panel\ncall MainMenuManager.OnShop\nwait 0.5\nrect Main Menu/Shop Panel\n";
    s += kBack;
    s += "rect Main Menu/Shop Panel\ncall CarChange.NextBtnFun\nuntil-scene Level Selection 10\nwait 0.5\n";
    s += kBack;
    // Waiting for Vehicle Selection shows that the press left the level row. `call?` lets the
    // script go on when there is no tutorial to skip.
    s += "until-scene Vehicle Selection 10\ncall CarChange.NextBtnFun\nuntil-scene Level Selection 10\n"
         "call LevelSelection.LoadLevel 1\nuntil-scene Game Play 10\nwait 0.5\ncall? Tutorial.OnSkip\nwait "
         "0.5\n";
    s += kBack;
    s += "rect HUD/Pause Menu\n";
    s += kBack;
    s += "rect HUD/Pause Menu\nquit\n";
    writeFile(dir + "/s.script", s);
    auto r = runGame({"--headless", "--data-dir", dir, "--script", dir + "/s.script"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = r.out.find(what); at != std::string::npos; at = r.out.find(what, at + 1))
            ++n;
        return n;
    };
    // True when b appears after the first a, so a "none" printed before the panel opened does not
    // count.
    auto order = [&](const std::string& a, const std::string& b) {
        size_t x = r.out.find(a);
        return x != std::string::npos && r.out.find(b, x) != std::string::npos;
    };
    EXPECT_TRUE(order("rect Daily Rewards/Reward Panel 0", "rect Daily Rewards/Reward Panel none")) << r.out;
    EXPECT_TRUE(order("rect Main Menu/Exit Panel 0", "rect Main Menu/Exit Panel none")) << r.out;
    EXPECT_TRUE(order("rect Settings Panel 0", "rect Settings Panel none")) << r.out;
    EXPECT_TRUE(order("rect Main Menu/Shop Panel 0", "rect Main Menu/Shop Panel none")) << r.out;
    EXPECT_TRUE(order("rect HUD/Pause Menu 0", "rect HUD/Pause Menu none")) << r.out;
    // Had the second press not resumed the level, the last query would print the open menu again
    // and the count would be 2.
    EXPECT_EQ(count("rect HUD/Pause Menu 0"), 1u) << "paused once, then resumed";
    EXPECT_NE(r.err.find("back key: Level Selection/Back"), std::string::npos) << "back from the level row";
}

} // namespace
