// The first-run tutorial of level 1: it walks through the HUD's own widgets.
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "level/Tutorial.h"
#include "platform/audio/Audio.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiInput.h"
#include "platform/vehicle/VehicleInput.h"

namespace bl::test {
namespace {

// The HUD widgets in the order the hints reveal them, with the hint that points at each.
struct Row {
    std::string widget; // path under HUD/
    std::string hint;   // child of the overlay
};
const std::vector<Row> kOrder = {
    {"Map", "Hint Map"},
    {"Clock", "Hint Clock"},
    {"Pause", "Hint Pause"},
    {"Controls/Camera", "Hint Camera"},
    {"Controls/Horn", "Hint Horn"},
    {"Controls/Accelerator", "Hint Accelerator"},
    {"Controls/Brake", "Hint Brake"},
    {"Controls/Steer Buttons/Left", "Hint Left"},
    {"Controls/Steer Buttons/Right", "Hint Right"},
    {"Controls/Pick and Drop", "Hint Pick and Drop"},
};
// The accelerator's centre on a 1280 x 720 screen (anchored bottom right).
constexpr int kGasX = 1280 - 110, kGasY = 720 - 340;

class TutorialTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        UiInput::setScreenSize(1280, 720);
        VehicleInput::reset();
    }
    void TearDown() override {
        UiInput::cancelAll();
        VehicleInput::reset();
        LevelFixture::TearDown();
    }
    // Level 1 on a fresh install: "On" was never written.
    void freshLevel1() {
        prefs::setInt(keys::Level, 1);
        prefs::setInt(keys::Vehicle, 1);
        ASSERT_TRUE(world->scenes().loadNow("Game Play")) << world->scenes().lastError();
        frame(2); // the level opens the overlay; the overlay starts on the next frame
    }
    SceneObject* overlay() { return manager().tutorail.get(); }
    Tutorial& tutorial() { return *overlay()->getComponent<Tutorial>(); }
    SceneObject& widget(const Row& r) {
        // Hidden widgets too, so from the HUD's root rather than a lookup of active objects.
        Transform* t = world->find("HUD")->transform.find(r.widget);
        EXPECT_NE(t, nullptr) << r.widget;
        return t->object();
    }
    SceneObject& hintOf(const Row& r) {
        Transform* t = overlay()->transform.find(r.hint);
        EXPECT_NE(t, nullptr) << r.hint;
        return t->object();
    }
    bool shown(const Row& r) { return widget(r).activeInHierarchy(); }
    bool hinted(const Row& r) { return hintOf(r).activeSelf(); }
    void tapHint(const Row& r) {
        for (auto& call : hintOf(r).getComponent<Button>()->onClick) EXPECT_TRUE(call.invoke());
    }
    // The driving controls are there and take the player's touches.
    bool controlsOpen() {
        SceneObject& c = hood().controls->object();
        return c.activeInHierarchy() && c.getComponent<CanvasGroup>()->interactable;
    }
    // Presses and releases the accelerator where the player would; true if it drove.
    bool pressGas() {
        UiInput::pointerDown(kGasX, kGasY);
        bool held = VehicleInput::button(VehicleInput::Button::Accelerate);
        UiInput::pointerUp(kGasX, kGasY);
        return held;
    }
};

TEST_F(TutorialTest, HintsPointAtTheHudsOwnWidgets) {
    freshLevel1();
    Tutorial& t = tutorial();
    std::vector<SceneObject*> fields = {t._map.get(),  t._timmer.get(), t._pauseBtn.get(), t._camera.get(),
                                        t._horn.get(), t._race.get(),   t._brake.get(),    t._left.get(),
                                        t._right.get(), t._pick.get()};
    for (size_t i = 0; i < kOrder.size(); ++i) {
        ASSERT_NE(fields[i], nullptr) << kOrder[i].widget;
        EXPECT_EQ(fields[i], &widget(kOrder[i])) << kOrder[i].widget;
        EXPECT_FALSE(fields[i]->transform.isChildOf(overlay()->transform)) << "a copy inside the overlay";
    }
    EXPECT_EQ(t._race.get(), &hood().controls->object().transform.find("Accelerator")->object());
    EXPECT_EQ(t._map.get(), hood().map.get());
    EXPECT_EQ(t._timmer.get(), &hood().timeText->object());
}

TEST_F(TutorialTest, FreshInstallWalksTheHintsInOrderThenOpensTheControls) {
    freshLevel1();
    ASSERT_TRUE(overlay()->activeInHierarchy());
    EXPECT_FALSE(controlsOpen());
    for (size_t i = 0; i < kOrder.size(); ++i) {
        SCOPED_TRACE(kOrder[i].widget);
        for (size_t j = 0; j < kOrder.size(); ++j) {
            EXPECT_EQ(shown(kOrder[j]), j <= i) << kOrder[j].widget;
            EXPECT_EQ(hinted(kOrder[j]), j == i) << kOrder[j].hint;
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
    for (const Row& r : kOrder) EXPECT_TRUE(shown(r)) << r.widget;
    EXPECT_EQ(prefs::getInt(keys::On), 1);

    // The next start of level 1 goes straight to the controls.
    freshLevel1();
    EXPECT_FALSE(overlay()->activeSelf());
    EXPECT_TRUE(controlsOpen());
    for (const Row& r : kOrder) EXPECT_TRUE(shown(r)) << r.widget;
}

TEST_F(TutorialTest, TheRevealedAcceleratorDrivesOnlyAfterTheLastHint) {
    freshLevel1();
    for (size_t i = 0; i < 6; ++i) {
        tapHint(kOrder[i]);
        frame(14);
    }
    ASSERT_TRUE(shown(kOrder[6])); // the brake's hint: the accelerator is on screen
    ASSERT_TRUE(shown(kOrder[5]));
    EXPECT_FALSE(pressGas()) << "the accelerator drove during the tutorial";
    for (size_t i = 6; i < kOrder.size(); ++i) {
        tapHint(kOrder[i]);
        frame(14);
    }
    EXPECT_TRUE(pressGas());
}

TEST_F(TutorialTest, SkipDuringTheFourthHintClosesEverything) {
    freshLevel1();
    for (int i = 0; i < 3; ++i) {
        tapHint(kOrder[size_t(i)]);
        frame(14);
    }
    ASSERT_TRUE(hinted(kOrder[3]));
    ASSERT_FALSE(shown(kOrder[4]));
    tutorial().OnSkip();
    EXPECT_FALSE(overlay()->activeSelf());
    EXPECT_TRUE(controlsOpen());
    // The widgets whose hints never came are shown too.
    for (const Row& r : kOrder) EXPECT_TRUE(shown(r)) << r.widget;
    EXPECT_TRUE(pressGas());
    EXPECT_EQ(prefs::getInt(keys::On), 1);
}

TEST_F(TutorialTest, OtherLevelsNeverShowIt) {
    prefs::setInt(keys::Level, 2);
    prefs::setInt(keys::Vehicle, 1);
    ASSERT_TRUE(world->scenes().loadNow("Game Play")) << world->scenes().lastError();
    frame();
    EXPECT_FALSE(overlay()->activeInHierarchy());
    EXPECT_TRUE(controlsOpen());
    for (const Row& r : kOrder) EXPECT_TRUE(shown(r)) << r.widget;
    EXPECT_TRUE(pressGas());
    EXPECT_EQ(prefs::getInt(keys::On), 0);
}

} // namespace
} // namespace bl::test
