// A video shown as a level starts takes none of the level's time. On a phone, level
// 1 is played by the autopilot, then again through the results' Restart, which
// shows a 15 s rewarded video over the new level: nobody drives until it has
// closed, as a player could not, and the level still ends with the clock the first
// play left.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "support/Process.h"

namespace fs = std::filesystem;

namespace bl::test {
namespace {

// The game's data with networks that are always loaded and filled, ads of the
// shipped lengths.
std::string alwaysFilledAssets() {
    std::string assets = makeTempDir("level-ads-assets");
    fs::copy(BAYLINE_SOURCE_DATA_DIR, assets,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto cfg = nlohmann::json::parse(readFile(assets + "/config/ads.json"));
    for (auto& n : cfg["networks"]) {
        n["loadDelaySeconds"] = 0;
        n["fillRate"] = 1;
    }
    writeFile(assets + "/config/ads.json", cfg.dump(2));
    return assets;
}

struct Played {
    std::vector<int> timeForStar; // per level played
    std::string log;
};

Played playTwice(const std::string& assets) {
    std::string dir = makeTempDir("level-ads");
    writeFile(dir + "/on.json", R"({"admobStatus": true, "applovinStatus": true, "unityStatus": true})");
    writeFile(dir + "/s.script",
              "set-int On 1\nwait 0.5\nautopilot on\nuntil-scene \"Game Over\" 400\ndump-prefs\n"
              "autopilot off\ncall GameOver.Restart\nwait 15\nautopilot on\n"
              "until-scene \"Game Over\" 400\ndump-prefs\nquit\n");
    ProcessResult r =
        runGame({"--headless", "--seed", "4", "--level", "1", "--platform", "android", "--assets", assets,
                 "--remote-settings", dir + "/on.json", "--data-dir", dir, "--script", dir + "/s.script"});
    EXPECT_EQ(r.status, 0) << r.err;
    Played out;
    out.log = r.err;
    std::regex star("\"TimeForStar\":(-?[0-9]+)");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), star); it != std::sregex_iterator(); ++it)
        out.timeForStar.push_back(std::stoi((*it)[1]));
    return out;
}

TEST(LevelAdRun, AVideoAtTheRestartLeavesTheLevelsClockAlone) {
    Played phone = playTwice(alwaysFilledAssets());
    EXPECT_NE(phone.log.find("shows a rewarded video of 15 s"), std::string::npos)
        << "no video at the restart";
    ASSERT_EQ(phone.timeForStar.size(), 2u);
    EXPECT_GT(phone.timeForStar[0], 15) << "the test needs a clock that a 15 s video could eat into";
    // The video ends within a frame of the script's 15 s wait.
    EXPECT_NEAR(phone.timeForStar[1], phone.timeForStar[0], 1);
}

} // namespace
} // namespace bl::test
