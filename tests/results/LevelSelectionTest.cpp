// Level selection on the real scene: which buttons open, which show finished, the
// marker and shake of the level to play, the scroll position, choosing a level by
// a real click, and the case after the last level.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/input/Input.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiInput.h"
#include "results/LevelScrollbar.h"
#include "results/LevelSelection.h"
#include "results/MenuSceneFixture.h"

namespace bl::test {
namespace {

const std::string kRow = "Level Selection/Viewport/Row/";
const std::string kBar = "Level Selection/Scroller/Scroll Bar";

class LevelSelectionTest : public MenuSceneFixture {
protected:
    void openWith(std::optional<int> unlocked) {
        if (unlocked) prefs::setInt(keys::UnlockedLevel, *unlocked);
        open(scenes::LevelSelection);
        frame();
    }
    std::string button(int n) { return kRow + "Level " + std::to_string(n); }
    bool clickable(int n) {
        SceneObject* o = at(button(n));
        return o && o->getComponent<Button>()->enabled();
    }
    bool blackLabel(int n) {
        Color c = at(button(n) + "/Number")->getComponent<Text>()->color;
        return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 1;
    }
    int starsShown(int n) {
        int k = 0;
        for (int s = 1; s <= 3; ++s) k += shown(button(n) + "/Stars/Slot " + std::to_string(s) + "/Star") ? 1 : 0;
        return k;
    }
    LevelScrollbar& bar() { return *at(kBar)->getComponent<LevelScrollbar>(); }
    LevelSelection& screen() { return *world->findObjectOfType<LevelSelection>(); }

    // A press and release at the middle of an object, as a finger would.
    void tap(const std::string& path) {
        SceneObject* target = at(path);
        ASSERT_NE(target, nullptr) << path;
        for (const ui::UiNode& n : ui::collect(*world, UiInput::screenWidth(), UiInput::screenHeight()))
            if (n.object == target) {
                Vec2 c = n.rect.center();
                int x = int(c.x), y = UiInput::screenHeight() - int(c.y);
                UiInput::pointerDown(x, y);
                UiInput::pointerUp(x, y);
                return;
            }
        FAIL() << path << " is not laid out";
    }
};

struct Row {
    std::optional<int> stored;
    int unlocked; // as the screen reads it
    float scroll;
};

class LevelSelectionRow : public LevelSelectionTest, public ::testing::WithParamInterface<Row> {};

TEST_P(LevelSelectionRow, OpensUnlockedLevelsAndMarksTheFinishedOnes) {
    const Row r = GetParam();
    openWith(r.stored);
    EXPECT_EQ(prefs::getInt(keys::UnlockedLevel), r.unlocked);
    for (int n = 1; n <= keys::kLevelCount; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const bool open = n <= r.unlocked, current = n == r.unlocked, finished = n < r.unlocked;
        EXPECT_EQ(clickable(n), open);
        EXPECT_EQ(shown(button(n) + "/Lock"), !open);
        EXPECT_EQ(shown(button(n) + "/Marker"), current);
        EXPECT_EQ(blackLabel(n), open);
        EXPECT_EQ(starsShown(n), finished ? 3 : 0);
        EXPECT_EQ(tween::isTweening(*at(button(n))), current);
    }
    EXPECT_NEAR(bar().value(), r.scroll, 1e-4);
    EXPECT_EQ(screen().unlockLevelNum, r.unlocked);
}

// Past the last level the whole row shows finished: every level open with its
// stars, no marker, nothing shaking.
INSTANTIATE_TEST_SUITE_P(LevelSelection, LevelSelectionRow,
                         ::testing::Values(Row{std::nullopt, 1, 0}, Row{1, 1, 0}, Row{3, 3, 0},
                                           Row{5, 5, 5.0f / 15}, Row{15, 15, 1}, Row{16, 16, 1}));

// A finished level's card shows the most stars it has earned; one finished before
// the stars were kept shows three; a nonsense record is held to 0..3.
TEST_F(LevelSelectionTest, FinishedLevelsShowTheBestStarsTheyEarned) {
    prefs::setInt("Stars1", 1);
    prefs::setInt("Stars2", 3);
    prefs::setInt("Stars3", 2);
    prefs::setInt("Stars4", 99);
    prefs::setInt("Stars5", -4);
    prefs::setInt("Stars7", 2); // not finished yet: no stars
    openWith(7);
    const int want[] = {1, 3, 2, 3, 0, 3, 0};
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(starsShown(n), want[n - 1]) << "level " << n;
}

TEST_F(LevelSelectionTest, EntryResetsTheTimeScaleAndKeepsTheScreenAwake) {
    Time::setTimeScale(0.001f);
    openWith(4);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Application::sleepTimeout(), Application::SleepTimeout::NeverSleep);
}

TEST_F(LevelSelectionTest, TappingALockedLevelDoesNothingAndAnOpenOneStartsIt) {
    openWith(3);
    bar().setValue(0);
    tap(button(4));
    frame();
    EXPECT_EQ(scene(), scenes::LevelSelection);
    EXPECT_FALSE(prefs::hasKey(keys::Level));
    tap(button(2));
    EXPECT_EQ(prefs::getInt(keys::Level), 2) << "stored before the level loads";
    EXPECT_TRUE(shown("Level Selection/Loading"));
    frame();
    EXPECT_EQ(scene(), scenes::GamePlay);
    EXPECT_EQ(eventNames().back(), "Selected_Mission2");
}

struct Choice {
    int unlocked, chosen;
    bool plays;
};

// Names the case by its numbers (the default prints the struct's bytes, padding included).
void PrintTo(const Choice& c, std::ostream* os) {
    *os << "unlocked " << c.unlocked << ", chosen " << c.chosen << (c.plays ? ", plays" : ", refused");
}

class LevelSelectionChoice : public LevelSelectionTest, public ::testing::WithParamInterface<Choice> {};

TEST_P(LevelSelectionChoice, OnlyUnlockedLevelsOfTheGameCanBeStarted) {
    const Choice c = GetParam();
    openWith(c.unlocked);
    prefs::setInt(keys::Level, 1);
    Time::setTimeScale(0.5f);
    screen().LoadLevel(c.chosen);
    frame();
    EXPECT_EQ(scene(), c.plays ? scenes::GamePlay : scenes::LevelSelection);
    EXPECT_EQ(prefs::getInt(keys::Level), c.plays ? c.chosen : 1);
    const std::string event = "Selected_Mission" + std::to_string(c.chosen);
    auto names = eventNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), event) != names.end(), c.plays);
    if (c.plays) {
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(LevelSelection, LevelSelectionChoice,
                         ::testing::Values(Choice{3, 2, true}, Choice{3, 3, true}, Choice{3, 4, false},
                                           Choice{16, 15, true}, Choice{16, 16, false}, Choice{5, 0, false},
                                           Choice{5, -3, false}));

TEST_F(LevelSelectionTest, BackReturnsToTheGarage) {
    openWith(2);
    screen().BackButton();
    EXPECT_TRUE(shown("Level Selection/Loading"));
    frame();
    EXPECT_EQ(scene(), scenes::VehicleSelection);
}

TEST_F(LevelSelectionTest, ScrollArrowsSlideTheRowAndStopAtItsEnds) {
    openWith(1);
    RectTransform* row = at("Level Selection/Viewport/Row")->getComponent<RectTransform>();
    const float from = row->anchoredPosition.x;
    tap("Level Selection/Scroller/Scroll Left");
    EXPECT_EQ(bar().value(), 0.0f);
    EXPECT_EQ(row->anchoredPosition.x, from);
    tap("Level Selection/Scroller/Scroll Right");
    EXPECT_GT(bar().value(), 0.0f);
    EXPECT_LT(row->anchoredPosition.x, from);
    for (int i = 0; i < 30; ++i) bar().ScrollRight();
    EXPECT_EQ(bar().value(), 1.0f);
    // Scrolled to its end, the last level sits inside the window.
    frame();
    bool found = false;
    for (const ui::UiNode& n : ui::collect(*world, 1280, 720))
        if (n.object == at(button(15))) {
            found = true;
            EXPECT_GE(n.rect.min.x, 0);
            EXPECT_LE(n.rect.max.x, 1280);
        }
    EXPECT_TRUE(found);
}


TEST_F(LevelSelectionTest, DraggingTheBarOrTurningTheMouseWheelScrollsTheRow) {
    openWith(1);
    RectTransform* row = at("Level Selection/Viewport/Row")->getComponent<RectTransform>();
    const float from = row->anchoredPosition.x;
    auto handle = [&] {
        auto n = ui::nodeOf(*world, *at(kBar + "/Handle"), 1280, 720);
        return n ? n->rect : UiRect{};
    };
    UiRect track = ui::nodeOf(*world, *at(kBar), 1280, 720)->rect;
    UiRect h0 = handle();
    ASSERT_GT(h0.size().x, 0.0f);
    EXPECT_NEAR(h0.min.x, track.min.x, 0.5f) << "the handle starts at the bar's left end";

    // Take the handle by its middle and pull it half the free length.
    const float free = track.size().x - h0.size().x;
    int x = int(h0.center().x), y = 720 - int(h0.center().y);
    UiInput::pointerDown(x, y);
    UiInput::pointerMove(x + int(free / 2), y);
    UiInput::pointerUp(x + int(free / 2), y);
    EXPECT_NEAR(bar().value(), 0.5f, 0.01f);
    EXPECT_LT(row->anchoredPosition.x, from);
    const float half = row->anchoredPosition.x;
    EXPECT_NEAR(handle().center().x, h0.center().x + free / 2, 1.0f);

    // A click of the wheel away from the player scrolls back a step, towards it on.
    const float v = bar().value();
    Input::addMouseWheel(0, 1);
    Input::beginFrame();
    frame();
    EXPECT_NEAR(bar().value(), v - bar().step, 1e-4f);
    EXPECT_GT(row->anchoredPosition.x, half);
    EXPECT_LT(handle().center().x, h0.center().x + free / 2) << "the handle follows";
    Input::addMouseWheel(0, -50);
    Input::beginFrame();
    frame();
    EXPECT_EQ(bar().value(), 1.0f);
    Input::beginFrame();
    frame();
    EXPECT_EQ(bar().value(), 1.0f) << "a click counts in one frame only";
    tap("Level Selection/Scroller/Scroll Left");
    EXPECT_NEAR(bar().value(), 1.0f - bar().step, 1e-4f);
    EXPECT_NEAR(handle().max.x, track.max.x - bar().step * free, 1.0f) << "the arrows move the handle too";
}

} // namespace
// A finger dragged across the row takes the row with it, the level it began on is
// not opened, and a flick glides on after the release and comes to rest.
TEST_F(LevelSelectionTest, ASwipeDragsTheRowAndAFlickGlidesOn) {
    openWith(3);
    RectTransform* row = at("Level Selection/Viewport/Row")->getComponent<RectTransform>();
    auto card = ui::nodeOf(*world, *at(button(2)), 1280, 720);
    ASSERT_TRUE(card);
    int x = int(card->rect.center().x), y = 720 - int(card->rect.center().y);
    const float from = row->anchoredPosition.x;
    UiInput::pointerDown(x, y);
    for (int i = 1; i <= 6; ++i) {
        frame();
        UiInput::pointerMove(x - 50 * i, y);
    }
    EXPECT_NEAR(row->anchoredPosition.x, from - 300, 2.0f) << "the row follows the finger";
    UiInput::pointerUp(x - 300, y);
    frame();
    EXPECT_EQ(scene(), scenes::LevelSelection) << "a swipe opens no level";
    const float released = row->anchoredPosition.x;
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_LT(row->anchoredPosition.x, released - 20) << "the flick glides on";
    for (int i = 0; i < 600; ++i) frame();
    const float rest = row->anchoredPosition.x;
    frame();
    EXPECT_EQ(row->anchoredPosition.x, rest) << "and stops";
    EXPECT_GE(bar().value(), 0.0f);
    EXPECT_LE(bar().value(), 1.0f);

    // A tap that hardly moves still opens its level.
    card = ui::nodeOf(*world, *at(button(1)), 1280, 720);
    x = int(card->rect.center().x), y = 720 - int(card->rect.center().y);
    if (x > 0 && x < 1280) {
        UiInput::pointerDown(x, y);
        UiInput::pointerMove(x + 4, y);
        UiInput::pointerUp(x + 4, y);
        EXPECT_EQ(prefs::getInt(keys::Level), 1);
    }
}

} // namespace bl::test
