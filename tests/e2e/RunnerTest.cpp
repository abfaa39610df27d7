// The game binary run the way testers and tools outside the code base run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/Process.h"

namespace fs = std::filesystem;
using bl::test::makeTempDir;
using bl::test::readFile;
using bl::test::runGame;
using bl::test::runProcess;
using bl::test::writeFile;

namespace {

// Reads the number that follows the first "reached after " in the log, with atoi stopping at the
// first character that is not a digit: "reached after 181 frames" gives 181. Without the marker
// the result is -1, which no caller accepts, since they expect either 1 or at least 179.
int framesReached(const std::string& log) {
    const std::string marker = "reached after ";
    size_t at = log.find(marker);
    if (at == std::string::npos) return -1;
    return std::atoi(log.c_str() + at + marker.size());
}

// Asks the sqlite3 command line tool, not the game, so the stored row is checked by an independent
// reader. The key is pasted between single quotes in the SQL and so must not contain one. A key
// with no row prints nothing and gives an empty string.
std::string sqliteValue(const std::string& db, const std::string& key) {
    auto r = runProcess("/usr/bin/sqlite3", {db, "SELECT type || ':' || value FROM prefs WHERE key='" + key + "'"});
    // The tool ends a row with a newline, which has to go before callers can compare the whole
    // string.
    std::string s = r.out;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

} // namespace

TEST(Runner, SplashLeadsToVehicleSelectionAfterThreeSeconds) {
    std::string dir = makeTempDir("splash");
    auto r = runGame({"--headless", "--data-dir", dir, "--until-scene", "Vehicle Selection", "--dump-prefs"});
    ASSERT_EQ(r.status, 0) << r.err;
    int frames = framesReached(r.err);
    // Three seconds at 60 frames a second is 180 frames; the bounds leave one frame below that and
    // three above.
    EXPECT_GE(frames, 179);
    EXPECT_LE(frames, 183);
    // --dump-prefs prints exactly one JSON object.
    auto dumped = nlohmann::json::parse(r.out, nullptr, false);
    // With exceptions off, bad JSON parses to a discarded value, which is not an object. Stray
    // text around the dump therefore fails here too.
    EXPECT_TRUE(dumped.is_object()) << r.out;

    // Each line of the analytics file must parse on its own, but just one of them has to be the
    // "Game_Start" event. The defaults passed to value() let events lacking these fields go by as
    // non-matches.
    bool sawStart = false;
    std::istringstream lines(readFile(dir + "/analytics.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        if (j.value("type", "") == "progression" && j.value("status", "") == "start" &&
            j.value("progression", nlohmann::json::array()) == nlohmann::json::array({"Game_Start"}))
            sawStart = true;
    }
    EXPECT_TRUE(sawStart);
    EXPECT_NE(readFile(dir + "/log.txt").find("scene 'Vehicle Selection' loaded"), std::string::npos);
}

TEST(Runner, ScriptedWriteSurvivesRestartAndIsReadableBySqlite) {
    std::string dir = makeTempDir("persist");
    writeFile(dir + "/write.script", "set-int Level 7\nset-float Sensitivity 0.4\nset-string GameOver TimeUp\nquit\n");
    auto w = runGame({"--headless", "--data-dir", dir, "--script", dir + "/write.script"});
    ASSERT_EQ(w.status, 0) << w.err;

    // A second process on the same data directory, given no script, so the three values can only
    // come from what the first one saved.
    auto r = runGame({"--headless", "--data-dir", dir, "--frames", "1", "--dump-prefs"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << r.out;
    EXPECT_EQ(j["Level"], 7);
    // 0.4 has no exact binary form, so the comparison allows for float rounding.
    EXPECT_FLOAT_EQ(j["Sensitivity"].get<float>(), 0.4f);
    EXPECT_EQ(j["GameOver"], "TimeUp");

    // The part before the colon is the type column: 0 for the value written by set-int, 2 for the
    // one written by set-string.
    EXPECT_EQ(sqliteValue(dir + "/prefs.sqlite", "Level"), "0:7");
    EXPECT_EQ(sqliteValue(dir + "/prefs.sqlite", "GameOver"), "2:TimeUp");
}

TEST(Runner, ExitStatuses) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string script; // written to a file and passed with --script when not empty
        int status;
        const char* errorMentions;
    };
    const Case cases[] = {
        {"help", {"--help"}, "", 0, ""},
        {"unknown option", {"--fly"}, "", 2, "--fly"},
        {"missing value", {"--frames"}, "", 2, "--frames"},
        {"bad number", {"--frames", "ten"}, "", 2, "ten"},
        {"bad platform", {"--platform", "toaster"}, "", 2, "toaster"},
        {"unknown start scene", {"--start-scene", "Moon"}, "", 2, "Moon"},
        {"level past the last", {"--level", "16"}, "", 2, "16"},
        {"level zero", {"--level", "0"}, "", 2, "--level"},
        {"bad script command", {}, "wait 1\nfly away\n", 2, "line 2"},
        {"bad script number", {}, "wait soon\n", 2, "line 1"},
        {"unknown method", {}, "call Splash.Explode\n", 2, "line 1"},
        {"until-scene timeout", {}, "until-scene Game Over 1\n", 3, "Game Over"},
        {"until-scene never reached", {"--frames", "30", "--until-scene", "Game Over"}, "", 3, "Game Over"},
        {"scripted quit", {}, "wait 0.5\nquit\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = makeTempDir("status");
        std::vector<std::string> args = {"--headless", "--data-dir", dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (!c.script.empty()) {
            writeFile(dir + "/s.script", c.script);
            args.push_back("--script");
            args.push_back(dir + "/s.script");
        }
        // The frame limit ends a run that would otherwise go on. args[0] may only be read once the
        // list is known not to be empty, as it is for the script cases.
        if (c.args.empty() || c.args[0] != "--help") {
            // A case with its own --frames is left alone. For "missing value" the option must stay
            // last: anything appended would be taken as its value and the error would not occur.
            if (std::find(args.begin(), args.end(), "--frames") == args.end()) {
                args.push_back("--frames");
                args.push_back("600");
            }
        }
        auto r = runGame(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.errorMentions), std::string::npos) << r.err;
    }
}

TEST(Runner, StartSceneBeginsThere) {
    std::string dir = makeTempDir("start");
    auto r = runGame({"--headless", "--data-dir", dir, "--start-scene", "Level Selection", "--until-scene",
                      "Level Selection"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The starting scene counts as reached after the first frame, so the lowest count is 1, not 0.
    EXPECT_EQ(framesReached(r.err), 1);
    EXPECT_EQ(r.err.find("scene 'Splash' loaded"), std::string::npos);
}

TEST(Runner, LevelOptionPlaysThatLevelAtOnce) {
    std::string dir = makeTempDir("level");
    auto r = runGame({"--headless", "--data-dir", dir, "--level", "3", "--until-scene", "Game Play", "--dump-prefs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(framesReached(r.err), 1);
    EXPECT_EQ(r.err.find("scene 'Splash' loaded"), std::string::npos);
    EXPECT_NE(r.out.find("\"Level\":3"), std::string::npos) << r.out;
    // Playing level 3 directly must not unlock it or the levels before it.
    EXPECT_NE(r.out.find("\"UnlockedLevel\":1"), std::string::npos) << "as the level selection leaves it";
}

TEST(Runner, MalformedSceneIsNamedAndTheRunningSceneStays) {
    // A copy of the game's data with a broken main menu scene.
    std::string assets = makeTempDir("assets");
    // The whole data tree is copied so that the one scene overwritten below is the only difference
    // from the real data.
    fs::copy(BAYLINE_SOURCE_DATA_DIR, assets, fs::copy_options::recursive);
    writeFile(assets + "/scenes/Vehicle Selection.json",
              R"({"objects": [{"name": "Menu", "components": [{"type": "Splash", "speed": 3}]}]})");
    std::string dir = makeTempDir("broken");
    // 240 frames are four seconds, past the roughly 180 at which the splash moves on, so the
    // broken scene is tried before the limit ends the run with status 3.
    auto r = runGame({"--headless", "--data-dir", dir, "--assets", assets, "--frames", "240", "--until-scene",
                      "Vehicle Selection"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("scenes/Vehicle Selection.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Splash.speed"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("active scene is 'Splash'"), std::string::npos) << r.err;
}

// SDL and epoxy are opened at their first use: a headless run, which never opens a
// window, a sound device or a GL context, never loads them (nor the libraries SDL
// needs); a windowed run opens both and draws. The loader names every file it maps.
TEST(Runner, OnlyAWindowOpensSdlAndGl) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool opened;
    };
    const Case cases[] = {
        {"headless level", {"--headless", "--level", "1", "--frames", "120"}, false},
        {"headless splash", {"--headless", "--frames", "30"}, false},
        {"window", {"--until-first-frame"}, true},
    };
    for (const Case& c : cases) {
        std::string dir = makeTempDir("libs");
        std::vector<std::string> args = {"--data-dir", dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // LD_DEBUG=files makes the dynamic loader write its trace to standard error, which is why
        // the library names are searched for in r.err.
        auto r = runGame(args, {{"LD_DEBUG", "files"}, {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}});
        // The loader's trace is long, so only its start is shown on failure.
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err.substr(0, 2000);
        bool sdl = r.err.find("file=libSDL2") != std::string::npos;
        bool epoxy = r.err.find("file=libepoxy") != std::string::npos;
        EXPECT_EQ(sdl, c.opened) << c.what;
        EXPECT_EQ(epoxy, c.opened) << c.what;
        // libpulse stands for the libraries that SDL brings in with it.
        EXPECT_EQ(r.err.find("file=libpulse") != std::string::npos, c.opened) << c.what;
    }
}

TEST(Runner, WindowedRunSavesAScreenshotOfTheFrame) {
    std::string dir = makeTempDir("window");
    writeFile(dir + "/s.script", "wait 0.2\nscreenshot " + dir + "/shot.png\nquit\n");
    // Mesa's GL driver keeps a few allocations until the process ends; in the
    // sanitizer build leak checking of the windowed child would report the driver,
    // not the game, so it is off for this one run (address errors still abort).
    auto r = runGame({"--data-dir", dir, "--script", dir + "/s.script"},
                     {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string png = readFile(dir + "/shot.png");
    // The size reads below touch bytes 16 to 23, so the file must be longer than that before they
    // run.
    ASSERT_GT(png.size(), 24u) << r.err;
    // Byte 0 of a PNG is a non-text marker; the letters follow it.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // PNG stores integers with the high byte first: 00 00 05 00 is 5 * 256 = 1280. The cast to
    // uint8_t keeps bytes above 127 from being sign-extended where char is signed.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    // The width follows the 8-byte signature and the chunk's 4-byte length and 4-byte type, hence
    // offset 16.
    EXPECT_EQ(be32(16), 1280u); // IHDR width
    EXPECT_EQ(be32(20), 720u);  // IHDR height
}
