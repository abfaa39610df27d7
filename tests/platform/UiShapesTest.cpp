// The interface's skin: icons stay inside their square and a partial fill cuts
// them at the fill, rounded panels leave their corners open with a soft rim, and a
// button's shadow and colour show whether it can be pressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "WorldFixture.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiShapes.h"
#include "platform/ui/UiTypes.h"

namespace bl::testing {
namespace {

// Half the absolute cross product of each vertex triple, summed: (0,0), (10,0), (0,10) adds 50.
// Winding does not matter, overlapping triangles count twice, and see-through rims count in full.
// Writing the bound as i + 2 keeps an empty list from wrapping the unsigned index.
float area(const UiDrawList& l) {
    float a = 0;
    for (size_t i = 0; i + 2 < l.vertices.size(); i += 3) {
        Vec2 p = l.vertices[i].position, q = l.vertices[i + 1].position, r = l.vertices[i + 2].position;
        a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
    }
    return a;
}

// Whether a point is covered by a solid (fully opaque) triangle of the list.
bool covered(const UiDrawList& l, Vec2 p) {
    for (size_t i = 0; i + 2 < l.vertices.size(); i += 3) {
        const UiVertex* v = &l.vertices[i];
        // One translucent corner drops the whole triangle, so a soft rim does not make a point
        // count as covered.
        if (v[0].color.a < 1 || v[1].color.a < 1 || v[2].color.a < 1) continue;
        auto side = [](Vec2 a, Vec2 b, Vec2 c) {
            return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        };
        float d0 = side(v[0].position, v[1].position, p), d1 = side(v[1].position, v[2].position, p),
              d2 = side(v[2].position, v[0].position, p);
        // All three signs agreeing, either way, puts the point inside, so both windings pass and a
        // point on an edge counts.
        if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) return true;
    }
    return false;
}

// The rectangle is 200 x 100, so the centred square with its short side spans x 150..250 and y
// 50..150.
const UiRect kWide{{100, 50}, {300, 150}}; // a 100 px square in the middle of it

TEST(UiShapes, EveryIconDrawsInsideTheSquareOfItsRectangle) {
    for (int i = 0; i < uishape::kIconCount; ++i) {
        auto which = uishape::Icon(i);
        const char* name = uishape::iconName(which);
        // Name and enum value must map back to each other, or an icon chosen by name would draw as
        // another one.
        ASSERT_EQ(uishape::iconFromName(name), which) << name;
        UiDrawList l;
        uishape::icon(l, which, kWide, {1, 1, 1, 1});
        ASSERT_FALSE(l.vertices.empty()) << name;
        // The floor is 800 of the square's 10000 square pixels; the half pixel allowed around the
        // square below leaves room for a soft edge.
        EXPECT_GT(area(l), 100 * 100 * 0.08f) << name << " is more than a speck";
        for (const UiVertex& v : l.vertices) {
            EXPECT_GE(v.position.x, 150 - 0.5f) << name;
            EXPECT_LE(v.position.x, 250 + 0.5f) << name;
            EXPECT_GE(v.position.y, 50 - 0.5f) << name;
            EXPECT_LE(v.position.y, 150 + 0.5f) << name;
        }
    }
    EXPECT_EQ(uishape::iconFromName("Star"), std::nullopt) << "names are exact";
    EXPECT_EQ(uishape::iconFromName(""), std::nullopt);
}

TEST(UiShapes, StarIsPointedAndAPartFillShowsOnlyItsLeft) {
    UiDrawList full, half, none;
    uishape::icon(full, uishape::Icon::Star, kWide, {1, 1, 1, 1});
    // A fill of 0.5 cuts the square at x 200, its middle, so no vertex of the half star may lie
    // right of that. A fill of 0 must add no vertices at all.
    uishape::icon(half, uishape::Icon::Star, kWide, {1, 1, 1, 1}, 0.5f);
    uishape::icon(none, uishape::Icon::Star, kWide, {1, 1, 1, 1}, 0.0f);
    // A five-pointed star with inner corners at 0.42 of its reach covers about 0.29
    // of its square, a square covers all of it, a disc 0.79.
    EXPECT_NEAR(area(full) / (100 * 100), 0.29f, 0.03f);
    EXPECT_TRUE(covered(full, {200, 100}));
    EXPECT_TRUE(covered(full, {200, 145})) << "the top point";
    EXPECT_FALSE(covered(full, {160, 140})) << "between the points";
    EXPECT_NEAR(area(half), area(full) / 2, area(full) * 0.02f) << "the star is symmetric about its middle";
    for (const UiVertex& v : half.vertices)
        EXPECT_LE(v.position.x, 200.01f);
    EXPECT_TRUE(none.vertices.empty());
}

TEST(UiShapes, RoundedPanelLeavesItsCornersOpenAndFadesItsRim) {
    UiDrawList l;
    // The lower left arc of radius 20 is centred on (120, 70). (102, 52) is about 25.5 away, so
    // outside it, while (110, 60) is about 14.1 away and inside.
    uishape::panel(l, kWide, 20, {0.2f, 0.4f, 0.8f, 1});
    EXPECT_TRUE(covered(l, {200, 100}));
    EXPECT_TRUE(covered(l, {102, 100})) << "the straight edges reach the rectangle";
    EXPECT_FALSE(covered(l, {102, 52})) << "the corner is cut off";
    EXPECT_TRUE(covered(l, {110, 60})) << "inside the corner's arc";
    float outer = 0;
    // Measures how far vertices pass the right side and the low y side; starting from 0 makes
    // vertices inside the rectangle count as no overshoot.
    for (const UiVertex& v : l.vertices)
        outer = std::max(outer, std::max(v.position.x - 300, 50 - v.position.y));
    EXPECT_LE(outer, 0.51f) << "the rim stays within half a pixel outside";
    bool clearRim =
        std::any_of(l.vertices.begin(), l.vertices.end(), [](const UiVertex& v) { return v.color.a == 0; });
    EXPECT_TRUE(clearRim) << "the rim fades out";
}

class UiSkinTest : public WorldFixture {
protected:
    // The screen size matches the one draw() uses, so a pointer at (640, 360) lands on the middle
    // of the button.
    UiSkinTest() {
        registerUiTypes();
        registerRenderTypes();
        UiInput::setScreenSize(1280, 720);
    }
    // Pointer state is static and outlives the world. A failed ASSERT can leave the test while the
    // button is still held, so the release has to happen here.
    ~UiSkinTest() override { UiInput::cancelAll(); }

    // A blue 200 x 100 button with a shadow in the middle of a 1280 x 720 canvas.
    Button& button() {
        SceneObject& root = world.createObject("UI");
        // With the reference resolution equal to the window, one canvas unit is one pixel and the
        // button covers x 540..740, y 310..410.
        root.addComponent<Canvas>()->referenceResolution = {1280, 720};
        SceneObject& o = world.createObject("Button", &root.transform);
        RectTransform* rt = o.addComponent<RectTransform>();
        rt->sizeDelta = {200, 100};
        Image* img = o.addComponent<Image>();
        img->color = {0.1f, 0.3f, 0.9f, 1};
        img->cornerRadius = 16;
        img->shadow = 10;
        return *o.addComponent<Button>();
    }
    UiDrawList draw() {
        UiDrawList l;
        buildUiDrawList(world, 1280, 720, nullptr, l);
        return l;
    }
    static bool shadowed(const UiDrawList& l) {
        // Shadow vertices are told by having no red and no blue. The button's own colour has both,
        // and the alpha test leaves out fully clear rim vertices.
        return std::any_of(l.vertices.begin(), l.vertices.end(), [](const UiVertex& v) {
            return v.color.r == 0 && v.color.b == 0 && v.color.a > 0;
        });
    }
    // How far the most saturated vertex colour is from grey.
    static float colourfulness(const UiDrawList& l) {
        // The button's own blue gives 0.9 - 0.1 = 0.8, while a black shadow gives 0 and cannot
        // raise the result.
        float most = 0;
        for (const UiVertex& v : l.vertices)
            most = std::max(most, std::max({v.color.r, v.color.g, v.color.b}) -
                                      std::min({v.color.r, v.color.g, v.color.b}));
        return most;
    }
};

TEST_F(UiSkinTest, ShadowGoesWhileHeldAndADisabledButtonIsGreyed) {
    Button& b = button();
    world.frame(kFrame);
    UiDrawList up = draw();
    EXPECT_TRUE(shadowed(up));
    EXPECT_TRUE(covered(up, {640, 360}));

    UiInput::pointerDown(640, 360);
    world.frame(kFrame);
    ASSERT_TRUE(b.pressed());
    UiDrawList held = draw();
    EXPECT_FALSE(shadowed(held)) << "a held button sits down on the screen";
    UiInput::pointerUp(640, 360);
    world.frame(kFrame);

    // No frame runs between this change and the draw, so the grey look has to come from the state
    // at drawing time.
    b.interactable = false;
    UiDrawList off = draw();
    EXPECT_GT(colourfulness(up), 0.5f);
    EXPECT_LT(colourfulness(off), colourfulness(up) * 0.5f) << "disabled loses most of its colour";
}

} // namespace
} // namespace bl::testing
