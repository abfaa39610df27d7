// The game binary given bad input at the door: every refusal ends the run with the
// status --help names and a message that says which line or option was wrong.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Process.h"

namespace fs = std::filesystem;
using bl::test::makeTempDir;
using bl::test::runGame;
using bl::test::writeFile;

// Every case runs the game once in its own temp directory, with the same prepared files and a few
// base arguments, and compares the exit status and a piece of stderr. Accepted inputs sit among
// the refused ones to show where the line is drawn: `call?` and a quoted scene name must still end
// with 0.
TEST(BadInputRun, RefusedWithTheStatusAndTheLine) {
    struct Case {
        const char* what;
        std::vector<std::string> args; // "@" stands for the run's temp dir
        std::string script;            // written to @/s.script and passed when not empty
        int status;
        const char* errorMentions;
    };
    // In these cases a bad script or option value expects 2, and an unusable data or assets
    // directory expects 4.
    const Case cases[] = {
        {"script is a directory", {"--script", "@"}, "", 2, "is a directory"},
        {"script is a device", {"--script", "/dev/zero"}, "", 2, "/dev/zero: not a regular file"},
        {"script is missing", {"--script", "@/none.script"}, "", 2, "cannot be read"},
        {"unknown --until-scene", {"--until-scene", "Moon"}, "", 2, "no scene 'Moon'"},
        {"unknown scene in a script", {}, "wait 1\nuntil-scene Moon 1\n", 2, "line 2: no scene 'Moon'"},
        {"call reaching nothing",
         {},
         "wait 0.2\ncall GameOver.MainMenu\nquit\n",
         2,
         "line 2: no live GameOver"},
        {"optional call reaching nothing", {}, "wait 0.2\ncall? GameOver.MainMenu\nquit\n", 0, ""},
        {"quoted scene name", {}, "until-scene \"Vehicle Selection\" 10\nquit\n", 0, ""},
        {"hex wait", {}, "wait 0x10\n", 2, "line 1"},
        {"malformed remote settings",
         {"--remote-settings", "@/rs.json"},
         "",
         2,
         "rs.json: not a JSON object"},
        {"remote settings is a device", {"--remote-settings", "/dev/urandom"}, "", 2, "not a regular file"},
        {"data directory is a file", {"--data-dir", "@/rs.json"}, "", 4, "cannot use data directory"},
        {"data directory is a file, said so", {"--data-dir", "@/rs.json"}, "", 4, "rs.json: not a directory"},
        {"data directory inside a file", {"--data-dir", "@/rs.json/save"}, "", 4, "save: cannot be made"},
        {"assets without a scene list", {"--assets", "@"}, "", 4, "no game data found"},
        {"assets with an empty scene list", {"--assets", "@/assets"}, "", 4, "non-empty array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = makeTempDir("bad-input");
        // Cut off after the colon, so it is malformed as settings. It also serves as the plain
        // file that the data directory cases point at.
        writeFile(dir + "/rs.json", "{\"FreeCash\": ");
        fs::create_directories(dir + "/assets/scenes");
        writeFile(dir + "/assets/scenes/scenes.json", "{\"scenes\": []}");
        // A case with its own --data-dir adds it after this one, and its expected refusal relies
        // on the later value being used.
        std::vector<std::string> args = {"--headless", "--data-dir", dir + "/save", "--frames", "900"};
        for (std::string a : c.args) {
            // "@/rs.json/save" becomes dir + "/rs.json/save", and a bare "@" becomes the directory
            // itself. The loop works on a copy, so the table stays as written.
            if (a.rfind("@", 0) == 0) a = dir + a.substr(1);
            args.push_back(a);
        }
        if (!c.script.empty()) {
            writeFile(dir + "/s.script", c.script);
            args.insert(args.end(), {"--script", dir + "/s.script"});
        }
        auto r = runGame(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // An empty errorMentions is found at position 0, so for accepted inputs this holds
        // whatever was logged.
        EXPECT_NE(r.err.find(c.errorMentions), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("; ignored"), std::string::npos)
            << "a refused input is not 'ignored': " << r.err;
    }
}
