// The real game keeps the player's saved settings across a restart: the graphics
// level, shadows, steering style and sensitivity are in force from the start,
// before anyone opens the settings panel.
#include <gtest/gtest.h>

#include <string>

#include "support/Process.h"

namespace bl::test {
namespace {

std::string settingsLine(const std::string& dir) {
    std::string log = readFile(dir + "/log.txt");
    size_t at = log.rfind("settings: ");
    if (at == std::string::npos) return {};
    return log.substr(at, log.find('\n', at) - at);
}

TEST(SettingsRun, SavedChoicesAreInForceFromTheStart) {
    std::string dir = makeTempDir("settings");
    auto fresh = runGame({"--headless", "--data-dir", dir, "--frames", "1"});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(settingsLine(dir), "settings: graphics LOW, shadows on, steering BUTTON, sensitivity 0.4, music volume 1")
        << "nothing saved: the panel's first-run choices";

    writeFile(dir + "/save.script",
              "set-int FirstRunSet 1\nset-int Graphics 2\nset-int Controls 2\nset-int Shadow 0\n"
              "set-float Sensitivity 0.75\nset-float GameSound 0.5\nquit\n");
    auto save = runGame({"--headless", "--data-dir", dir, "--script", dir + "/save.script"});
    ASSERT_EQ(save.status, 0) << save.err;

    auto again = runGame({"--headless", "--data-dir", dir, "--frames", "1"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(settingsLine(dir),
              "settings: graphics HIGH, shadows off, steering TILT, sensitivity 0.75, music volume 0.5");
}

} // namespace
} // namespace bl::test
