// The QA script's commands that look at the scene (waiting for an object to show,
// asking where an interface element was laid out) and its pointer, wheel and
// object-report lines: what they read as, and the lines refused with the line number.
#include <gtest/gtest.h>

#include "app/Script.h"

using bl::app::parseScript;
using bl::app::ScriptCommand;

// Without quotes the path may contain spaces, and a number at the end is taken as the timeout in
// seconds.
TEST(Script, UntilActiveTakesAPathAndAnOptionalTimeout) {
    struct Case {
        const char* line;
        const char* path;
        double timeout;
    };
    // "Side Camera" alone gets the default timeout, and with 30 behind it the path stays the same.
    // "Bus 2" therefore means the object "Bus" with two seconds, not an object named "Bus 2".
    for (Case c : {Case{"until-active Side Camera", "Side Camera", bl::app::kDefaultUntilSceneTimeout},
                   Case{"until-active Side Camera 30", "Side Camera", 30},
                   Case{"until-active HUD/Pause Menu/Resume 0.5", "HUD/Pause Menu/Resume", 0.5},
                   Case{"until-active Bus 2", "Bus", 2}}) {
        SCOPED_TRACE(c.line);
        // The script has no newline at its end, so this also covers a last line that is not
        // terminated.
        auto p = parseScript(c.line, "t");
        ASSERT_EQ(p.error, "");
        ASSERT_EQ(p.commands.size(), 1u);
        EXPECT_EQ(p.commands[0].kind, ScriptCommand::Kind::UntilActive);
        EXPECT_EQ(p.commands[0].name, c.path);
        EXPECT_DOUBLE_EQ(p.commands[0].seconds, c.timeout);
    }
}

// Unlike until-active, rect has no timeout to split off, so spaces belong to the path up to the
// end of the line. A comment and the blanks before it are cut away.
TEST(Script, RectTakesTheWholeRestAsThePath) {
    auto p = parseScript("rect HUD/Controls/Accelerator/Label\nrect Results/Level Total/Figure  # the total\n", "t");
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.commands.size(), 2u);
    EXPECT_EQ(p.commands[0].kind, ScriptCommand::Kind::Rect);
    EXPECT_EQ(p.commands[0].name, "HUD/Controls/Accelerator/Label");
    EXPECT_EQ(p.commands[1].name, "Results/Level Total/Figure");
}

TEST(Script, TextButtonsAndTextsReadAsQuestionsAboutTheFrame) {
    auto p = parseScript("text HUD/Clock\nbuttons\ntexts  # every text\n", "t");
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.commands.size(), 3u);
    EXPECT_EQ(p.commands[0].kind, ScriptCommand::Kind::Text);
    EXPECT_EQ(p.commands[0].name, "HUD/Clock");
    EXPECT_EQ(p.commands[1].kind, ScriptCommand::Kind::Buttons);
    EXPECT_EQ(p.commands[2].kind, ScriptCommand::Kind::Texts);
    // "text" needs a path without empty parts, so a leading or doubled slash is refused. "buttons"
    // and "texts" take no argument, and a stray one is an error instead of being ignored.
    for (const char* bad : {"text", "text /HUD", "text HUD//Clock", "buttons HUD", "texts 3"}) {
        SCOPED_TRACE(bad);
        auto q = parseScript(std::string("wait 1\n") + bad + "\n", "f.script");
        // Position 0 means the message starts with the script's name and line.
        EXPECT_EQ(q.error.rfind("script f.script line 2: ", 0), 0u) << q.error;
        EXPECT_TRUE(q.commands.empty());
    }
}

TEST(Script, DrawSwitchesOnAndOff) {
    auto p = parseScript("draw off\nwait 2\ndraw on\n", "t");
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.commands.size(), 3u);
    EXPECT_EQ(p.commands[0].kind, ScriptCommand::Kind::Draw);
    EXPECT_FALSE(p.commands[0].on);
    // Index 2, because the wait between the two switches is a command of its own.
    EXPECT_EQ(p.commands[2].kind, ScriptCommand::Kind::Draw);
    EXPECT_TRUE(p.commands[2].on);
}

TEST(Script, BadArgumentsNameTheLine) {
    // A trailing number is judged as a timeout even when it is out of range: "Side Camera -1" and
    // "Bus 1e9" are refused instead of becoming longer paths. The slash cases leave an empty part
    // in the path.
    for (const char* bad : {"rect", "rect /HUD", "rect HUD/", "rect HUD//Clock", "until-active",
                            "until-active Side Camera -1", "until-active /Bus 3", "until-active Bus 1e9",
                            "draw", "draw sometimes", "draw on please"}) {
        SCOPED_TRACE(bad);
        auto p = parseScript(std::string("wait 1\n") + bad + "\n", "qa.script");
        // Looser than a comparison with the start of the message: the script name and line number
        // may stand anywhere in it.
        EXPECT_NE(p.error.find("qa.script line 2"), std::string::npos) << p.error;
        EXPECT_TRUE(p.commands.empty());
    }
}
namespace bl::app {
namespace {

// A pointer line takes x, y and an optional pointer number, which is stored in intValue.
TEST(ScriptPointer, PointerWheelAndTagLinesRead) {
    ScriptParse p = parseScript("pointer down 10 20\npointer move -5 700  # off the left edge\npointer up 1279 719\n"
                                "wheel -2.5\ndump-tagged Player\npointer down 5 6 2\n",
                                "t");
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.commands.size(), 6u);
    using K = ScriptCommand::Kind;
    EXPECT_EQ(p.commands[0].kind, K::PointerDown);
    EXPECT_EQ(p.commands[0].x, 10);
    EXPECT_EQ(p.commands[0].y, 20);
    EXPECT_EQ(p.commands[1].kind, K::PointerMove);
    // Coordinates may lie outside the window, so a drag can leave it; they are not clamped to 0.
    EXPECT_EQ(p.commands[1].x, -5);
    EXPECT_EQ(p.commands[1].y, 700);
    EXPECT_EQ(p.commands[2].kind, K::PointerUp);
    // Lines count from 1, so the third line of the script reads 3 although its command has index
    // 2.
    EXPECT_EQ(p.commands[2].line, 3);
    EXPECT_EQ(p.commands[3].kind, K::Wheel);
    // Exact comparison works here because -2.5 has an exact binary form.
    EXPECT_EQ(p.commands[3].floatValue, -2.5f);
    EXPECT_EQ(p.commands[4].kind, K::DumpTagged);
    EXPECT_EQ(p.commands[4].name, "Player");
    EXPECT_EQ(p.commands[0].intValue, 0) << "the mouse unless told";
    EXPECT_EQ(p.commands[5].intValue, 2) << "a second finger";
}

TEST(ScriptPointer, MalformedLinesAreRefusedWithTheirLine) {
    // Coordinates must be whole and fit an int, which rules out 1.5 and 99999999999. The pointer
    // number has an upper limit too: 2 is accepted in the test above, 11 is not.
    const char* bad[] = {"pointer", "pointer press 1 2", "pointer down 1", "pointer down 1 2 11", "pointer down 1 2 x", "pointer down a b",
                         "pointer up 1.5 2", "pointer move 1 99999999999", "wheel", "wheel up", "wheel nan",
                         "dump-tagged"};
    for (const char* line : bad) {
        ScriptParse p = parseScript(std::string("wait 1\n") + line + "\n", "qa.txt");
        EXPECT_EQ(p.error.rfind("script qa.txt line 2: ", 0), 0u) << line << " -> " << p.error;
        EXPECT_TRUE(p.commands.empty()) << line;
    }
}

} // namespace
} // namespace bl::app
