/*
 * Dresses a row of level buttons from the stored progress and opens the level that is picked.
 * awake repairs and reads the highest unlocked number, and start relies on it to open buttons,
 * mark finished levels and scroll the row. A pick is checked against the same number, then logged
 * and stored before the scene changes.
 */
#include "results/LevelSelection.h"

#include <algorithm>
#include <string>

#include "monetization/GameAnalytics.h"
#include "monetization/RemoteValues.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Show.h"
#include "platform/services/Application.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "state/Keys.h"
#include "state/Scenes.h"

namespace bl {

namespace {

constexpr Color kBlack{0, 0, 0, 1};

// Gives null for a null parent or an absent child, so calls can be chained without a test at each
// step.
SceneObject* childOf(SceneObject* o, int index) {
    if (!o) return nullptr;
    Transform* t = o->transform.child(index);
    return t ? &t->object() : nullptr;
}

void blackLabel(SceneObject* button) {
    if (SceneObject* label = childOf(button, 3))
        if (Text* t = label->getComponent<Text>()) t->color = kBlack;
}

} // namespace

void LevelSelection::awake() {
    Application::setSleepTimeout(Application::SleepTimeout::NeverSleep);
    // A fresh install has nothing unlocked yet; so has a store that lost the key
    // or holds a value below 1.
    if (prefs::getInt(keys::UnlockedLevel) < 1) prefs::setInt(keys::UnlockedLevel, 1);
    unlockLevelNum = prefs::getInt(keys::UnlockedLevel);
}

void LevelSelection::start() {
    unlockLevels(unlockLevelNum);
    Time::setTimeScale(1);
    // After the last level the stored number is 16 for fifteen buttons; this holds it to 15.
    levelNumber = std::min(unlockLevelNum, levelCount());
    // Level 6 of 15 scrolls to 0.4, and 16 gives just over 1, which setValue limits to 1. Below
    // level 4 the bar keeps its own starting value.
    if (unlockLevelNum >= 4)
        if (LevelScrollbar* bar = horizontalscr.get())
            bar->setValue(float(unlockLevelNum) / float(keys::kLevelCount));
}

// Works in two passes whose order matters. With 5 unlocked, the first shows the marker on levels 1
// to 5 and the second hides it on 1 to 4, which leaves it on 5 alone. Empty entries in
// levelsHolder are skipped.
void LevelSelection::unlockLevels(int num) {
    const int open = std::clamp(num, 0, levelCount());
    for (int i = 0; i < open; ++i) {
        SceneObject* b = levelsHolder[size_t(i)].get();
        if (!b) continue;
        if (Button* button = b->getComponent<Button>()) button->setEnabled(true);
        show(childOf(b, 0), true);
        show(childOf(b, 2), false);
    }
    // The level to play next; past the last level there is none.
    if (num >= 1 && num <= levelCount())
        if (SceneObject* current = levelsHolder[size_t(num - 1)].get()) {
            blackLabel(current);
            tween::shakeScale(current->transform, 1.0f, Vec3(0.1f), 10, 45, true).loops(-1).target(*current);
        }
    // Every level below the highest unlocked one is finished.
    const int finished = std::clamp(unlockLevelNum - 1, 0, levelCount());
    for (int i = 0; i < finished; ++i) {
        SceneObject* b = levelsHolder[size_t(i)].get();
        if (!b) continue;
        show(childOf(b, 0), false);
        blackLabel(b);
        if (SceneObject* stars = childOf(b, 4)) {
            int shown = 0;
            const int earned = bestStars(i + 1);
            // The count is compared before it goes up: with 2 earned, slots 0 and 1 are filled and
            // slot 2 is switched off.
            for (Transform* slot : stars->transform.children()) show(childOf(&slot->object(), 0), shown++ < earned);
        }
    }
}

std::string LevelSelection::starsKey(int level) { return "Stars" + std::to_string(level); }

int32_t LevelSelection::bestStars(int level) {
    const std::string key = starsKey(level);
    // A stored 0 shows no stars; only a missing key counts as three. A stored 5 is cut to 3.
    return prefs::hasKey(key) ? std::clamp(prefs::getInt(key), 0, 3) : 3;
}

void LevelSelection::LoadLevel(int levelNum) {
    // Locked buttons are disabled; a call for a level that is locked or does not
    // exist (a script, bad scene data) is refused rather than opening a level with
    // whatever "Level" held before.
    if (levelNum < 1 || levelNum > std::min(unlockLevelNum, keys::kLevelCount)) {
        // With 16 unlocked the limit is 15, so level 15 can be replayed and 16 is refused. Nothing
        // has been logged or stored by this point.
        BL_WARN("level selection: level ", levelNum, " cannot be played (unlocked up to ", unlockLevelNum, ")");
        return;
    }
    // Only one of the two is called, so a start is not reported twice from here.
    if (auto* r = RemoteValues::Instance.get()) r->LogLevelStart(levelNum);
    else GameAnalytics::LogLevelStart(levelNum);
    levelNumber = levelNum;
    // Stored before loadScene, so the level scene finds the new number.
    prefs::setInt(keys::Level, levelNum);
    Time::setTimeScale(1);
    show(loading.get(), true);
    loadScene(scenes::GamePlay);
}

void LevelSelection::BackButton() {
    Time::setTimeScale(1);
    show(loading.get(), true);
    loadScene(scenes::VehicleSelection);
}

void LevelSelection::reflect(Reflection<LevelSelection>& r) {
    r.field("loading", &LevelSelection::loading);
    r.field("levelsHolder", &LevelSelection::levelsHolder);
    r.field("horizontalscr", &LevelSelection::horizontalscr);
    r.method("LoadLevel", &LevelSelection::LoadLevel);
    r.method("BackButton", &LevelSelection::BackButton);
}

} // namespace bl
