#pragma once
// The level selection screen: a scrolling row of the fifteen level buttons. Every
// level up to "UnlockedLevel" can be chosen; the highest unlocked one carries the
// current-level marker and shakes, the ones below it show as finished with three
// stars. Choosing a level stores it in "Level" and opens "Game Play".
//
// Each button has, by child index: 0 the current-level marker, 1 (its art, left
// alone), 2 the lock icon, 3 the number label, 4 the star group of three slots
// whose child 0 is the filled star. The scene starts every button locked.
//
// After the last level is completed "UnlockedLevel" is one more than there are
// levels: then the whole row shows as finished (every level open with its stars,
// no marker, nothing shaking) and any level can be replayed.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "results/LevelScrollbar.h"

namespace bl {

class LevelSelection : public Component {
public:
    Ref<SceneObject> loading;                  // loading overlay, shown before a scene load
    std::vector<Ref<SceneObject>> levelsHolder; // the level buttons; entry i is level i + 1
    int32_t unlockLevelNum = 0;                 // "UnlockedLevel" as the screen opened
    int32_t levelNumber = 0;                    // the level last chosen
    Ref<LevelScrollbar> horizontalscr;

    void awake() override;
    void start() override;

    // A level button, with its number from 1.
    void LoadLevel(int levelNum);

    // The stored key of the most stars a level has earned, "Stars<N>": the results
    // screen keeps the best, and a finished level's card shows that many (three
    // for a level finished before the stars were kept).
    static std::string starsKey(int level);
    static int32_t bestStars(int level);
    void BackButton();

    static void reflect(Reflection<LevelSelection>& r);

private:
    void unlockLevels(int num);
    int levelCount() const { return int(levelsHolder.size()); }
};

} // namespace bl
