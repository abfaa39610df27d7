// Laying out a canvas for any shape of window: the shorter-side scaler, layout
// groups that wrap or shrink their children, panels that shrink into the window,
// safe areas, masks, and texts that shrink to fit their box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiQuery.h"
#include "platform/ui/UiTypes.h"

namespace bl::testing {
namespace {

::testing::AssertionResult near(Vec2 got, Vec2 want, float eps = 0.01f) {
    // Each axis is compared by itself and the limit counts as near. A NaN fails both comparisons,
    // so it is reported as a failure with both points printed.
    if (std::abs(got.x - want.x) <= eps && std::abs(got.y - want.y) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.x << ", " << got.y << "), want (" << want.x << ", " << want.y << ")";
}

// The scale is min(width, height) over 720: a window of 1080 x 2340 gives 1080 / 720 = 1.5, and so
// does 2560 x 1080. Turning the window on its side changes nothing.
TEST(UiLayoutScaler, ShorterSideOfTheWindowOverShorterSideOfTheReference) {
    struct Case {
        Vec2 screen;
        float scale;
    };
    const Case cases[] = {
        {{1280, 720}, 1.0f},         {{720, 1280}, 1.0f},  {{1080, 2340}, 1.5f}, {{768, 1024}, 768.0f / 720},
        {{1024, 768}, 768.0f / 720}, {{2560, 1080}, 1.5f}, {{0, 720}, 1.0f}, // no window yet: unscaled
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ui::shorterSideScale(c.screen, {1280, 720}), c.scale, 1e-5f)
            << c.screen.x << "x" << c.screen.y;
}

TEST(UiLayoutGroups, ChildrenGoInRowsOrColumnsAndShrinkOnlyWhenTheyMust) {
    struct Case {
        const char* what;
        LayoutGroup::Axis axis;
        bool wrap, scale;
        Vec2 align, room;
        std::vector<Vec2> sizes;
        std::vector<Vec2> centers; // inner rect from (0, 0) to room, y up
        // The expected scale, 1 when nothing shrinks. Three children of 100 with two gaps of 10
        // need 320, so a room of 210 gives 210 / 320 = 0.656. Gaps shrink too: the first centre is
        // at 32.8 and the second at 65.6 + 6.6 + 32.8 = 105.
        float k;
    };
    // In the last case two tiles need 210 in a row of 150, and stacked they are 210 tall in a room
    // of 100. Two rows would have to shrink to 0.476, but a single row fits at 150 / 210 = 0.714,
    // so the larger scale wins and the wrap is gone.
    const std::vector<Case> cases = {
        {"a row that fits, centred",
         LayoutGroup::Axis::Horizontal,
         false,
         true,
         {0.5f, 0.5f},
         {400, 100},
         {{100, 50}, {100, 50}},
         {{145, 50}, {255, 50}},
         1},
        {"a row from the left, children at the top",
         LayoutGroup::Axis::Horizontal,
         false,
         true,
         {0, 1},
         {400, 100},
         {{100, 50}, {100, 20}},
         {{50, 75}, {160, 90}},
         1},
        {"a row too long wraps into two rows",
         LayoutGroup::Axis::Horizontal,
         true,
         true,
         {0, 1},
         {250, 200},
         {{100, 50}, {100, 50}, {100, 50}},
         {{50, 175}, {160, 175}, {50, 115}},
         1},
        {"a row too long without wrap shrinks as a whole",
         LayoutGroup::Axis::Horizontal,
         false,
         true,
         {0.5f, 0.5f},
         {210, 100},
         {{100, 50}, {100, 50}, {100, 50}},
         {{32.8f, 50}, {105, 50}, {177.2f, 50}},
         210.0f / 320},
        {"without scaleToFit it spills",
         LayoutGroup::Axis::Horizontal,
         false,
         false,
         {0, 0.5f},
         {210, 100},
         {{100, 50}, {100, 50}, {100, 50}},
         {{50, 50}, {160, 50}, {270, 50}},
         1},
        {"a column from the top, children on the left",
         LayoutGroup::Axis::Vertical,
         false,
         true,
         {0, 1},
         {300, 300},
         {{100, 50}, {200, 50}},
         {{50, 275}, {100, 215}},
         1},
        {"a column too tall wraps to the right",
         LayoutGroup::Axis::Vertical,
         true,
         true,
         {0, 1},
         {300, 120},
         {{100, 50}, {100, 50}, {100, 50}},
         {{50, 95}, {50, 35}, {160, 95}},
         1},
        {"rows that are too tall after wrapping shrink, back into one row",
         LayoutGroup::Axis::Horizontal,
         true,
         true,
         {0.5f, 0.5f},
         {150, 100},
         {{100, 100}, {100, 100}},
         {{35.7f, 50}, {114.3f, 50}},
         150.0f / 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HorizontalLayoutGroup h;
        VerticalLayoutGroup v;
        // Both groups are made but only the one for the case's axis is set up and arranged. The
        // cast gives the two branches a common type.
        LayoutGroup& g = c.axis == LayoutGroup::Axis::Horizontal ? static_cast<LayoutGroup&>(h) : v;
        g.spacing = {10, 10};
        g.wrap = c.wrap;
        g.scaleToFit = c.scale;
        g.childAlignment = c.align;
        ui::Arrangement a = ui::arrange(g, {{0, 0}, c.room}, c.sizes);
        EXPECT_NEAR(a.scale, c.k, 0.01f);
        // Stops the test on a wrong count, since the loop below indexes both lists.
        ASSERT_EQ(a.centers.size(), c.centers.size());
        for (size_t i = 0; i < c.centers.size(); ++i)
            EXPECT_TRUE(near(a.centers[i], c.centers[i], 0.5f)) << i;
    }
}

// A row of n tiles needs 136n + 12(n - 1) units. Six need 876 and fit in 900, while seven need
// 1024 and do not. In 660 four fit with 580, and in 300 two fit with 284.
TEST(UiLayoutGroups, AGridOfSevenWrapsByTheWidthItHas) {
    GridLayoutGroup g;
    g.spacing = {12, 12};
    std::vector<Vec2> tiles(7, Vec2(136, 230));
    struct Case {
        float width;
        int firstRow; // tiles on the first row
    };
    for (Case c : {Case{1600, 7}, Case{900, 6}, Case{660, 4}, Case{300, 2}}) {
        // The height is ample: at 300 wide the seven tiles make four rows of 956 units in total,
        // so the scale stays 1.
        ui::Arrangement a = ui::arrange(g, {{0, 0}, {c.width, 2000}}, tiles);
        int first = 0;
        // A tile belongs to the first row when its centre is level with that of the first tile.
        for (Vec2 p : a.centers)
            first += std::abs(p.y - a.centers[0].y) < 0.5f;
        EXPECT_EQ(first, c.firstRow) << c.width;
        EXPECT_EQ(a.scale, 1.0f);
        // 68 is half a tile's width, so this checks that both of its edges lie inside the room.
        for (Vec2 p : a.centers)
            EXPECT_TRUE(p.x - 68 >= -0.5f && p.x + 68 <= c.width + 0.5f) << c.width;
    }
}

// Builds small canvases and reads back the rectangles they get in a window of a given size. Safe
// area insets and the input's screen size are static and outlive a test, so the destructor resets
// them for the next one.
class UiLayoutScene : public WorldFixture {
protected:
    UiLayoutScene() {
        registerUiTypes();
        SafeArea::setInsets({});
    }
    ~UiLayoutScene() override {
        SafeArea::setInsets({});
        UiInput::setScreenSize(1280, 720);
    }
    // With the shorter side matched, a 1280 x 720 window has one pixel to a unit, so the tests can
    // use the same numbers for both.
    SceneObject& canvas() {
        SceneObject& o = world.createObject("UI");
        Canvas* c = o.addComponent<Canvas>();
        c->matchShorterSide = true;
        return o;
    }
    // The position counts from the parent's centre unless a test changes the anchors. The Image
    // gives the element something to show, which the tests for masks and covered buttons build on.
    SceneObject& element(const char* name, SceneObject& parent, Vec2 size, Vec3 pos = {0, 0, 0}) {
        SceneObject& o = world.createObject(name, &parent.transform);
        RectTransform* rt = o.addComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        o.addComponent<Image>();
        return o;
    }
    // An object without a node fails the test but returns an empty rectangle, so the caller can go
    // on without reading an empty optional.
    UiRect rectOf(const SceneObject& o, int w, int h) {
        auto n = ui::nodeOf(world, o, w, h);
        EXPECT_TRUE(n.has_value());
        return n ? n->rect : UiRect{};
    }
};

TEST_F(UiLayoutScene, APanelShrinksIntoANarrowWindowAndKeepsItsSizeInAWideOne) {
    SceneObject& ui = canvas();
    SceneObject& box = element("Box", ui, {1120, 520});
    ScaleToFit* fit = box.addComponent<ScaleToFit>();
    fit->margin = {20, 20};
    SceneObject& close = element("Close", box, {60, 60}, {-40, -40, 0});
    // Anchored to the box's top right corner, so the button has to follow when the box shrinks. At
    // full size its centre is 40 units in and its half width 30, which leaves 10 to the edge.
    close.getComponent<RectTransform>()->anchorMin = close.getComponent<RectTransform>()->anchorMax = {1, 1};
    // Upright phone: the canvas is 720 units wide, the box 680 of them.
    UiRect r = rectOf(box, 720, 1280);
    EXPECT_NEAR(r.size().x, 680, 0.5f);
    // The height shrinks by the same factor as the width: 680 / 1120 = 0.607, so 520 becomes about
    // 316.
    EXPECT_NEAR(r.size().y, 520 * 680.0f / 1120, 0.5f);
    EXPECT_TRUE(near(r.center(), {360, 640}));
    UiRect c = rectOf(close, 720, 1280);
    EXPECT_GE(c.min.x, r.min.x);
    EXPECT_LE(c.max.x, r.max.x) << "the close button stays on its box";
    // 1280 x 720: room to spare, so nothing changes.
    EXPECT_NEAR(rectOf(box, 1280, 720).size().x, 1120, 0.5f);
}

TEST_F(UiLayoutScene, AGroupPlacesItsChildrenWhateverTheirOwnPositions) {
    SceneObject& ui = canvas();
    // The width of 0 is added to the span of the anchors. Stretched from 0 to 1 across, the row is
    // as wide as the window, and the pivot at its top hangs it from the upper edge.
    SceneObject& row = element("Row", ui, {0, 100});
    RectTransform* rt = row.getComponent<RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    auto* g = row.addComponent<HorizontalLayoutGroup>();
    g->spacing = {10, 10};
    g->childAlignment = {1, 1};
    // These positions lie far from where the group puts the children, so a group that left them
    // alone would fail.
    SceneObject& a = element("A", row, {100, 40}, {-500, 300, 0});
    SceneObject& b = element("B", row, {100, 40}, {900, 0, 0});
    SceneObject& hidden = element("Hidden", row, {100, 40});
    hidden.setActive(false);
    UiRect ra = rectOf(a, 1280, 720), rb = rectOf(b, 1280, 720);
    // Aligned to the right, B fills 1180 to 1280 and A ends 10 units before it at 1170. If the
    // hidden child took a place, both would sit 110 further left.
    EXPECT_TRUE(near(rb.max, {1280, 720})) << "the last child at the top right corner";
    EXPECT_TRUE(near(ra.max, {1170, 720})) << "the first beside it, the hidden one leaving no gap";
}

TEST_F(UiLayoutScene, SafeAreaKeepsClearOfTheScreensUnsafeEdges) {
    SceneObject& ui = canvas();
    SceneObject& safe = world.createObject("Safe", &ui.transform);
    safe.addComponent<SafeArea>()->margin = {10, 10};
    SceneObject& corner = element("Corner", safe, {100, 50});
    RectTransform* rt = corner.getComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
    // The second value is the top and the fourth the bottom. Insets are pixels and are not scaled,
    // while the margin of 10 units becomes 15 pixels. The area therefore runs from 34 + 15 = 49 up
    // to 2340 - 88 - 15 = 2237.
    SafeArea::setInsets({0, 88, 0, 34}); // a notch at the top, a home bar at the bottom, in pixels
    // 1080 x 2340: 1.5 pixels a unit.
    UiRect s = rectOf(safe, 1080, 2340);
    EXPECT_TRUE(near(s.min, {15, 34 + 15}));
    EXPECT_TRUE(near(s.max, {1080 - 15, 2340 - 88 - 15}));
    EXPECT_TRUE(near(rectOf(corner, 1080, 2340).max, {15 + 150, 2340 - 88 - 15}));
    // A negative or NaN inset must not reach the layout: the corner falls back to the margin
    // alone.
    SafeArea::setInsets({-5, NAN, 0, 0});
    EXPECT_TRUE(near(rectOf(safe, 1080, 2340).min, {15, 15})) << "nonsense insets count as none";
}

// The view is centred and spans 440 to 840. The card's centre is at 640 + 250 = 890, so it spans
// 740 to 1040 and only 740 to 840 shows.
TEST_F(UiLayoutScene, AMaskCutsWhatTestersSeeAndWherePressesLand) {
    SceneObject& ui = canvas();
    SceneObject& view = element("View", ui, {400, 200});
    view.getComponent<Image>()->enabled();
    view.addComponent<RectMask>();
    SceneObject& card =
        element("Card", view, {300, 100}, {250, 0, 0}); // half of it past the view's right edge
    card.addComponent<Button>();
    UiInput::setScreenSize(1280, 720);
    auto buttons = ui::shownButtons(world, 1280, 720);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_NEAR(buttons[0].rect.max.x, 840, 0.5f) << "the part inside the view";
    EXPECT_NEAR(buttons[0].rect.min.x, 740, 0.5f);
    EXPECT_EQ(UiInput::hitTest(world, 800, 360).button, card.getComponent<Button>());
    // 900 is within the card's own rectangle but beyond 840, so the hit test has to apply the mask
    // as well as the list does.
    EXPECT_EQ(UiInput::hitTest(world, 900, 360).button, nullptr) << "past the mask the card takes no press";
}

TEST_F(UiLayoutScene, CoveredButtonsAreNotListed) {
    SceneObject& ui = canvas();
    SceneObject& behind = element("Behind", ui, {200, 80});
    behind.addComponent<Button>();
    // Made after Behind and as large as the window, so it is drawn over the button and hides it.
    SceneObject& backdrop = element("Backdrop", ui, {1280, 720});
    SceneObject& ok = element("OK", backdrop, {100, 50}, {0, -100, 0});
    ok.addComponent<Button>();
    SceneObject& label = world.createObject("Label", &ok.transform);
    // The button has no text of its own; the list takes it from this child.
    label.addComponent<Text>()->text = "OK";
    UiInput::setScreenSize(1280, 720);
    auto buttons = ui::shownButtons(world, 1280, 720);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].path, "UI/Backdrop/OK");
    EXPECT_EQ(buttons[0].text, "OK");
    // Layout has y up but the list counts from the top: the centre is 360 + 100 = 460 down, and
    // half the height of 50 puts the upper edge at 435.
    EXPECT_NEAR(buttons[0].rect.min.y, 360 + 100 - 25, 0.5f) << "rows counted from the top";
    // Hiding the backdrop takes its child OK along and uncovers Behind. The count stays 1, so the
    // path has to be checked too.
    backdrop.setActive(false);
    EXPECT_EQ(ui::shownButtons(world, 1280, 720).size(), 1u);
    EXPECT_EQ(ui::shownButtons(world, 1280, 720)[0].path, "UI/Behind");
}

TEST_F(UiLayoutScene, ASliderIsListedOnlyWhileItCanBeDragged) {
    SceneObject& ui = canvas();
    SceneObject& track = element("Volume", ui, {400, 20});
    auto* slider = track.addComponent<Slider>();
    UiInput::setScreenSize(1280, 720);
    // The last true shows that a slider comes back to the list once it can be dragged again.
    for (bool interactable : {true, false, true}) {
        slider->interactable = interactable;
        auto buttons = ui::shownButtons(world, 1280, 720);
        // An assertion, so that buttons[0] below is not read from an empty list.
        ASSERT_EQ(buttons.size(), interactable ? 1u : 0u) << "interactable " << interactable;
        if (interactable) {
            EXPECT_EQ(buttons[0].path, "UI/Volume");
        }
    }
}

TEST(UiTextFit, LongTextsShrinkIntoTheirBoxAndShortOnesKeepTheirSize) {
    Font* font = Font::shared();
    if (!font) GTEST_SKIP() << "no font file here";
    struct Case {
        const char* text;
        Vec2 box;
        float size, min;
        bool shrinks;
    };
    const Case cases[] = {
        {"OK", {200, 60}, 32, 10, false},
        {"Level complete!", {200, 60}, 56, 10, true},
        {"DOUBLE TODAY'S PRIZE", {300, 84}, 24, 10, false},
        {"Drive to this bay and park in it", {200, 40}, 28, 8, true},
        {"Unbreakablewordthatneverfits", {40, 40}, 30, 12, true}, // stops at the smallest size allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float px = font->fitSize(c.text, c.box, c.size, c.min);
        if (!c.shrinks) {
            // An exact comparison is right here: a text that fits must get its size back
            // unchanged.
            EXPECT_EQ(px, c.size);
            continue;
        }
        EXPECT_LT(px, c.size);
        EXPECT_GE(px, c.min);
        Vec2 block = font->measureBlock(c.text, c.box.x, px);
        // At the smallest size the text may still be larger than its box, as the long word is, so
        // the fit is checked only above it.
        if (px > c.min) {
            EXPECT_LE(block.x, c.box.x + 0.5f);
            EXPECT_LE(block.y, c.box.y + 0.5f);
            // One pixel more must overflow in width or height, which shows that the search did not
            // stop too early.
            Vec2 bigger = font->measureBlock(c.text, c.box.x, px + 1);
            EXPECT_TRUE(bigger.x > c.box.x || bigger.y > c.box.y) << "the largest size that fits";
        }
    }
}

TEST(UiTextFit, PaddingAndAlignmentPlaceTheLines) {
    Font* font = Font::shared();
    if (!font) GTEST_SKIP() << "no font file here";
    Text t;
    t.text = "one\ntwo\nthree\nfour\nfive\nsix";
    t.fontSize = 20;
    t.padding = {10, 5};
    // Padding and font size are both multiplied by the scale of 2. The padding becomes 20 and 10,
    // leaving 20 to 180 across and 10 to 50 up, and the text is set at 40 pixels.
    ui::TextSetting set = ui::settleText(font, t, {{0, 0}, {200, 60}}, {2, 2});
    EXPECT_TRUE(near(set.box.min, {20, 10}));
    EXPECT_TRUE(near(set.box.max, {180, 50}));
    EXPECT_EQ(set.pixelSize, 40);
    // Set at the bottom, a log too long for its box keeps its newest lines inside it.
    UiRect box{{0, 0}, {300, 70}};
    // Six lines of 20 pixels need some 120, far more than the 70 there are, so the oldest lines
    // have to be left out.
    auto quads = font->layout(t.text, box, 20, Text::TextAlign::Left, Text::VerticalAlign::Bottom);
    ASSERT_FALSE(quads.empty());
    for (const auto& q : quads)
        EXPECT_LE(q.box.max.y, box.max.y + 2) << "nothing spills past the top";
    auto all = font->layout(t.text, box, 20, Text::TextAlign::Left);
    // Fewer quads than in the other layout show that lines were dropped, not squeezed in.
    EXPECT_LT(quads.size(), all.size());
    // Starts above any real quad, so the first one replaces it.
    float lowest = 1e9f;
    for (const auto& q : quads)
        lowest = std::min(lowest, q.box.min.y);
    EXPECT_LT(lowest, 20) << "the last line sits at the bottom";
}

} // namespace
} // namespace bl::testing
