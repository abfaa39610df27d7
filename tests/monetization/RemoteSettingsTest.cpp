// Remote settings: typed values, defaults, and the order in which sources override.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/log/Log.h"
#include "platform/services/RemoteSettings.h"
#include "support/Process.h"

namespace bl {
namespace {

namespace fs = std::filesystem;
using test::makeTempDir;
using test::writeFile;

// Every test starts with an empty settings store and with this fixture installed as the log sink,
// so the warnings it counts come from its own calls.
class RemoteSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemoteSettings::clear();
        log::setStderr(false);
        // The sink is a plain callback, so the lambda captures nothing and gets the fixture back
        // through the `self` pointer. Lines below Warn are dropped; otherwise they would upset the
        // tests that compare the exact number of warnings.
        log::setSink(
            [](log::Level l, std::string_view s, void* self) {
                if (l >= log::Level::Warn) static_cast<RemoteSettingsTest*>(self)->warnings.emplace_back(s);
            },
            this);
        dir = makeTempDir("remote");
    }
    void TearDown() override {
        // The sink holds a raw pointer to this fixture, which is destroyed after TearDown, so it
        // has to be detached here.
        log::setSink(nullptr, nullptr);
        log::setStderr(true);
        RemoteSettings::clear();
    }
    std::string file(const std::string& name, const std::string& text) {
        std::string p = dir + "/" + name;
        writeFile(p, text);
        return p;
    }
    std::vector<std::string> warnings;
    std::string dir;
};

TEST_F(RemoteSettingsTest, TypedValuesWithTheCallersDefault) {
    ASSERT_TRUE(RemoteSettings::mergeText(R"({
        "i": 7, "neg": -3, "whole": 3.0, "half": 2.5, "big": 4294967296, "flag": true, "zero": 0,
        "text": "0,1,2", "null": null, "list": [1] })",
                                          "test"));
    struct IntCase {
        const char* key;
        int want;
    };
    // A whole 3.0 counts as 3, but 2.5 is not cut to 2. 4294967296 is 2^32, whose low 32 bits are
    // all zero: plain truncation would give 0, so getting -1 shows that the range is checked.
    for (auto c : {IntCase{"i", 7}, IntCase{"neg", -3}, IntCase{"whole", 3}, IntCase{"half", -1},
                   IntCase{"big", -1}, IntCase{"flag", 1}, IntCase{"text", -1}, IntCase{"absent", -1},
                   IntCase{"null", -1}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(RemoteSettings::getInt(c.key, -1), c.want);
    }
    EXPECT_TRUE(RemoteSettings::getBool("flag", false));
    EXPECT_TRUE(RemoteSettings::getBool("i", false));
    // The default is the opposite of the expected result, so false can only come from the stored
    // 0.
    EXPECT_FALSE(RemoteSettings::getBool("zero", true));
    EXPECT_TRUE(RemoteSettings::getBool("text", true)) << "a string is not a boolean: the default";
    EXPECT_FALSE(RemoteSettings::getBool("absent", false));
    EXPECT_EQ(RemoteSettings::getString("text", "d"), "0,1,2");
    EXPECT_EQ(RemoteSettings::getString("i", "d"), "d");
    EXPECT_EQ(RemoteSettings::getString("list", "d"), "d");
    EXPECT_EQ(RemoteSettings::getString("absent", "d"), "d");

    // Each key read with the wrong kind is reported once, not on every read.
    const size_t n = warnings.size();
    // 'half' was already read in the table above, so its warning is among the first n. This read
    // must return its own default, 0, without adding another.
    EXPECT_EQ(RemoteSettings::getInt("half", 0), 0);
    EXPECT_EQ(warnings.size(), n);
    EXPECT_THAT(warnings, ::testing::Contains(::testing::HasSubstr("'half'")));
}

// The game's own file, then the one in the data directory, then --remote-settings.
TEST_F(RemoteSettingsTest, LaterSourcesOverrideEarlierOnes) {
    // "a" is in one file, "b" in two and "c" in all three, so reading 1, 2 and 3 shows that
    // merging goes key by key: a later file replaces only the keys it names.
    std::string game = file("game.json", R"({"a": 1, "b": 1, "c": 1})");
    std::string data = file("data.json", R"({"b": 2, "c": 2})");
    std::string cli = file("cli.json", R"({"c": 3})");
    EXPECT_TRUE(RemoteSettings::mergeFile(game, false));
    EXPECT_TRUE(RemoteSettings::mergeFile(data, false));
    EXPECT_TRUE(RemoteSettings::mergeFile(cli, true));
    EXPECT_EQ(RemoteSettings::getInt("a", 0), 1);
    EXPECT_EQ(RemoteSettings::getInt("b", 0), 2);
    EXPECT_EQ(RemoteSettings::getInt("c", 0), 3);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(RemoteSettingsTest, MalformedOrMissingFileIsLoggedAndTheValuesBeforeItStand) {
    struct Case {
        const char* name;
        std::string text; // empty: no file
        bool missingIsError;
        size_t warns;
    };
    const Case cases[] = {
        {"not JSON", "{\"admobStatus\": tru", false, 1},
        {"an array", "[1, 2]", false, 1},
        {"a number", "42", false, 1},
        {"missing, optional", "", false, 0},
        {"missing, asked for", "", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are reset for each row; values left by the previous row could hide a base file that
        // failed to load.
        RemoteSettings::clear();
        warnings.clear();
        RemoteSettings::mergeFile(file("base.json", R"({"admobStatus": true})"), false);
        // A row with empty text gets a path that is never written, which makes it the missing-file
        // case.
        std::string p = c.text.empty() ? dir + "/absent.json" : file("bad.json", c.text);
        // The result is false even for an optional file that is missing; `missingIsError` changes
        // only whether that is logged.
        EXPECT_FALSE(RemoteSettings::mergeFile(p, c.missingIsError));
        // The default is false, so true must come from base.json. The first row breaks off inside
        // this very key, so half-parsed input must not touch it.
        EXPECT_TRUE(RemoteSettings::getBool("admobStatus", false));
        EXPECT_FALSE(RemoteSettings::getBool("unityStatus", false));
        EXPECT_EQ(warnings.size(), c.warns);
        if (c.warns) {
            EXPECT_THAT(warnings[0], ::testing::HasSubstr(p));
        }
    }
}

TEST_F(RemoteSettingsTest, RefreshRereadsFilesAndKeepsTheLastGoodValues) {
    std::string p = file("live.json", R"({"AdsSequence": "1,2", "unityStatus": true})");
    RemoteSettings::mergeFile(p, false);
    RemoteSettings::mergeText(R"({"extra": 5})", "fetched");

    // The new text drops unityStatus. Refresh has to rebuild the values from their sources,
    // because merging over the old ones would keep the removed key.
    writeFile(p, R"({"AdsSequence": "2,1"})");
    RemoteSettings::refresh();
    EXPECT_EQ(RemoteSettings::getString("AdsSequence", ""), "2,1");
    EXPECT_FALSE(RemoteSettings::getBool("unityStatus", false)) << "a key removed from the file is gone";
    EXPECT_EQ(RemoteSettings::getInt("extra", 0), 5) << "a text source survives the refresh";

    writeFile(p, R"({"AdsSequence": )"); // half written
    RemoteSettings::refresh();
    // The value kept is "2,1" from the last successful read, not "1,2" from the first.
    EXPECT_EQ(RemoteSettings::getString("AdsSequence", ""), "2,1");
    EXPECT_FALSE(warnings.empty());

    // A deleted file is treated differently from a broken one: its values go away and the caller's
    // default shows again, while the text source stays.
    fs::remove(p);
    RemoteSettings::refresh();
    EXPECT_EQ(RemoteSettings::getString("AdsSequence", "built-in"), "built-in");
    EXPECT_EQ(RemoteSettings::getInt("extra", 0), 5);
}

TEST_F(RemoteSettingsTest, RefreshOfAFileTurnedIntoAPipeKeepsTheLastGoodValues) {
    std::string p = file("live.json", R"({"AdsSequence": "1,2"})");
    RemoteSettings::mergeFile(p, false);
    // The regular file has to go first, as mkfifo fails on a path that already exists.
    fs::remove(p);
    ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);

    RemoteSettings::refresh(); // nobody writes to the pipe: reading it would never end
    EXPECT_EQ(RemoteSettings::getString("AdsSequence", ""), "1,2");
    ASSERT_FALSE(warnings.empty());
    EXPECT_THAT(warnings.back(), ::testing::HasSubstr("not a regular file"));
}

} // namespace
} // namespace bl
