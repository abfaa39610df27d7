// The QA script's pointer, wheel and object-report lines: what they read as, and
// the lines that must be refused with the line number.
#include <gtest/gtest.h>

#include "app/Script.h"

namespace bl::app {
namespace {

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
    EXPECT_EQ(p.commands[1].x, -5);
    EXPECT_EQ(p.commands[1].y, 700);
    EXPECT_EQ(p.commands[2].kind, K::PointerUp);
    EXPECT_EQ(p.commands[2].line, 3);
    EXPECT_EQ(p.commands[3].kind, K::Wheel);
    EXPECT_EQ(p.commands[3].floatValue, -2.5f);
    EXPECT_EQ(p.commands[4].kind, K::DumpTagged);
    EXPECT_EQ(p.commands[4].name, "Player");
    EXPECT_EQ(p.commands[0].intValue, 0) << "the mouse unless told";
    EXPECT_EQ(p.commands[5].intValue, 2) << "a second finger";
}

TEST(ScriptPointer, MalformedLinesAreRefusedWithTheirLine) {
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
