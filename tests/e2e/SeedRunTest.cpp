// Every launch without --seed plays a different game, and says which: the seed in
// the log repeats the run.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "support/Process.h"

namespace bl::test {
namespace {

struct Launch {
    std::string seed;   // from the log
    std::string pickup; // where level 13's first pick-up bay is
};

Launch playLevel13(const std::vector<std::string>& extra) {
    std::string dir = makeTempDir("seed");
    writeFile(dir + "/s.script", "wait 0.1\ndump-tagged StartPoint\nquit\n");
    std::vector<std::string> args{"--headless", "--data-dir",     dir, "--level", "13",
                                  "--script",   dir + "/s.script"};
    args.insert(args.end(), extra.begin(), extra.end());
    ProcessResult r = runGameUnseeded(args);
    EXPECT_EQ(r.status, 0) << r.err;
    Launch l;
    std::smatch m;
    if (std::regex_search(r.err, m, std::regex("seed ([0-9]+)"))) l.seed = m[1];
    if (std::regex_search(r.out, m, std::regex("\"position\":\\[[^\\]]*\\]"))) l.pickup = m[0];
    EXPECT_FALSE(l.seed.empty()) << r.err;
    EXPECT_FALSE(l.pickup.empty()) << r.out;
    return l;
}

TEST(SeedRun, EachLaunchDrawsItsOwnSeedAndTheLoggedSeedRepeatsTheRun) {
    std::set<std::string> seeds, pickups;
    Launch first;
    for (int i = 0; i < 4; ++i) {
        Launch l = playLevel13({});
        if (i == 0) first = l;
        seeds.insert(l.seed);
        pickups.insert(l.pickup);
    }
    EXPECT_EQ(seeds.size(), 4u);
    // Twenty parking points: four launches all starting at one would be a 1 in 8000 chance.
    EXPECT_GT(pickups.size(), 1u);
    Launch again = playLevel13({"--seed", first.seed});
    EXPECT_EQ(again.seed, first.seed);
    EXPECT_EQ(again.pickup, first.pickup);
}

} // namespace
} // namespace bl::test
