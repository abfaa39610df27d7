// The command table behind the options, the QA script and --help: the README's
// copy of the help, the strict numbers, quoted arguments, and the lines refused.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/Commands.h"
#include "app/Options.h"
#include "app/Runner.h"
#include "app/Script.h"

namespace bl::app {
namespace {

// Returns the text between the two markers, with the four-space indent of a Markdown code block
// taken off. The end marker is tested before a line is added and the start marker after, so
// neither marker ends up in the result. If the end marker is missing, the returned sentence
// differs from the help and shows up in the test's failure output.
std::string readmeHelp() {
    std::ifstream in(BAYLINE_SOURCE_DIR "/README.md");
    std::string line, out;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "<!-- end of bayline --help -->") return out;
        if (inside) out += (line.rfind("    ", 0) == 0 ? line.substr(4) : line) + "\n";
        if (line == "<!-- bayline --help -->") inside = true;
    }
    return "(no complete <!-- bayline --help --> block in README.md)";
}

// The comparison is exact, final newline included, because readmeHelp() ends each collected line
// with one.
TEST(CommandTable, ReadmeShowsTheHelpTheTableMakes) {
    EXPECT_EQ(readmeHelp(), helpText())
        << "README.md's copy of --help differs from the command table: paste the output of "
           "`build/release/bayline --help` between the markers in README.md";
}

TEST(CommandTable, EveryEntryIsListedAndParsable) {
    registerAllTypes();
    for (const Command& c : commandTable()) {
        SCOPED_TRACE(c.name);
        // The help indents a name by two spaces, and a command with arguments must have a space
        // after its name.
        EXPECT_NE(helpText().find(std::string("  ") + c.name + (*c.args ? " " : "")), std::string::npos);
        if (c.where == Command::Where::Option) {
            EXPECT_NE(c.option, nullptr);
            // Addresses are compared, not names: if two options shared a name, the lookup could
            // return only one of them and the other entry would fail here.
            EXPECT_EQ(findOption(c.name), &c);
        } else {
            EXPECT_NE(c.script, nullptr);
            EXPECT_EQ(findScriptCommand(c.name), &c);
        }
    }
}

TEST(CommandTable, NumbersAreDecimalAndWhole) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {{"5", true, 5},      {"0.25", true, 0.25}, {"-1.5", true, -1.5}, {"+2", true, 2},
                          {"1e3", true, 1000}, {".5", true, 0.5},    {"5.", true, 5},      {" 5", false, 0},
                          {"5 ", false, 0},    {"0x10", false, 0},   {"inf", false, 0},    {"nan", false, 0},
                          {"1e999", false, 0}, {"", false, 0},       {"-", false, 0},      {"1e", false, 0},
                          {"1,5", false, 0},   {"5s", false, 0},     {"--5", false, 0},    {".", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No case expects -7, so a parser that reports success without writing its result is
        // caught. What v holds after a refusal is left unchecked.
        double v = -7;
        EXPECT_EQ(parseDecimal(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
    uint64_t n;
    int i;
    // 18446744073709551615 is the largest uint64_t; one more must be refused, not wrapped to 0.
    // The int checks below do the same at -2147483648 and at 2147483648, one past the top.
    EXPECT_TRUE(parseWhole("18446744073709551615", n));
    EXPECT_FALSE(parseWhole("18446744073709551616", n));
    EXPECT_FALSE(parseWhole("+3", n));
    EXPECT_FALSE(parseWhole("-3", n));
    EXPECT_TRUE(parseInt32("-2147483648", i));
    EXPECT_FALSE(parseInt32("2147483648", i));
    EXPECT_FALSE(parseInt32("-", i));
}

TEST(CommandTable, QuotedArgumentsAreTakenWithoutTheirQuotes) {
    // A # inside quotes is text, while the one after the closing quote starts a comment. A
    // backslash keeps an inner quote from ending the argument.
    auto p = parseScript("until-scene \"Vehicle Selection\" 10\n"
                         "until-scene \"Level 2\"\n"
                         "set-string Note \"a # in a note\"  # a comment\n"
                         "set-string Says \"she said \\\"hi\\\"\"\n"
                         "until-active \"HUD/Pause Menu\" 3\n"
                         "screenshot \"/tmp/two words.png\"\n",
                         "q.script");
    // Fatal checks, since the lines below index into the commands and would read past the end
    // after a failed parse.
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.commands.size(), 6u);
    EXPECT_EQ(p.commands[0].name, "Vehicle Selection");
    EXPECT_DOUBLE_EQ(p.commands[0].seconds, 10);
    EXPECT_EQ(p.commands[1].name, "Level 2") << "a quoted number is part of the name";
    EXPECT_DOUBLE_EQ(p.commands[1].seconds, kDefaultUntilSceneTimeout);
    EXPECT_EQ(p.commands[2].text, "a # in a note");
    EXPECT_EQ(p.commands[3].text, "she said \"hi\"");
    EXPECT_EQ(p.commands[4].name, "HUD/Pause Menu");
    EXPECT_EQ(p.commands[5].name, "/tmp/two words.png");
}

TEST(CommandTable, OptionalCallIsMarked) {
    // The types have to be registered before parsing, because a call's target is looked up while
    // the script is read.
    registerAllTypes();
    auto p = parseScript("call? Tutorial.OnSkip\ncall Tutorial.OnSkip\n", "q.script");
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.commands.size(), 2u);
    EXPECT_EQ(p.commands[0].kind, ScriptCommand::Kind::Call);
    EXPECT_TRUE(p.commands[0].optional);
    EXPECT_FALSE(p.commands[1].optional);
}

// The faulty line comes second, after a valid wait, so the message has to count lines correctly.
// The empty command list shows that one bad line discards the good ones too.
TEST(CommandTable, BadScriptLinesAreRefusedWithTheirLine) {
    registerAllTypes();
    // Some of these are close to valid. Quotes keep the space in " 5", which the strict number
    // then refuses; 1e50 fits a double but not a float; and "call?" still needs a target that
    // exists.
    for (const char* bad : {"wait 0x10", "wait \" 5\"", "wait inf", "wait 5s", "wait 1 2", "until-scene",
                            "until-scene \"Game Play", "until-scene \"Game\"Play", "until-scene \"A\" \"B\"",
                            "set-int Level 0x10", "set-int Level 7.5", "set-float Speed 1e50",
                            "set-float Speed nan", "call? Nobody.Method", "call Tutorial.OnSkip now",
                            "key down", "quit now", "screenshot \"\"", "rect \"\""}) {
        SCOPED_TRACE(bad);
        auto p = parseScript(std::string("wait 1\n") + bad + "\n", "qa.script");
        EXPECT_EQ(p.error.rfind("script qa.script line 2: ", 0), 0u) << p.error;
        EXPECT_TRUE(p.commands.empty());
    }
}

TEST(CommandTable, UnknownScenesInAScriptAreNamedWithTheirLine) {
    // Parsing accepts any scene name; checkSceneNames() compares it with the build order
    // afterwards. The two spaces inside the quotes are kept, so this name differs from "Vehicle
    // Selection" and matches only the second list below.
    auto p = parseScript("until-scene Splash 3\nwait 1\nuntil-scene \"Vehicle  Selection\" 5\n", "qa.script");
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(checkSceneNames(p.commands, "qa.script", {"Splash", "Vehicle Selection"}),
              "script qa.script line 3: no scene 'Vehicle  Selection' in the build order");
    EXPECT_EQ(checkSceneNames(p.commands, "qa.script", {"Splash", "Vehicle  Selection"}), "");
}

TEST(CommandTable, BadOptionValuesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // The second member is text the error must contain: the option, the bad value or the reason. A
    // well-formed number can still be refused, as 1e7 seconds is.
    const Case cases[] = {{{"--seconds", " 5"}, "--seconds"},
                          {{"--seconds", "0x10"}, "0x10"},
                          {{"--seconds", "-1"}, "--seconds"},
                          {{"--seconds", "1e7"}, "--seconds"},
                          {{"--frames", "-1"}, "--frames"},
                          {{"--frames", "+5"}, "--frames"},
                          {{"--seed", "1.5"}, "--seed"},
                          {{"--start-scene", ""}, "--start-scene"},
                          {{"--until-scene", ""}, "--until-scene"},
                          {{"--script", ""}, "--script"},
                          {{"--remote-settings", ""}, "--remote-settings"},
                          {{"--seconds"}, "needs a value"},
                          {{"-x"}, "unknown option '-x'"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " '" + c.args[1] + "'" : ""));
        auto r = parseOptions(c.args);
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
    // Asking for help does not end the parse: the options after -h are still read and stored.
    auto r = parseOptions({"-h", "--seconds", "2.5", "--frames", "10", "--seed", "42"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.help);
    // The error check above has to pass first, because seconds and frames are dereferenced here
    // and hold a value only when their option was given.
    EXPECT_DOUBLE_EQ(*r.options.seconds, 2.5);
    EXPECT_EQ(*r.options.frames, 10u);
    EXPECT_EQ(r.options.seed, 42u);
}

} // namespace
} // namespace bl::app
