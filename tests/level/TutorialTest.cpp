// The first-run tutorial of level 1.
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "level/Tutorial.h"
#include "platform/audio/Audio.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"

namespace bl::test {
namespace {

// Controls in the order the hints reveal them.
const std::vector<std::string> kOrder = {"Map",  "Clock", "Pause", "Camera", "Horn",
                                         "Gas",  "Brake", "Left",  "Right",  "Pick and Drop"};

class TutorialTest : public LevelFixture {
protected:
    // Level 1 on a fresh install: "On" was never written.
    void freshLevel1() {
        prefs::setInt(keys::Level, 1);
        prefs::setInt(keys::Vehicle, 1);
        ASSERT_TRUE(world->scenes().loadNow("Game Play")) << world->scenes().lastError();
        frame(2); // the level opens the overlay; the overlay starts on the next frame
    }
    SceneObject* overlay() { return manager().tutorail.get(); }
    SceneObject& child(const std::string& name) {
        Transform* t = nullptr;
        for (Transform* c : overlay()->transform.children())
            if (c->object().name == name) t = c;
        EXPECT_NE(t, nullptr) << name;
        return t->object();
    }
    bool shown(const std::string& label) { return child("Show " + label).activeSelf(); }
    bool hinted(const std::string& label) { return child("Hint " + label).activeSelf(); }
    void tapHint(const std::string& label) {
        for (auto& call : child("Hint " + label).getComponent<Button>()->onClick) EXPECT_TRUE(call.invoke());
    }
    bool controlsOpen() { return hood().controls->object().activeInHierarchy(); }
};

TEST_F(TutorialTest, FreshInstallWalksTheHintsInOrderThenOpensTheControls) {
    freshLevel1();
    ASSERT_TRUE(overlay()->activeInHierarchy());
    EXPECT_FALSE(controlsOpen());
    for (size_t i = 0; i < kOrder.size(); ++i) {
        SCOPED_TRACE(kOrder[i]);
        for (size_t j = 0; j < kOrder.size(); ++j) {
            EXPECT_EQ(shown(kOrder[j]), j <= i) << kOrder[j];
            EXPECT_EQ(hinted(kOrder[j]), j == i) << kOrder[j];
        }
        EXPECT_FALSE(controlsOpen());
        tapHint(kOrder[i]);
        if (i + 1 == kOrder.size()) break;
        EXPECT_FALSE(hinted(kOrder[i]));
        frame(6); // 0.1 s: the next hint is not there yet
        EXPECT_FALSE(shown(kOrder[i + 1]));
        frame(8);
    }
    EXPECT_FALSE(overlay()->activeSelf());
    EXPECT_TRUE(controlsOpen());
    EXPECT_EQ(prefs::getInt(keys::On), 1);

    // The next start of level 1 goes straight to the controls.
    freshLevel1();
    EXPECT_FALSE(overlay()->activeSelf());
    EXPECT_TRUE(controlsOpen());
}

TEST_F(TutorialTest, SkipDuringTheFourthHintClosesEverything) {
    freshLevel1();
    for (int i = 0; i < 3; ++i) {
        tapHint(kOrder[size_t(i)]);
        frame(14);
    }
    ASSERT_TRUE(hinted("Camera"));
    overlay()->getComponent<Tutorial>()->OnSkip();
    EXPECT_FALSE(overlay()->activeSelf());
    EXPECT_TRUE(controlsOpen());
    EXPECT_EQ(prefs::getInt(keys::On), 1);
}

TEST_F(TutorialTest, OtherLevelsNeverShowIt) {
    prefs::setInt(keys::Level, 2);
    prefs::setInt(keys::Vehicle, 1);
    ASSERT_TRUE(world->scenes().loadNow("Game Play")) << world->scenes().lastError();
    frame();
    EXPECT_FALSE(overlay()->activeInHierarchy());
    EXPECT_EQ(prefs::getInt(keys::On), 0);
}

} // namespace
} // namespace bl::test
