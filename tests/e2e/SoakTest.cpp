// A long session in one process: the autopilot drives level after level, the results
// screen's next button leads on, and after the last level the player goes back
// through the garage and the level selection to level 1. Every drive must end
// completed, in order, with nothing logged as an error; under the sanitizer build a
// bad access or anything left unfreed at exit fails it too. Memory that grows with
// the levels played while the game runs is what bench/SoakBench.cpp measures.
//
// BAYLINE_SOAK_LEVELS sets the length (default: one round of the levels and the way
// back to level 1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/SoakScript.h"

namespace bl::test {
namespace {

int soakLevels() {
    const char* v = std::getenv("BAYLINE_SOAK_LEVELS");
    const int n = v && *v ? std::atoi(v) : kLastLevel + 1;
    return n > 0 ? n : kLastLevel + 1;
}

// Names of the completed levels' events in the analytics outbox, in order, and the
// names of any other level outcome.
struct Outcomes {
    std::vector<std::string> completed, other;
};

Outcomes levelOutcomes(const std::string& outbox) {
    Outcomes o;
    std::istringstream in(outbox);
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(e.is_object()) << "a broken outbox line: " << line;
        if (!e.is_object() || e.value("type", "") != "progression") continue;
        const std::string status = e.value("status", "");
        const std::string name = e["progression"].is_array() && !e["progression"].empty() &&
                                         e["progression"][0].is_string()
                                     ? e["progression"][0].get<std::string>()
                                     : "";
        if (status == "complete" && name.rfind("Mission_Complete", 0) == 0) o.completed.push_back(name);
        else if (status == "fail") o.other.push_back(name);
    }
    return o;
}

TEST(SoakTest, AutopilotPlaysLevelAfterLevelAndRoundAgainWithoutErrors) {
    const int levels = soakLevels();
    SCOPED_TRACE("BAYLINE_SOAK_LEVELS=" + std::to_string(levels));
    const std::string dir = makeTempDir("soak");
    writeFile(dir + "/session.script", sessionScript(levels));
    const auto r = runGame({"--headless", "--data-dir", dir, "--autopilot", "--seed", "17", "--script",
                            dir + "/session.script"});
    ASSERT_EQ(r.status, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);

    // Nothing went wrong on the way: no error in the developer log, no sanitizer report.
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);) {
        EXPECT_NE(line.rfind("[error]", 0), 0u) << line;
        EXPECT_EQ(line.find("Sanitizer"), std::string::npos) << line;
        EXPECT_EQ(line.find("runtime error:"), std::string::npos) << line;
    }

    // Every drive ended completed, in the order of the session.
    const Outcomes o = levelOutcomes(readFile(dir + "/analytics.jsonl"));
    std::vector<std::string> wanted;
    for (int n = 0; n < levels; ++n) wanted.push_back("Mission_Complete" + std::to_string(sessionLevelOf(n)));
    EXPECT_EQ(o.completed, wanted);
    EXPECT_TRUE(o.other.empty()) << o.other.front();

    // The store at the end agrees: the last level played, everything unlocked once a
    // round is done, and the wallet fully credited.
    ASSERT_NE(r.out.find('{'), std::string::npos) << r.out;
    const auto prefs = nlohmann::json::parse(r.out.substr(r.out.find('{')), nullptr, false);
    ASSERT_TRUE(prefs.is_object()) << r.out;
    EXPECT_EQ(prefs.value("Level", 0), sessionLevelOf(levels - 1));
    EXPECT_EQ(prefs.value("UnlockedLevel", 0), levels >= kLastLevel ? kLastLevel + 1 : levels + 1);
    EXPECT_EQ(prefs.value("GameOver", ""), "LevelComplete");
    EXPECT_EQ(prefs.value("TotalEarning", -1), prefs.value("TempTotalEarning", -2));
}

} // namespace
} // namespace bl::test
