// The settings' two volumes in what the game really sends to the sound card: the
// level played in a window with SDL's disk audio driver, which writes the mixed
// output to a file. SOUND at 0 silences the engine and the horn, MUSIC at 0 the
// music; with both at 0 the level is silent, with SOUND up it is loud.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/RequireGl.h"

using bl::test::makeTempDir;
using bl::test::runGame;
using bl::test::writeFile;

namespace {

struct Case {
    float effects, music;
    bool heard;
    const char* what;
};

class SoundBuses : public ::testing::TestWithParam<Case> {};

// The loudest sample of the float stereo stream the disk driver wrote.
float peakOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    float peak = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        float v;
        std::memcpy(&v, bytes.data() + i, 4);
        if (std::isfinite(v)) peak = std::max(peak, std::fabs(v));
    }
    return bytes.size() >= 48000 * 8 ? peak : -1; // -1: less than a second was written
}

TEST_P(SoundBuses, TheVolumesReachTheSoundCard) {
    const Case c = GetParam();
    std::string dir = makeTempDir("soundbus");
    writeFile(dir + "/prep.script", "set-int FirstRunSet 1\nset-float ClickSound " +
                                        std::to_string(c.effects) + "\nset-float GameSound " +
                                        std::to_string(c.music) +
                                        "\nset-int Level 1\nset-int Vehicle 1\nset-int On 1\nquit\n");
    ASSERT_EQ(runGame({"--headless", "--data-dir", dir, "--script", dir + "/prep.script"}).status, 0);
    // The engine runs on the gas and the horn sounds twice.
    writeFile(dir + "/play.script", "draw off\nwait 0.5\nkey down up\ncall HoodScript.HornFun\nwait 1\n"
                                    "call HoodScript.HornFun\nwait 1\nquit\n");
    std::string out = dir + "/sound.raw";
    auto r = runGame({"--data-dir", dir, "--start-scene", "Game Play", "--script", dir + "/play.script"},
                     {{"SDL_AUDIODRIVER", "disk"},
                      {"SDL_DISKAUDIOFILE", out},
                      {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}});
    if (r.status != 0 && (r.err.find("run with --headless") != std::string::npos ||
                          r.err.find("renderer:") != std::string::npos))
        BL_SKIP_WITHOUT_GL() << "no OpenGL window can be made here: " << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    float peak = peakOf(out);
    ASSERT_GE(peak, 0) << "the disk driver wrote less than a second of sound";
    if (c.heard)
        EXPECT_GT(peak, 0.01f) << c.what;
    else
        EXPECT_EQ(peak, 0.0f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Level, SoundBuses,
                         ::testing::Values(Case{0, 0, false, "both at 0: no engine, no horn, no music"},
                                           Case{1, 0, true, "the engine and the horn at full"},
                                           Case{0, 1, true, "the music alone"}),
                         [](const auto& info) {
                             return "effects" + std::to_string(int(info.param.effects)) + "music" +
                                    std::to_string(int(info.param.music));
                         });

} // namespace
