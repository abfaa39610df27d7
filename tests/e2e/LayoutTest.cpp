// Every screen of a play-through laid out in windows of six shapes, from a phone
// held upright to a 21:9 monitor: the game itself says what it shows (`buttons`,
// `texts`), and every button must lie wholly inside the window, clear of every
// other button, and every text inside the window. The screens the player must be
// able to leave also name the buttons that must be there. Screenshots of each
// screen are kept under the build tree (artefacts/layout/<size>/).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/RequireGl.h"

using bl::test::makeTempDir;
using bl::test::runGame;
using bl::test::writeFile;
using nlohmann::json;

namespace {

struct Shown {
    std::string path, label;
    double l = 0, t = 0, r = 0, b = 0;
};

struct Screen {
    std::vector<Shown> buttons, texts;
};

// Output lines between "text screen-NAME none" markers, by screen name.
std::map<std::string, Screen> readScreens(const std::string& out) {
    std::map<std::string, Screen> screens;
    std::string current;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("text screen-", 0) == 0) {
            current = line.substr(12, line.find(' ', 12) - 12);
            screens[current];
            continue;
        }
        if (current.empty() || line.empty() || line[0] != '{') continue;
        json j = json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("rect")) continue;
        Shown s;
        s.l = j["rect"][0], s.t = j["rect"][1], s.r = j["rect"][2], s.b = j["rect"][3];
        if (j.contains("button")) {
            s.path = j["button"], s.label = j.value("label", "");
            screens[current].buttons.push_back(s);
        } else if (j.contains("text")) {
            s.path = j["text"], s.label = j.value("value", "");
            screens[current].texts.push_back(s);
        }
    }
    return screens;
}

// Half a pixel of slack for rounding at the window's edges.
bool inside(const Shown& s, int w, int h) {
    return s.l >= -0.5 && s.t >= -0.5 && s.r <= w + 0.5 && s.b <= h + 0.5;
}

bool overlap(const Shown& a, const Shown& b) {
    return std::min(a.r, b.r) - std::max(a.l, b.l) > 0.5 && std::min(a.b, b.b) - std::max(a.t, b.t) > 0.5;
}

std::string describe(const Shown& s) {
    std::ostringstream o;
    o << s.path << " [" << s.l << ", " << s.t << ", " << s.r << ", " << s.b << "] \"" << s.label << "\"";
    return o.str();
}

// The commands that look at one screen: a marker, a screenshot, the lists.
std::string look(const std::string& screen, const std::string& shots) {
    return "text screen-" + screen + "\nscreenshot " + shots + "/" + screen + ".png\nbuttons\ntexts\n";
}

// Buttons each screen must offer (by path): the way on, the way out.
const std::map<std::string, std::vector<std::string>> kMustShow = {
    {"hub-calendar",
     {"Daily Rewards/Reward Panel/Box/Close", "Daily Rewards/Reward Panel/Box/Days/Day 1/Get"}},
    {"hub",
     {"Main Menu/Top Right/Shop", "Main Menu/Top Right/Settings", "Main Menu/Top Right/Exit",
      "Main Menu/Bottom Left/Links/Daily Prizes", "Garage/Right Column/Continue",
      "Garage/Right Column/Browse/Right Arrow"}},
    {"settings",
     {"Settings Panel/Backdrop/Window/Close", "Settings Panel/Backdrop/Window/Save",
      "Settings Panel/Backdrop/Window/Cancel"}},
    {"shop", {"Main Menu/Shop Panel/Box/Back"}},
    {"levels", {"Level Selection/Back", "Level Selection/Viewport/Row/Level 1"}},
    {"tutorial", {"HUD/Tutorial/Skip"}},
    {"driving", {"HUD/Pause", "HUD/Controls/Accelerator", "HUD/Controls/Brake"}},
    {"pause",
     {"HUD/Pause Menu/Resume", "HUD/Pause Menu/Restart", "HUD/Pause Menu/Home", "HUD/Pause Menu/Exit"}},
    {"exit-dialog", {"HUD/Exit Dialog/Box/Yes", "HUD/Exit Dialog/Box/No"}},
    {"failed", {"Results/Buttons/Restart", "Results/Buttons/Home"}},
    {"complete", {"Results/Buttons/Restart", "Results/Buttons/Home", "Results/Buttons/Next"}},
    {"test-panel",
     {"Canvas/Test Panel/Placements Column/MainMenu_Ads", "Canvas/Test Panel/Panel Column/ClearLog"}},
};

std::string artefacts(const std::string& size) {
    std::string dir = std::filesystem::path(BAYLINE_EXE).parent_path().string() + "/artefacts/layout/" + size;
    std::filesystem::create_directories(dir);
    return dir;
}

// The play-through, in three runs: a fresh install from the splash to a crashed
// level; the results of a completed level; the ad test panel.
std::map<std::string, Screen> playThrough(const std::string& size, std::string& err) {
    std::string dir = makeTempDir("layout"), shots = artefacts(size);
    std::string a =
        "draw off\nwait 0.3\n" + look("splash", shots) + "until-scene Vehicle Selection 10\nwait 1\n" +
        look("hub-calendar", shots) + "call DailyRewardsInterface.OnClosePanel\nwait 1.5\n" +
        look("hub", shots) + "call MainMenuManager.OnSetting\nwait 1\n" + look("settings", shots) +
        "call MainMenuManager.OnSettingBack\nwait 0.5\ncall MainMenuManager.OnShop\nwait 1\n" +
        look("shop", shots) +
        "call MainMenuManager.OnShopBack\nwait 0.5\ncall CarChange.NextBtnFun\n"
        "until-scene Level Selection 10\nwait 1\n" +
        look("levels", shots) + "call LevelSelection.LoadLevel 1\nuntil-scene Game Play 10\nwait 1\n" +
        look("tutorial", shots) + "call Tutorial.OnSkip\nwait 1\n" + look("driving", shots) +
        "call HoodScript.pauseFunction\nwait 0.5\n" + look("pause", shots) +
        "call HoodScript.ExitFun\nwait 0.5\n" + look("exit-dialog", shots) +
        "call HoodScript.No\ncall HoodScript.ResumeFun\nwait 0.5\ncall HoodScript.GameOverFun\n"
        "until-scene Game Over 10\nwait 6\n" +
        look("failed", shots) +
        "set-int Level 1\nset-int UnlockedLevel 1\nset-int Earning 1200\nset-int Time 300\n"
        "set-int TimeForStar 100\nset-string GameOver LevelComplete\nquit\n";
    std::string b = "draw off\nwait 8\n" + look("complete", shots) + "quit\n";
    std::string c = "draw off\nwait 0.5\n" + look("test-panel", shots) + "quit\n";
    writeFile(dir + "/a.script", a);
    writeFile(dir + "/b.script", b);
    writeFile(dir + "/c.script", c);
    const std::map<std::string, std::string> env = {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}};
    std::vector<std::string> common = {"--data-dir", dir, "--fixed-step", "--window", size, "--offline"};
    std::map<std::string, Screen> all;
    struct Run {
        std::string script;
        std::vector<std::string> extra;
    };
    for (const Run& run : {Run{"a", {}}, Run{"b", {"--start-scene", "Game Over"}},
                           Run{"c", {"--start-scene", "Test", "--platform", "android"}}}) {
        std::vector<std::string> args = common;
        args.insert(args.end(), run.extra.begin(), run.extra.end());
        args.insert(args.end(), {"--script", dir + "/" + run.script + ".script"});
        auto r = runGame(args, env);
        if (r.status != 0)
            err += "run " + run.script + " ended with " + std::to_string(r.status) + ": " + r.err;
        for (auto& [name, screen] : readScreens(r.out))
            all[name] = screen;
    }
    return all;
}

// Screens with no panel over them: there a text that is not a button's own caption
// must keep clear of every button (a title under BACK loses its first letters).
const std::set<std::string> kTextsClearOfButtons = {"levels"};

bool belongsTo(const Shown& text, const Shown& button) {
    return text.path.rfind(button.path + "/", 0) == 0 || text.path == button.path;
}

class EveryShape : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryShape, EveryScreenKeepsItsButtonsAndTextsInsideTheWindow) {
    std::string size = GetParam();
    int w = std::stoi(size), h = std::stoi(size.substr(size.find('x') + 1));
    std::string err;
    auto screens = playThrough(size, err);
    if (err.find("run with --headless") != std::string::npos || err.find("renderer:") != std::string::npos)
        BL_SKIP_WITHOUT_GL() << "no OpenGL window can be made here: " << err;
    EXPECT_TRUE(err.empty()) << err;
    for (const auto& [name, must] : kMustShow) {
        SCOPED_TRACE(size + " " + name);
        auto it = screens.find(name);
        ASSERT_NE(it, screens.end()) << "the screen was never reached";
        const Screen& s = it->second;
        std::set<std::string> listed;
        for (const Shown& b : s.buttons) {
            listed.insert(b.path);
            EXPECT_TRUE(inside(b, w, h)) << "button outside the window: " << describe(b);
        }
        for (size_t i = 0; i < s.buttons.size(); ++i)
            for (size_t j = i + 1; j < s.buttons.size(); ++j)
                EXPECT_FALSE(overlap(s.buttons[i], s.buttons[j]))
                    << "buttons overlap: " << describe(s.buttons[i]) << " and " << describe(s.buttons[j]);
        for (const Shown& t : s.texts)
            EXPECT_TRUE(inside(t, w, h)) << "text outside the window: " << describe(t);
        for (const std::string& path : must)
            EXPECT_TRUE(listed.count(path)) << "not shown or not pressable: " << path;
        if (kTextsClearOfButtons.count(name)) {
            for (const Shown& t : s.texts)
                for (const Shown& b : s.buttons) {
                    if (belongsTo(t, b)) continue;
                    EXPECT_FALSE(overlap(t, b)) << "text under a button: " << describe(t) << " and " << describe(b);
                }
        }
    }
    EXPECT_TRUE(screens.count("splash"));
}

INSTANTIATE_TEST_SUITE_P(Layout, EveryShape,
                         ::testing::Values("720x1280", "1080x2340", "768x1024", "1024x768", "1280x720",
                                           "2560x1080"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return "w" + n.replace(n.find('x'), 1, "_h");
                         });

} // namespace
