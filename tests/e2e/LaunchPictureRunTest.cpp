// The launch picture in the real game (Mesa's software renderer, offscreen window):
// the first start keeps its splash as drawn, the next one shows it as its first
// frame, and a picture of another window size, cut short or overwritten with
// garbage is not shown: the splash is drawn, and the file is made good again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/Image.h"
#include "support/Process.h"

namespace fs = std::filesystem;
using bl::test::Image;
using bl::test::kWindowedEnv;
using bl::test::loadPng;
using bl::test::makeTempDir;
using bl::test::readFile;
using bl::test::runGame;
using bl::test::writeFile;

namespace {

struct Start {
    int status = -1;
    std::string log;
    Image first, later; // the first frame, and one a few frames on
};

// One start in `dir`, the window w x h: screenshots of its first frame and of one
// a few frames later, then it quits.
Start start(const std::string& dir, int w, int h) {
    const std::string shot0 = dir + "/first.png", shot1 = dir + "/later.png";
    fs::remove(shot0);
    fs::remove(shot1);
    writeFile(dir + "/shots.script", "screenshot " + shot0 + "\nwait 0.05\nscreenshot " + shot1 + "\nquit\n");
    fs::remove(dir + "/log.txt");
    auto r = runGame({"--data-dir", dir, "--fixed-step", "--window",
                      std::to_string(w) + "x" + std::to_string(h), "--script", dir + "/shots.script"},
                     kWindowedEnv);
    Start s;
    s.status = r.status;
    s.log = readFile(dir + "/log.txt");
    s.first = loadPng(shot0);
    s.later = loadPng(shot1);
    return s;
}

bool shown(const Start& s) {
    return s.log.find("launch picture shown") != std::string::npos;
}
bool kept(const Start& s) {
    return s.log.find("launch picture kept") != std::string::npos;
}

int bytesDifferent(const Image& a, const Image& b, int& worst) {
    worst = 0;
    if (a.rgba.size() != b.rgba.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        const int d = std::abs(int(a.rgba[i]) - int(b.rgba[i]));
        n += d > 0;
        worst = std::max(worst, d);
    }
    return n;
}

} // namespace

TEST(LaunchPictureRun, SecondStartShowsTheSplashAsFirstDrawn) {
    const std::string dir = makeTempDir("launch-run");
    const std::string file = dir + "/launch-picture.bin";
    constexpr int w = 640, h = 360;
    const uintmax_t whole = 40 + uintmax_t(w) * h * 4;

    const Start first = start(dir, w, h);
    ASSERT_EQ(first.status, 0) << first.log;
    if (first.first.empty()) GTEST_SKIP() << "no window here";
    EXPECT_FALSE(shown(first));
    EXPECT_TRUE(kept(first)) << first.log;
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), whole);

    const Start second = start(dir, w, h);
    ASSERT_EQ(second.status, 0) << second.log;
    EXPECT_TRUE(shown(second)) << second.log;
    EXPECT_FALSE(kept(second));
    // The picture is the splash as the first start drew it from its second frame
    // on; the very first drawn frame's text samples a copy of its glyphs, whose
    // filter weights may round one level apart, and so does the renderer's first
    // frame after the picture.
    int worst = 0;
    EXPECT_EQ(bytesDifferent(second.first, first.later, worst), 0) << "worst " << worst;
    for (const Image* drawn : {&first.first, &second.later}) {
        const int off = bytesDifferent(second.first, *drawn, worst);
        EXPECT_GE(off, 0);
        EXPECT_LE(worst, 1);
        EXPECT_LE(off, w * h / 500);
    }

    // Another window size: drawn, and the picture made for that size.
    const Start tall = start(dir, h, w);
    ASSERT_EQ(tall.status, 0) << tall.log;
    EXPECT_FALSE(shown(tall));
    EXPECT_TRUE(kept(tall));
    EXPECT_EQ(fs::file_size(file), whole);
    EXPECT_EQ(tall.first.width, h);

    // A damaged file is drawn over and made whole again; the start after shows it.
    std::string bytes = readFile(file);
    ASSERT_EQ(bytes.size(), whole);
    std::mt19937 rng(11);
    std::string noise(bytes.size(), '\0');
    for (char& c : noise)
        c = char(rng());
    for (const std::string& damaged : {bytes.substr(0, bytes.size() / 2), noise}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        const Start again = start(dir, h, w);
        ASSERT_EQ(again.status, 0) << again.log;
        EXPECT_FALSE(shown(again));
        EXPECT_TRUE(kept(again));
        EXPECT_EQ(fs::file_size(file), whole);
        EXPECT_EQ(bytesDifferent(again.first, tall.first, worst), 0) << "worst " << worst;
    }
    const Start mended = start(dir, h, w);
    EXPECT_TRUE(shown(mended)) << mended.log;
    EXPECT_EQ(bytesDifferent(mended.first, tall.later, worst), 0) << "worst " << worst;
}

// A run that stops after its first frame still keeps it (drawn once more at the end,
// unshown), and the next such run shows it.
TEST(LaunchPictureRun, RunsStoppingAtTheFirstFrameKeepAndShowIt) {
    const std::string dir = makeTempDir("launch-first");
    const std::vector<std::string> args = {"--data-dir", dir, "--until-first-frame", "--window", "320x180"};
    auto a = runGame(args, kWindowedEnv);
    ASSERT_EQ(a.status, 0) << a.err;
    if (a.err.find("first frame presented") == std::string::npos) GTEST_SKIP() << "no window here";
    EXPECT_EQ(a.out, "first frame\n");
    EXPECT_NE(a.err.find("launch picture kept (320x180)"), std::string::npos) << a.err;
    auto b = runGame(args, kWindowedEnv);
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.out, "first frame\n");
    EXPECT_NE(b.err.find("launch picture shown (320x180)"), std::string::npos) << b.err;
    EXPECT_EQ(b.err.find("launch picture kept"), std::string::npos) << b.err;
}
