// What every screen shows, read back from screenshots of the real game in a window
// (Mesa's software renderer, under the offscreen video driver and again on an Xvfb
// X server). One run plays a fresh
// install from the splash through the garage and level selection into level 1, the
// autopilot driving to the pick-up bay's cut-scene and on to the results; a second
// run opens the level in a tall phone-shaped window. The regions checked come from
// the game itself (`rect` prints where an element was laid out) and the colours from
// the scene and bus data, so moving a widget or repainting a bus moves the checks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/Image.h"
#include "support/Process.h"
#include "support/RequireGl.h"

using bl::test::Image;
using bl::test::loadPng;
using bl::test::makeTempDir;
using bl::test::PixelRect;
using bl::test::Rgb;
using bl::test::kWindowedEnv;
using bl::test::runGame;
using bl::test::writeFile;
using nlohmann::json;

namespace {

// Mesa keeps a few allocations of its own until the process ends; the sanitizer
// build must not report them as the game's (address errors still abort).
json readJson(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

json sceneFile(const std::string& scene) { return readJson(std::string(BAYLINE_SOURCE_DIR) + "/data/scenes/" + scene + ".json"); }

// The object at "Root/Child/..." of a scene or template file; null when absent.
const json* objectAt(const json& file, const std::string& path) {
    const json* list = file.contains("objects") ? &file["objects"] : nullptr;
    const json* cur = nullptr;
    std::stringstream parts(path);
    std::string part;
    bool first = true;
    while (std::getline(parts, part, '/')) {
        const json* next = nullptr;
        const json* among = first ? list : (cur && cur->contains("children") ? &(*cur)["children"] : nullptr);
        if (first && !list && file.value("name", "") == part) next = &file;
        if (among)
            for (const json& o : *among)
                if (o.is_object() && o.value("name", "") == part) next = &o;
        if (!next) return nullptr;
        cur = next;
        first = false;
    }
    return cur;
}

Rgb toRgb(const json& c) {
    auto ch = [&](size_t i) { return int(c.at(i).get<double>() * 255.0 + 0.5); };
    return {ch(0), ch(1), ch(2)};
}

// The "color" (or another colour field) of the object's component of that type in the scene file.
Rgb colourOf(const std::string& scene, const std::string& path, const std::string& type,
             const std::string& field = "color") {
    json file = sceneFile(scene);
    const json* o = objectAt(file, path);
    if (o)
        for (const json& c : o->value("components", json::array()))
            if (c.value("type", "") == type && c.contains(field)) return toRgb(c[field]);
    ADD_FAILURE() << scene << ": no " << type << " " << field << " at " << path;
    return {};
}

// A bus's livery: the colour of the largest shape of its template (the body shell).
Rgb liveryOf(const std::string& prefab) {
    json file = readJson(std::string(BAYLINE_SOURCE_DIR) + "/data/prefabs/" + prefab + ".json");
    double biggest = -1;
    Rgb colour;
    std::vector<const json*> todo{&file};
    while (!todo.empty()) {
        const json* o = todo.back();
        todo.pop_back();
        for (const json& c : o->value("components", json::array()))
            if (c.value("type", "") == "MeshRenderer" && c.contains("color") && c.contains("size")) {
                double v = c["size"][0].get<double>() * c["size"][1].get<double>() * c["size"][2].get<double>();
                if (v > biggest) biggest = v, colour = toRgb(c["color"]);
            }
        if (o->contains("children"))
            for (const json& ch : (*o)["children"]) todo.push_back(&ch);
    }
    EXPECT_GT(biggest, 0) << prefab << " has no shapes";
    return colour;
}

// Lit by the sun or in shade, a surface keeps its colour's proportions: this is a
// pixel of that paint, at any brightness a lit scene gives it.
bool sameHue(Rgb p, Rgb paint) {
    double ps = p.r + p.g + p.b, cs = paint.r + paint.g + paint.b;
    if (ps < 60 || cs <= 0) return false;
    return std::abs(p.r / ps - paint.r / cs) < 0.04 && std::abs(p.g / ps - paint.g / cs) < 0.04 &&
           std::abs(p.b / ps - paint.b / cs) < 0.04;
}

int countHue(const Image& img, PixelRect r, Rgb paint) {
    return img.count(r, [&](Rgb p) { return sameHue(p, paint); });
}

// How many columns of the region hold at least `least` pixels of the paint: the
// width of a painted body, blind to stray specks of the colour elsewhere.
int hueColumns(const Image& img, PixelRect r, Rgb paint, int least) {
    r = img.clip(r);
    int columns = 0;
    for (int x = r.left; x < r.right; ++x) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) n += sameHue(img.at(x, y), paint);
        columns += n >= least;
    }
    return columns;
}

PixelRect fraction(const Image& img, double l, double t, double r, double b) {
    return {int(l * img.width), int(t * img.height), int(r * img.width), int(b * img.height)};
}

// A game run in a window: its screenshots and the rectangles it printed.
struct GameRun {
    int status = -1;
    std::string err;
    std::string dir;
    std::map<std::string, PixelRect> rects; // by path; absent when printed as "none"
    std::vector<std::string> missing;       // rects printed as "none"

    Image shot(const std::string& name) const { return loadPng(dir + "/" + name + ".png"); }
    PixelRect rect(const std::string& path) const {
        auto it = rects.find(path);
        if (it == rects.end()) {
            ADD_FAILURE() << "no rect printed for " << path;
            return {};
        }
        return it->second;
    }
};

// Runs the script (where "@" stands for the run's directory) in a window.
// How the window gets its display: SDL's offscreen driver (EGL, no X server), or a
// real X server of its own started by xvfb-run.
enum class Display { Offscreen, Xvfb };
constexpr const char* kXvfbRun = "/usr/bin/xvfb-run";

GameRun runWindowed(const std::string& script, std::vector<std::string> args, const std::string& dir,
                    Display display = Display::Offscreen) {
    GameRun run;
    run.dir = dir;
    std::string text = script;
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir);
    writeFile(dir + "/shots.script", text);
    args.insert(args.end(), {"--data-dir", dir, "--fixed-step", "--script", dir + "/shots.script"});
    bl::test::ProcessResult r;
    if (display == Display::Xvfb) {
        auto env = kWindowedEnv;
        env["SDL_AUDIODRIVER"] = "dummy";
        env["SDL_VIDEODRIVER"] = "x11";
        // No session bus here. Without an address, SDL's D-Bus start on X11 has libdbus
        // fork a dbus-launch, and under the address sanitizer that fork's child can hang
        // on the allocator's lock held by one of the game's set-up workers. A bus that
        // cannot be reached is simply gone without.
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent/bayline-test-bus";
        args.insert(args.begin(), {"-a", BAYLINE_EXE});
        r = bl::test::runProcess(kXvfbRun, args, env);
    } else {
        r = runGame(args, kWindowedEnv);
    }
    run.status = r.status;
    run.err = r.err;
    std::istringstream out(r.out);
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("rect ", 0) != 0) continue;
        // "rect PATH l t r b" or "rect PATH none"; the path may hold spaces.
        std::istringstream words(line.substr(5));
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.size() >= 2 && w.back() == "none") {
            run.missing.push_back(line.substr(5, line.size() - 5 - 5));
            continue;
        }
        if (w.size() < 5) continue;
        size_t cut = line.size();
        for (int i = 0; i < 4; ++i) cut = line.find_last_of(' ', cut - 1);
        std::string path = line.substr(5, cut - 5);
        PixelRect pr;
        pr.left = int(std::stod(w[w.size() - 4]));
        pr.top = int(std::stod(w[w.size() - 3]));
        pr.right = int(std::stod(w[w.size() - 2]) + 0.999);
        pr.bottom = int(std::stod(w[w.size() - 1]) + 0.999);
        run.rects[path] = pr;
    }
    return run;
}

const char* const kStats[] = {"Speed", "Acceleration", "Grip", "Handling", "Suspension"};
const char* const kFigures[] = {"Results/Level Complete Things/Star Cash/Figure", "Results/Time Reward/Figure",
                                "Results/Level Total/Figure", "Results/Wallet/Figure"};

std::string playScript() {
    std::string s = R"(draw off
wait 0.5
screenshot @/splash.png
rect Splash Screen/Title
until-scene Vehicle Selection 10
wait 0.5
call DailyRewardsInterface.OnClosePanel
wait 1.5
screenshot @/garage.png
)";
    for (const char* stat : kStats) s += std::string("rect Garage/Stats/Stat ") + stat + "/Bar\n";
    s += R"(call CarChange.NextBtnFun
until-scene Level Selection 10
wait 1
screenshot @/levels.png
)";
    for (int i = 1; i <= 15; ++i) {
        s += "rect Level Selection/Viewport/Row/Level " + std::to_string(i) + "\n";
        s += "rect Level Selection/Viewport/Row/Level " + std::to_string(i) + "/Number\n";
    }
    s += R"(call LevelSelection.LoadLevel 1
until-scene Game Play 10
call Tutorial.OnSkip
wait 1
screenshot @/chase1.png
rect HUD/Clock
rect HUD/Map
wait 3
screenshot @/chase2.png
until-active Side Camera 120
wait 1
screenshot @/boarding.png
until-scene Game Over 300
screenshot @/results0.png
)";
    for (const char* f : kFigures) s += std::string("rect ") + f + "\n";
    s += "wait 8\nscreenshot @/results.png\nquit\n";
    return s;
}

// The run failed for want of a graphics context, not for anything the game did.
bool noWindowHere(const GameRun& r) {
    return r.status != 0 &&
           (r.err.find("run with --headless") != std::string::npos || r.err.find("renderer:") != std::string::npos);
}

Image shot(const GameRun& run, const std::string& name) {
    Image img = run.shot(name);
    EXPECT_FALSE(img.empty()) << name << " was not saved";
    return img;
}

constexpr const char* kTallHud[] = {"HUD/Clock", "HUD/Earning", "HUD/Pause", "HUD/Rewind", "HUD/Controls/Accelerator",
                                    "HUD/Map"};

void checkSplashShowsTheTitleInItsPlace(const GameRun& play) {
    Image img = shot(play, "splash");
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 720);
    PixelRect title = play.rect("Splash Screen/Title");
    Rgb ink = colourOf("Splash", "Splash Screen/Title", "Text");
    int inside = img.countNear(title, ink, 24);
    EXPECT_GT(inside, title.area() / 50) << "the title's letters are drawn inside its rect";
    EXPECT_LT(inside, title.area() / 2) << "letters, not a filled box";
    EXPECT_LT(img.countNear({0, 0, img.width, title.top}, ink, 24), 20) << "nothing of the title's colour above it";
}

void checkGarageShowsTheBusAndFilledStatBars(const GameRun& play) {
    Image img = shot(play, "garage");
    ASSERT_FALSE(img.empty());
    // The owned first bus stands in the middle of the showroom.
    Rgb livery = liveryOf("BusModel1");
    PixelRect middle = fraction(img, 0.35, 0.25, 0.65, 0.75);
    EXPECT_GT(countHue(img, middle, livery), middle.area() / 20) << "the bus model is in view";

    Rgb fill = colourOf("Vehicle Selection", "Garage/Stats/Stat Speed/Bar/Fill", "Image");
    Rgb empty = colourOf("Vehicle Selection", "Garage/Stats/Stat Speed/Bar", "Image");
    for (const char* stat : kStats) {
        SCOPED_TRACE(stat);
        PixelRect bar = play.rect(std::string("Garage/Stats/Stat ") + stat + "/Bar");
        ASSERT_GT(bar.area(), 0);
        int filled = img.countNear(bar, fill, 12), rest = img.countNear(bar, empty, 12);
        // Every bus has some of every stat and none has the most of all five.
        EXPECT_GT(filled, bar.area() / 20) << "the bar shows the bus's value";
        EXPECT_GT(rest, 0) << "a partly filled bar, not a solid one";
        EXPECT_GT(filled + rest, bar.area() * 9 / 10) << "the bar is drawn where it was laid out";
    }
}

void checkLevelSelectionShowsTheLevelButtons(const GameRun& play) {
    Image img = shot(play, "levels");
    ASSERT_FALSE(img.empty());
    Rgb face = colourOf("Level Selection", "Level Selection/Viewport/Row/Level 2", "Image");
    int onScreen = 0;
    for (int i = 1; i <= 15; ++i) {
        SCOPED_TRACE(i);
        std::string path = "Level Selection/Viewport/Row/Level " + std::to_string(i);
        PixelRect button = play.rect(path);
        if (button.left < 0 || button.right > img.width || button.area() == 0) continue; // scrolled out of view
        ++onScreen;
        EXPECT_GT(img.countNear(button, face, 16), button.area() / 10) << "the button is drawn in its rect";
        // The level's number: pixels of the number's rect unlike the panel behind it.
        PixelRect number = play.rect(path + "/Number");
        Rgb panel = img.at(number.left + 2, number.top + 2);
        int ink = img.count(number, [&](Rgb p) {
            return std::abs(p.r - panel.r) + std::abs(p.g - panel.g) + std::abs(p.b - panel.b) > 120;
        });
        EXPECT_GT(ink, number.area() / 100) << "the number is written on the button";
    }
    EXPECT_GE(onScreen, 4) << "a row of level buttons fills the screen";
}

void checkLevelShowsTheBusAheadAndARunningClock(const GameRun& play) {
    Image a = shot(play, "chase1"), b = shot(play, "chase2");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    Rgb livery = liveryOf("Bus1");
    PixelRect ahead = fraction(a, 0.3, 0.35, 0.7, 0.95);
    EXPECT_GT(countHue(a, ahead, livery), ahead.area() / 20) << "the chase camera looks at the bus from behind";

    PixelRect clock = play.rect("HUD/Clock");
    ASSERT_GT(clock.area(), 0);
    EXPECT_LT(clock.top, a.height / 5) << "the clock sits at the top of the screen";
    Rgb ink = colourOf("Game Play", "HUD/Clock", "Text");
    EXPECT_GT(a.countNear(clock, ink, 30), clock.area() / 50) << "digits drawn in the clock's rect";
    EXPECT_GT(b.countNear(clock, ink, 30), clock.area() / 50);
    EXPECT_GT(a.countDifferent(b, clock, 60), clock.area() / 100) << "three seconds later the clock reads otherwise";
}

void checkLevelMapShowsTheStreetsAndTheBus(const GameRun& play) {
    Image img = shot(play, "chase1");
    ASSERT_FALSE(img.empty());
    PixelRect map = play.rect("HUD/Map");
    ASSERT_GT(map.area(), 0);
    EXPECT_GT(map.left, img.width / 2) << "bottom right";
    EXPECT_GT(map.top, img.height / 2) << "bottom right";
    int street = img.countNear(map, colourOf("Game Play", "HUD/Map", "MiniMap", "roadColor"), 30);
    EXPECT_GT(street, map.area() / 20) << "the streets are drawn in the map";
    EXPECT_LT(street, map.area() / 2) << "thin streets, not a filled square";
    EXPECT_GT(img.countNear(map, colourOf("Game Play", "HUD/Map", "MiniMap", "busColor"), 30), 30)
        << "the bus is marked on the map";
    EXPECT_GT(img.countNear(map, colourOf("Game Play", "HUD/Map", "MiniMap", "pickUpColor"), 30), 30)
        << "the pick-up bay is marked on the map";
}

void checkBoardingCutSceneLooksAtTheBusFromTheSide(const GameRun& play) {
    Image chase = shot(play, "chase1"), side = shot(play, "boarding");
    ASSERT_FALSE(side.empty());
    ASSERT_FALSE(chase.empty());
    Rgb livery = liveryOf("Bus1");
    PixelRect all{0, 0, side.width, side.height};
    ASSERT_GT(countHue(side, all, livery), all.area() / 50) << "the bus is in the cut-scene's view";
    // From behind the bus is narrow; from the side it stretches across the view.
    // The band leaves out the interface's button columns at both sides, the bay
    // sign above and the bay markers below.
    int sideWidth = hueColumns(side, fraction(side, 0.12, 0.25, 0.88, 0.58), livery, 10);
    int chaseWidth = hueColumns(chase, fraction(chase, 0.12, 0.25, 0.88, 0.58), livery, 10);
    EXPECT_GT(sideWidth, side.width / 5);
    EXPECT_GT(sideWidth, chaseWidth * 2) << "the side camera, not the chase camera, is drawing";
}

void checkResultsCountTheFiguresUp(const GameRun& play) {
    Image before = shot(play, "results0"), after = shot(play, "results");
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    for (const char* f : kFigures) {
        SCOPED_TRACE(f);
        PixelRect r = play.rect(f);
        ASSERT_GT(r.area(), 0);
        Rgb ink = colourOf("Game Over", f, "Text");
        EXPECT_GT(after.countNear(r, ink, 30), r.area() / 100) << "the counted figure is shown";
        EXPECT_GT(before.countDifferent(after, r, 60), r.area() / 200) << "the figure changed while counting";
    }
}

void checkTallWindowKeepsTheHudOnScreen(const GameRun& tall) {
    Image a = shot(tall, "tall1"), b = shot(tall, "tall2");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(a.width, 720);
    EXPECT_EQ(a.height, 1280);
    for (const char* p : kTallHud) {
        SCOPED_TRACE(p);
        PixelRect r = tall.rect(p);
        ASSERT_GT(r.area(), 0);
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, a.width);
        EXPECT_LE(r.bottom, a.height);
    }
    for (size_t i = 0; i < tall.missing.size(); ++i) ADD_FAILURE() << "not shown: " << tall.missing[i];
    PixelRect clock = tall.rect("HUD/Clock");
    Rgb ink = colourOf("Game Play", "HUD/Clock", "Text");
    EXPECT_GT(a.countNear(clock, ink, 30), clock.area() / 50);
    EXPECT_GT(a.countDifferent(b, clock, 60), clock.area() / 100);
    PixelRect pedal = tall.rect("HUD/Controls/Accelerator");
    Rgb green = colourOf("Game Play", "HUD/Controls/Accelerator", "Image");
    EXPECT_GT(countHue(a, pedal, green), pedal.area() / 3) << "the pedal is drawn where it was laid out";
    Rgb livery = liveryOf("Bus1");
    PixelRect ahead = fraction(a, 0.2, 0.3, 0.8, 0.8);
    EXPECT_GT(countHue(a, ahead, livery), ahead.area() / 20) << "the bus is in view in a tall window too";
}

} // namespace

void checkEveryScreen(const GameRun& play) {
    struct Screen {
        const char* name;
        void (*check)(const GameRun&);
    };
    for (Screen s : {Screen{"splash", checkSplashShowsTheTitleInItsPlace},
                     Screen{"garage", checkGarageShowsTheBusAndFilledStatBars},
                     Screen{"level selection", checkLevelSelectionShowsTheLevelButtons},
                     Screen{"level", checkLevelShowsTheBusAheadAndARunningClock},
                     Screen{"map", checkLevelMapShowsTheStreetsAndTheBus},
                     Screen{"boarding", checkBoardingCutSceneLooksAtTheBusFromTheSide},
                     Screen{"results", checkResultsCountTheFiguresUp}}) {
        SCOPED_TRACE(s.name);
        s.check(play);
    }
}

// One fresh install played in a window from the splash to the results of level 1.
TEST(Screens, EveryScreenOfAPlayThroughShowsWhatItMust) {
    GameRun play = runWindowed(playScript(), {"--autopilot", "--seed", "3"}, makeTempDir("screens"));
    if (noWindowHere(play)) BL_SKIP_WITHOUT_GL() << "no OpenGL window can be made here (offscreen video driver, Mesa): " << play.err;
    ASSERT_EQ(play.status, 0) << play.err;
    checkEveryScreen(play);
}

// The same play-through at each graphics level, chosen beforehand as a player would
// have saved it. Every screen must show what it must at every level; the pictures
// are kept for review in artefacts/screens/<level>/ (under BAYLINE_ARTEFACTS_DIR, or
// the directory the tests run in).
const char* const kQualityNames[] = {"low", "medium", "high"};

class ScreensAtQuality : public ::testing::TestWithParam<int> {};

std::string qualityCaseName(const ::testing::TestParamInfo<int>& info) { return kQualityNames[info.param]; }

INSTANTIATE_TEST_SUITE_P(Screens, ScreensAtQuality, ::testing::Values(0, 1, 2), qualityCaseName);

TEST_P(ScreensAtQuality, EveryScreenShowsWhatItMustAndIsKept) {
    const char* name = kQualityNames[GetParam()];
    std::string dir = makeTempDir(std::string("screens-") + name);
    writeFile(dir + "/choose.script", "set-int Graphics " + std::to_string(GetParam()) + "\nquit\n");
    ASSERT_EQ(runGame({"--headless", "--data-dir", dir, "--script", dir + "/choose.script"}).status, 0);
    GameRun play = runWindowed(playScript(), {"--autopilot", "--seed", "3"}, dir);
    if (noWindowHere(play)) BL_SKIP_WITHOUT_GL() << "no OpenGL window can be made here (offscreen video driver, Mesa): " << play.err;
    ASSERT_EQ(play.status, 0) << play.err;
    checkEveryScreen(play);
    const char* root = std::getenv("BAYLINE_ARTEFACTS_DIR");
    std::filesystem::path keep = std::filesystem::path(root && *root ? root : ".") / "artefacts" / "screens" / name;
    std::filesystem::create_directories(keep);
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".png") {
            std::filesystem::copy_file(e.path(), keep / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
            ++kept;
        }
    EXPECT_GE(kept, 8) << "every screenshot of the play-through is kept";

    // The panels and the level's other moments, kept beside the play-through's.
    struct Panel {
        const char* shot;
        const char* box; // what must be laid out on screen in it
    };
    const Panel panels[] = {
        {"calendar", "Daily Rewards/Reward Panel/Box"}, {"settings", "Settings Panel/Backdrop/Window"},
        {"shop", "Main Menu/Shop Panel/Box"},           {"pause", "HUD/Pause Menu/Resume"},
        {"exit-dialog", "HUD/Exit Dialog/Box"},         {"failed", "Results/Buttons/Restart"},
    };
    auto look = [](const Panel& p) { return std::string("screenshot @/") + p.shot + ".png\nrect " + p.box + "\n"; };
    std::string more = makeTempDir(std::string("panels-") + name);
    writeFile(more + "/choose.script", "set-int Graphics " + std::to_string(GetParam()) + "\nquit\n");
    ASSERT_EQ(runGame({"--headless", "--data-dir", more, "--script", more + "/choose.script"}).status, 0);
    const std::string script = "draw off\nuntil-scene Vehicle Selection 10\nwait 1\ncall DailyRewardsInterface.OnClosePanel\n"
                               "wait 0.5\ncall DailyRewardsInterface.OnOpenPanel\nwait 1\n" +
                               look(panels[0]) +
                               "call DailyRewardsInterface.OnClosePanel\nwait 1\ncall MainMenuManager.OnSetting\nwait 1\n" +
                               look(panels[1]) +
                               "call MainMenuManager.OnSettingBack\nwait 0.5\ncall MainMenuManager.OnShop\nwait 1\n" +
                               look(panels[2]) +
                               "call MainMenuManager.OnShopBack\nwait 0.5\ncall CarChange.NextBtnFun\n"
                               "until-scene Level Selection 10\ncall LevelSelection.LoadLevel 1\nuntil-scene Game Play 10\n"
                               "call Tutorial.OnSkip\nwait 1\ncall HoodScript.pauseFunction\nwait 0.5\n" +
                               look(panels[3]) + "call HoodScript.ExitFun\nwait 0.5\n" + look(panels[4]) +
                               "call HoodScript.No\ncall HoodScript.ResumeFun\nwait 0.5\ncall HoodScript.GameOverFun\n"
                               "until-scene Game Over 10\nwait 6\n" +
                               look(panels[5]) + "quit\n";
    GameRun other = runWindowed(script, {"--seed", "3", "--offline"}, more);
    ASSERT_EQ(other.status, 0) << other.err;
    for (const Panel& p : panels) {
        Image img = other.shot(p.shot);
        ASSERT_FALSE(img.empty()) << p.shot;
        PixelRect r = other.rect(p.box);
        EXPECT_TRUE(r.right > r.left && r.bottom > r.top && r.left >= 0 && r.top >= 0 && r.right <= img.width &&
                    r.bottom <= img.height)
            << p.shot << ": " << p.box << " is not on screen";
        std::filesystem::copy_file(more + "/" + p.shot + ".png", keep / (std::string(p.shot) + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// The same play-through on an X server (Xvfb, GLX), the way a desktop runs it.
TEST(Screens, EveryScreenShowsWhatItMustUnderAnXServer) {
    if (access(kXvfbRun, X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed (tools/setup.sh installs it)";
    GameRun play = runWindowed(playScript(), {"--autopilot", "--seed", "3"}, makeTempDir("screens-x11"), Display::Xvfb);
    ASSERT_EQ(play.status, 0) << play.err;
    checkEveryScreen(play);
}

// The level in a phone held upright; the level is chosen first, without a window.
TEST(Screens, TallWindowKeepsTheHudOnScreen) {
    std::string dir = makeTempDir("screens-tall");
    writeFile(dir + "/choose.script", "set-int Level 1\nset-int Vehicle 1\nset-int On 1\nquit\n");
    ASSERT_EQ(runGame({"--headless", "--data-dir", dir, "--script", dir + "/choose.script"}).status, 0);
    std::string script = "draw off\nwait 1\nscreenshot @/tall1.png\n";
    for (const char* p : kTallHud) script += std::string("rect ") + p + "\n";
    script += "wait 3\nscreenshot @/tall2.png\nquit\n";
    GameRun tall = runWindowed(script, {"--start-scene", "Game Play", "--window", "720x1280"}, dir);
    if (noWindowHere(tall)) BL_SKIP_WITHOUT_GL() << "no OpenGL window can be made here (offscreen video driver, Mesa): " << tall.err;
    ASSERT_EQ(tall.status, 0) << tall.err;
    checkTallWindowKeepsTheHudOnScreen(tall);
}
