// The window options of the command line: what a tester types is what the run gets,
// and a mistyped size is refused with a message instead of opening a broken window.
#include <gtest/gtest.h>

#include "app/Options.h"

using bl::app::parseOptions;

TEST(Options, WindowSizeAndStepDefaults) {
    auto r = parseOptions({});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.windowWidth, 1280);
    EXPECT_EQ(r.options.windowHeight, 720);
    EXPECT_FALSE(r.options.fixedStep);
    EXPECT_FALSE(r.options.untilFirstFrame);
}

TEST(Options, WindowSizeIsWidthByHeight) {
    struct Case {
        const char* text;
        int w, h;
    };
    for (Case c : {Case{"720x1280", 720, 1280}, Case{"16x16", 16, 16}, Case{"16384x900", 16384, 900}}) {
        SCOPED_TRACE(c.text);
        auto r = parseOptions({"--window", c.text, "--fixed-step", "--until-first-frame"});
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.options.windowWidth, c.w);
        EXPECT_EQ(r.options.windowHeight, c.h);
        EXPECT_TRUE(r.options.fixedStep);
        EXPECT_TRUE(r.options.untilFirstFrame);
    }
}

TEST(Options, BadWindowSizesAreRefused) {
    for (const char* bad : {"", "720", "720x", "x1280", "720X1280", "720x1280x2", "-720x1280", "15x100", "100x16385",
                            "99999999999999999999x100", "7 20x1280", "720x1280 "}) {
        SCOPED_TRACE(bad);
        auto r = parseOptions({"--window", bad});
        EXPECT_NE(r.error.find("--window"), std::string::npos) << r.error;
    }
    EXPECT_NE(parseOptions({"--window"}).error.find("needs a value"), std::string::npos);
}
