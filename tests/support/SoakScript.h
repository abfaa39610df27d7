#pragma once
// The QA script of a long session from a fresh install, shared by the soak test and
// the soak benchmark: the splash, the garage, level 1, then level after level as a
// player presses through the results; after the last level back through the garage
// and the level selection to level 1.
#include <set>
#include <sstream>
#include <string>

namespace bl::test {

inline constexpr int kLastLevel = 15;

// The level the n-th drive (from 0) of a session plays.
inline int sessionLevelOf(int n) { return n % kLastLevel + 1; }

// `levels` drives; "dump-prefs" runs on the results screen of each drive whose
// 1-based number is in `dumpAfter`, followed by a few seconds on that screen so an
// observer can look at the process there, and once more at the end.
inline std::string sessionScript(int levels, const std::set<int>& dumpAfter = {}) {
    std::ostringstream s;
    auto fromGarageToLevel1 = [&] {
        s << "until-scene Vehicle Selection\n"
             "call CarChange.NextBtnFun\n"
             "until-scene Level Selection\n"
             "call LevelSelection.LoadLevel 1\n"
             "until-scene Game Play\n";
    };
    fromGarageToLevel1();
    for (int n = 0; n < levels; ++n) {
        // The figures count for a few seconds before the next button shows.
        s << "until-scene Game Over 900\nwait 8\n";
        if (dumpAfter.count(n + 1)) s << "dump-prefs\nwait 5\n";
        if (n + 1 == levels) break;
        if (sessionLevelOf(n) == kLastLevel) {
            s << "call GameOver.MainMenu\n";
            fromGarageToLevel1();
        } else {
            s << "call GameOver.NextButton\nuntil-scene Game Play\n";
        }
    }
    s << "dump-prefs\nquit\n";
    return s.str();
}

} // namespace bl::test
