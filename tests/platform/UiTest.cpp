// The user interface: canvas scaling and rect layout (no graphics needed), pointer
// hits, clicks and presses, button calls from scene data, the toast, and what the
// renderer draws for images, fills, text and alphas (with an OpenGL context, skipped
// without one).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "platform/render/GlContext.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRenderer.h"
#include "platform/ui/UiTypes.h"
#include "support/RequireGl.h"
#include "support/SuiteGl.h"

namespace bl::testing {
namespace {

using nlohmann::json;

// Receives button calls.
class Probe : public Component {
public:
    // Holds the arguments of Hit and a "ping" for each Ping, in call order. Add goes to total
    // instead, so a test can tell the two kinds of call apart.
    std::vector<std::string> hits;
    int total = 0;
    void Hit(const std::string& what) { hits.push_back(what); }
    void Add(int n) { total += n; }
    void Ping() { hits.push_back("ping"); }
    // Button calls find these methods by the names given here. Between them they cover a string
    // argument, a number that must be converted from text, and no argument.
    static void reflect(Reflection<Probe>& r) {
        r.method("Hit", &Probe::Hit).method("Add", &Probe::Add).method("Ping", &Probe::Ping);
    }
};

// A widget that wants press and release, like an accelerator pedal.
class Pedal : public PointerListener {
public:
    int downs = 0, ups = 0;
    void onPointerDown() override { ++downs; }
    void onPointerUp() override { ++ups; }
    // Holds as long as each press is matched by one release; a lost release would leave the pedal
    // held for good.
    bool held() const { return downs > ups; }
};

// Shared base for the interface tests. Objects belong to the world of each test, but UiInput and
// Toast keep static state, so both are reset around every test to stop a held pointer or a message
// from reaching the next one.
class UiTest : public WorldFixture {
protected:
    UiTest() {
        registerUiTypes();
        registerRenderTypes();
        // Scene data names component types by these strings, so the test components must be
        // registered before a scene that uses them is loaded.
        Registry::get().add<Probe>("Probe");
        Registry::get().add<Pedal>("Pedal");
        UiInput::setScreenSize(1280, 720);
        Toast::hide();
    }
    ~UiTest() override {
        UiInput::cancelAll();
        Toast::hide();
    }

    // The default reference equals the default window, which gives a scale of 1: canvas units can
    // then be read as pixels. Tests that render at 320 x 180 pass that size for the same reason.
    SceneObject& canvas(const char* name = "UI", Vec2 reference = {1280, 720}) {
        SceneObject& o = world.createObject(name);
        Canvas* c = o.addComponent<Canvas>();
        c->referenceResolution = reference;
        return o;
    }
    // Both anchors at one point make sizeDelta the plain size and pos the offset of the pivot from
    // that point, with y up. On the default canvas, pos (-400, 0) and size 200 x 100 give x
    // 140..340 and y 310..410.
    SceneObject& element(const char* name, SceneObject& parent, Vec3 pos, Vec2 size, Vec2 anchor = {0.5f, 0.5f}) {
        SceneObject& o = world.createObject(name, &parent.transform);
        RectTransform* rt = o.addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return o;
    }
    // Anchors on opposite corners with a zero sizeDelta make the rect equal to the parent's. It
    // reuses a RectTransform the object already has and adds one otherwise.
    static RectTransform& stretch(SceneObject& o) {
        RectTransform* rt = o.getComponent<RectTransform>();
        if (!rt) rt = o.addComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        rt->anchoredPosition = {0, 0, 0};
        return *rt;
    }
    static Image& image(SceneObject& o, Color c = {1, 1, 1, 1}) {
        Image* i = o.addComponent<Image>();
        i->color = c;
        return *i;
    }
    // Adds the image first, since a press has to land on a graphic to reach the button. The target
    // needs a Probe, whose Hit then records what.
    Button& button(SceneObject& o, SceneObject& target, const std::string& what) {
        image(o);
        Button* b = o.addComponent<Button>();
        b->onClick.push_back({Ref<SceneObject>(&target), "Probe", "Hit", what});
        return *b;
    }
    // Returns a pointer into the given vector, or null if the object was not laid out. It dies
    // when the vector is reassigned, so look nodes up again after each collect. Pointers from one
    // vector compare in drawing order.
    const ui::UiNode* nodeOf(const std::vector<ui::UiNode>& nodes, const SceneObject& o) {
        for (auto& n : nodes)
            if (n.object == &o) return &n;
        return nullptr;
    }
    // Press and release on the same window pixel, y counted down from the top, unlike the y-up
    // rects of the layout. The id tells fingers apart.
    void click(int x, int y, int id = 0) {
        UiInput::pointerDown(x, y, id);
        UiInput::pointerUp(x, y, id);
    }
};

::testing::AssertionResult sameRect(const UiRect& got, const UiRect& want, float eps = 0.01f) {
    // Compares both corners on both axes. The default tolerance of 0.01 pixel suits expected
    // values written to three decimals; the failure text shows both rects, which a plain bool
    // would not.
    if (glm::all(glm::lessThanEqual(glm::abs(got.min - want.min), Vec2(eps))) &&
        glm::all(glm::lessThanEqual(glm::abs(got.max - want.max), Vec2(eps))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.min.x << ", " << got.min.y << ")-(" << got.max.x << ", "
                                         << got.max.y << "), want (" << want.min.x << ", " << want.min.y << ")-("
                                         << want.max.x << ", " << want.max.y << ")";
}

// ---------------------------------------------------------------- layout

TEST(UiLayout, CanvasScaleBlendsWidthAndHeightInLogSpace) {
    struct Case {
        Vec2 screen;
        float match, scale;
    };
    // The expected scale is (width ratio)^(1 - match) * (height ratio)^match. For 2560 x 1080 at
    // 0.5 the ratios are 2 and 1.5, giving sqrt(3) = 1.732; a plain average would give 1.75. For
    // 720 x 1560 it is sqrt(0.5625 * 2.1667) = 1.104.
    const Case cases[] = {
        {{1280, 720}, 0.5f, 1.0f},       {{2560, 1440}, 0.5f, 2.0f},      {{1920, 1080}, 0.0f, 1.5f},
        {{720, 1560}, 0.0f, 0.5625f},    {{720, 1560}, 1.0f, 2.1666667f}, {{720, 1560}, 0.5f, 1.1039701f},
        {{2560, 1080}, 0.5f, 1.7320508f}, {{640, 720}, 2.0f, 1.0f}, // match clamps to 1
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ui::canvasScale(c.screen, {1280, 720}, c.match), c.scale, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

// One element placed on a 1280 x 720 canvas, with the rect it must get in two windows. Both
// expected rects have y up from the bottom of the window.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    UiRect wide;  // pixels at 1280 x 720
    UiRect phone; // pixels at 720 x 1560
};

// Lets the test framework print a failing case by its name instead of dumping its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class UiLayoutTable : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

// TopCentre in the wide window: the anchor is (640, 720), the centre 40 below it at (640, 680),
// and 240 x 70 around that gives (520, 645)-(760, 715). StretchInset has anchors apart, so its
// sizeDelta is added to the parent's size: 1280 - 20 = 1260 wide. On the phone, offsets and sizes
// are multiplied by 1.104 while anchors follow the window's real edges.
INSTANTIATE_TEST_SUITE_P(
    Ui, UiLayoutTable,
    ::testing::Values(
        LayoutCase{"TopCentre", {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -40}, {240, 70},
                   {{520, 645}, {760, 715}}, {{227.524f, 1477.202f}, {492.476f, 1554.48f}}},
        LayoutCase{"TopRight", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-160, -40}, {240, 60},
                   {{1000, 650}, {1240, 710}}, {{410.888f, 1482.722f}, {675.841f, 1548.96f}}},
        LayoutCase{"StretchInset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40},
                   {{10, 20}, {1270, 700}}, {{11.04f, 22.079f}, {708.96f, 1537.921f}}},
        LayoutCase{"BottomLeftPivot", {0, 0}, {0, 0}, {0, 0}, {30, 20}, {100, 50},
                   {{30, 20}, {130, 70}}, {{33.119f, 22.079f}, {143.516f, 77.278f}}},
        LayoutCase{"BottomBar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-100, 40},
                   {{50, 10}, {1230, 50}}, {{55.199f, 11.04f}, {664.801f, 55.199f}}},
        LayoutCase{"RightEdgePivotTopRight", {1, 0.5f}, {1, 0.5f}, {1, 1}, {-10, 0}, {50, 80},
                   {{1220, 280}, {1270, 360}}, {{653.762f, 691.682f}, {708.96f, 780}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(UiLayoutTable, RectInWindowPixels) {
    const LayoutCase& c = GetParam();
    SceneObject& root = canvas();
    // The root's own rect is the canvas's business: what it says is ignored.
    root.addComponent<RectTransform>()->sizeDelta = {1280, 720};
    SceneObject& e = world.createObject("Element", &root.transform);
    RectTransform* rt = e.addComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = Vec3(c.position, 0);
    rt->sizeDelta = c.sizeDelta;
    // The same objects are laid out for both windows; the size is an argument of collect, so
    // nothing may be kept from the first pass.
    for (auto [w, h, want] : {std::tuple{1280, 720, c.wide}, std::tuple{720, 1560, c.phone}}) {
        auto nodes = ui::collect(world, w, h);
        const ui::UiNode* n = nodeOf(nodes, e);
        ASSERT_TRUE(n) << w << "x" << h;
        EXPECT_TRUE(sameRect(n->rect, want)) << w << "x" << h;
        EXPECT_TRUE(sameRect(nodeOf(nodes, root)->rect, {{0, 0}, {float(w), float(h)}}));
    }
}

TEST_F(UiTest, ChildrenLayOutInTheirParentAndScaleWithIt) {
    SceneObject& root = canvas();
    SceneObject& panel = element("Panel", root, {100, 50, 0}, {400, 200});
    SceneObject& corner = element("Corner", panel, {0, 0, 0}, {40, 20}, {1, 1});
    // With anchor and pivot both at the top right, the element's own corner sits on the panel's
    // corner: 940 - 40 = 900 and 510 - 20 = 490.
    corner.getComponent<RectTransform>()->pivot = {1, 1};
    SceneObject& fill = world.createObject("Fill", &panel.transform); // no RectTransform: fills the panel
    auto nodes = ui::collect(world, 1280, 720);
    // Panel: centre (740, 410), 400 x 200.
    EXPECT_TRUE(sameRect(nodeOf(nodes, panel)->rect, {{540, 310}, {940, 510}}));
    EXPECT_TRUE(sameRect(nodeOf(nodes, corner)->rect, {{900, 490}, {940, 510}}));
    EXPECT_TRUE(sameRect(nodeOf(nodes, fill)->rect, {{540, 310}, {940, 510}}));
    // A node names its parent by index in the same vector, which the pointer difference recovers.
    // Indices and pointers are good for this one collect.
    EXPECT_EQ(nodeOf(nodes, corner)->parent, int(nodeOf(nodes, panel) - nodes.data()));

    // Doubling the panel about its pivot (its centre) doubles everything in it.
    panel.transform.setLocalScale({2, 2, 1});
    // The panel grows from 400 x 200 to 800 x 400 around (740, 410), so its left edge moves to
    // 340. The corner element becomes 80 x 40 and keeps touching the panel's corner.
    nodes = ui::collect(world, 1280, 720);
    EXPECT_TRUE(sameRect(nodeOf(nodes, panel)->rect, {{340, 210}, {1140, 610}}));
    EXPECT_TRUE(sameRect(nodeOf(nodes, corner)->rect, {{1060, 570}, {1140, 610}}));
    // The canvas scale of 1 times the panel's local scale of 2: scale is passed down to children.
    EXPECT_FLOAT_EQ(nodeOf(nodes, corner)->pixelScale.y, 2);

    // Order: parents before children, siblings in order; inactive objects are left out.
    SceneObject& later = element("Later", root, {0, 0, 0}, {10, 10});
    nodes = ui::collect(world, 1280, 720);
    EXPECT_LT(nodeOf(nodes, panel), nodeOf(nodes, corner));
    EXPECT_LT(nodeOf(nodes, fill), nodeOf(nodes, later));
    // Switching off the panel must take out the corner with it, though the corner itself is still
    // active, and leave the sibling alone.
    panel.setActive(false);
    nodes = ui::collect(world, 1280, 720);
    EXPECT_FALSE(nodeOf(nodes, panel));
    EXPECT_FALSE(nodeOf(nodes, corner));
    EXPECT_TRUE(nodeOf(nodes, later));
}

TEST_F(UiTest, OnlyRootCanvasesAreLaidOutInSortOrder) {
    SceneObject& a = canvas("A");
    SceneObject& b = canvas("B");
    // A RectTransform without a canvas above it belongs to no layout. This object and its child
    // are what the count of four leaves out: two canvases with one element each remain.
    SceneObject& hud = world.createObject("HUD without canvas");
    hud.addComponent<RectTransform>();
    SceneObject& ea = element("a", a, {0, 0, 0}, {10, 10});
    SceneObject& eb = element("b", b, {0, 0, 0}, {10, 10});
    element("lost", hud, {0, 0, 0}, {10, 10});
    // A was created first and still has to come last, so the sort order outranks creation order.
    a.getComponent<Canvas>()->sortOrder = 2;
    auto nodes = ui::collect(world, 1280, 720);
    EXPECT_EQ(nodes.size(), 4u);
    EXPECT_LT(nodeOf(nodes, eb), nodeOf(nodes, ea)) << "higher sort order draws later";
    // Disabling the component on the root is enough to drop everything under it, although the
    // objects stay active.
    a.getComponent<Canvas>()->setEnabled(false);
    nodes = ui::collect(world, 1280, 720);
    EXPECT_FALSE(nodeOf(nodes, ea));
}

// ---------------------------------------------------------------- pointer hits

class UiHits : public UiTest {
protected:
    // One screen with a widget for each hit rule. Positions have y up from the centre and tests
    // click with y down, so an element at (x, y) is clicked at (640 + x, 360 - y): Locked at (0,
    // -200) is found at (640, 560). Siblings are created in drawing order, and the order matters
    // for Cover, Under, Over and the veil.
    UiHits() {
        SceneObject& level = world.createObject("Level");
        probe = level.addComponent<Probe>();
        SceneObject& root = canvas();
        left = &button(element("Left", root, {-400, 0, 0}, {200, 100}), level, "left");
        // Spans window y 310..330 over Left's 310..410. Tests that want Left therefore click at y
        // 390 or 380, below it.
        image(element("Cover", root, {-400, 40, 0}, {200, 20})); // over the top of Left
        SceneObject& right = element("Right", root, {400, 0, 0}, {200, 100});
        button(right, level, "right");
        SceneObject& label = world.createObject("Label", &right.transform);
        stretch(label);
        label.addComponent<Text>()->text = "Go";
        button(element("Locked", root, {0, -200, 0}, {200, 100}), level, "locked").interactable = false;
        // Has no RectTransform, so it fills the canvas and Inside keeps canvas coordinates. The
        // group alone makes the button dead.
        SceneObject& frozen = world.createObject("Frozen", &root.transform);
        frozen.addComponent<CanvasGroup>()->interactable = false;
        button(element("Inside", frozen, {0, 200, 0}, {200, 100}), level, "inside");
        button(element("Under", root, {0, 0, 0}, {200, 100}), level, "under");
        button(element("Over", root, {0, 0, 0}, {200, 100}), level, "over");
        SceneObject& parent = element("Parent", root, {400, -250, 0}, {300, 100});
        button(parent, level, "parent");
        // The child covers x 1090..1190 of the parent's 890..1190, which leaves the left part of
        // the parent to be clicked on its own.
        button(element("Child", parent, {100, 0, 0}, {100, 100}), level, "child");
        SceneObject& p = element("Pedal", root, {-400, -250, 0}, {150, 150});
        image(p);
        pedal = p.addComponent<Pedal>();
        // Last, so on top of everything: a veil that lets every touch through.
        ghost = &world.createObject("Ghost", &root.transform);
        ghostGroup = ghost->addComponent<CanvasGroup>();
        // The veil covers the whole window, so if this were true every press would stop at it and
        // the other hit tests would see no clicks.
        ghostGroup->blocksRaycasts = false;
        SceneObject& veil = world.createObject("Veil", &ghost->transform);
        stretch(veil);
        image(veil, {0, 0, 0, 0.2f});
    }
    // Name of the graphic under a window pixel ("" for none).
    static std::string hitTest(int x, int y) {
        // Reports the graphic under the pixel whether or not it can be clicked. That is how a test
        // sees that something swallowed a press.
        auto h = UiInput::hitTest(x, y);
        return h.graphic ? h.graphic->name : std::string();
    }
    Probe* probe = nullptr;
    Pedal* pedal = nullptr;
    Button* left = nullptr;
    SceneObject* ghost = nullptr;
    CanvasGroup* ghostGroup = nullptr;
};

TEST_F(UiHits, TopMostInteractableWidgetGetsTheClick) {
    struct Case {
        const char* name;
        int x, y; // window pixels, y down
        const char* hit; // "" for no click
    };
    // The top graphic decides alone: a press on Cover does not fall through to Left, and a dead
    // button does not pass it on. A label has no button, so its hit goes up to the button on its
    // parent.
    const Case cases[] = {
        {"Button", 240, 390, "left"},
        {"CoveredPartOfAButton", 240, 320, ""},
        {"LabelOnAButton", 940, 360, "right"},
        {"EmptyScreenUnderTheVeil", 640, 40, ""},
        {"NonInteractableButton", 640, 560, ""},
        {"ButtonInNonInteractableGroup", 640, 160, ""},
        {"LaterSiblingOnTop", 640, 360, "over"},
        {"ChildOverParent", 1100, 610, "child"},
        {"ParentAroundChild", 900, 610, "parent"},
    };
    for (const Case& c : cases) {
        // Hits pile up on the shared probe, so each case starts clean and then compares the whole
        // list, which catches a second, unwanted click too.
        probe->hits.clear();
        click(c.x, c.y);
        std::vector<std::string> want;
        if (*c.hit) want.push_back(c.hit);
        EXPECT_EQ(probe->hits, want) << c.name;
    }
    // The same veil catching hits covers everything.
    ghostGroup->blocksRaycasts = true;
    probe->hits.clear();
    click(240, 390);
    EXPECT_TRUE(probe->hits.empty());
    EXPECT_EQ(hitTest(240, 390), "Veil");
}

TEST_F(UiHits, HitTestFollowsTheWindowSize) {
    // On a tall phone screen the canvas is scaled by 1.104 about its centre.
    UiInput::setScreenSize(720, 1560);
    // About 1.104, so Over reaches 50 * 1.104 = 55 pixels below the centre at y 780. The probe at
    // 45 units is 49 pixels down, inside it; the one at 60 units is 66 down, in the gap before
    // Locked.
    float s = ui::canvasScale({720, 1560}, {1280, 720}, 0.5f);
    click(360, 780);
    EXPECT_EQ(probe->hits, std::vector<std::string>{"over"});
    // 60 canvas units below the centre: past Over's lower edge (50), above Locked (150).
    int gap = 780 + int(60 * s);
    EXPECT_FALSE(UiInput::isOverUi(360, gap));
    EXPECT_TRUE(UiInput::isOverUi(360, 780 + int(45 * s)));
    click(360, gap);
    EXPECT_EQ(probe->hits.size(), 1u);
    // The same pixel at 1280 x 720 is somewhere else entirely.
    UiInput::setScreenSize(1280, 720);
    // At 1280 x 720 the pixel (360, 360) lies between Left, which ends at x 340, and Over, which
    // starts at x 540.
    EXPECT_FALSE(UiInput::isOverUi(360, 780 - 420));
}

// A button takes hold at the press and keeps it until the release. Moving off clears pressed()
// without giving up the hold, moving back restores it, and the click depends on where the release
// falls.
TEST_F(UiHits, ClickNeedsPressAndReleaseOnTheSameButton) {
    UiInput::pointerDown(240, 390);
    EXPECT_TRUE(left->pressed());
    UiInput::pointerMove(940, 360);
    EXPECT_FALSE(left->pressed()) << "dragged off";
    UiInput::pointerUp(940, 360);
    EXPECT_TRUE(probe->hits.empty()) << "released over another button";

    UiInput::pointerDown(240, 390);
    UiInput::pointerMove(940, 360);
    // Comes back to a different pixel of Left than the press: staying on the button is what
    // counts, not standing still.
    UiInput::pointerMove(250, 380);
    EXPECT_TRUE(left->pressed()) << "back over it";
    UiInput::pointerUp(250, 380);
    EXPECT_EQ(probe->hits, std::vector<std::string>{"left"});
    EXPECT_FALSE(left->pressed());

    // Made non-interactable while held: no click.
    probe->hits.clear();
    UiInput::pointerDown(240, 390);
    // The press was accepted while the button was live, so the release must look at interactable
    // again. The pointer is still let go, or it would stay active without an owner.
    left->interactable = false;
    UiInput::pointerUp(240, 390);
    EXPECT_TRUE(probe->hits.empty());
    EXPECT_EQ(UiInput::activePointers(), 0);
}

TEST_F(UiHits, ListenersGetPressAndReleaseWhereverThePointerEnds) {
    // Each finger keeps its own target by id. Finger 4 can click Left and lift without ending
    // finger 3's hold on the pedal.
    UiInput::pointerDown(240, 600, 3); // the pedal, finger 3
    EXPECT_EQ(pedal->downs, 1);
    EXPECT_TRUE(pedal->held());
    // A second finger clicks a button meanwhile.
    click(240, 390, 4);
    EXPECT_EQ(probe->hits, std::vector<std::string>{"left"});
    EXPECT_TRUE(pedal->held());
    UiInput::pointerMove(640, 40, 3);
    // The release is sent to the widget that took the press, not to what lies under the pointer.
    // Otherwise a finger sliding off would leave the pedal held.
    UiInput::pointerUp(640, 40, 3); // slid off before letting go
    EXPECT_EQ(pedal->ups, 1);
    EXPECT_FALSE(pedal->held());

    // Losing focus lets go of everything.
    UiInput::pointerDown(240, 600, 0);
    // Cancelling has to send the listener its release as well as forget the pointer. This is the
    // pedal's second press, which is why downs stays at 2 from here on.
    UiInput::cancelAll();
    EXPECT_FALSE(pedal->held());

    // Not under a non-interactable group; a disabled listener gets nothing either.
    CanvasGroup* group = pedal->object().addComponent<CanvasGroup>();
    group->interactable = false;
    UiInput::pointerDown(240, 600);
    UiInput::pointerUp(240, 600);
    EXPECT_EQ(pedal->downs, 2);
    group->interactable = true;
    // The listener is off but the image on the same object still draws, so the press ends there
    // and does not reach something behind it.
    pedal->setEnabled(false);
    UiInput::pointerDown(240, 600);
    UiInput::pointerUp(240, 600);
    EXPECT_EQ(pedal->downs, 2);
    EXPECT_EQ(UiHits::hitTest(240, 600), "Pedal") << "its image still swallows the press";
}

TEST_F(UiTest, HigherSortOrderCanvasTakesTheHit) {
    SceneObject& level = world.createObject("Level");
    Probe* probe = level.addComponent<Probe>();
    SceneObject& a = canvas("A");
    SceneObject& b = canvas("B");
    // Neither child has a RectTransform, so each button fills its canvas and both lie under the
    // clicked pixel. The sort order alone decides which one gets it.
    SceneObject& ba = world.createObject("a", &a.transform);
    SceneObject& bb = world.createObject("b", &b.transform);
    button(ba, level, "a");
    button(bb, level, "b");
    a.getComponent<Canvas>()->sortOrder = 1;
    click(640, 360);
    // Raising B between the clicks must turn the result round, so the order has to be read anew
    // for each press.
    b.getComponent<Canvas>()->sortOrder = 2;
    click(640, 360);
    EXPECT_EQ(probe->hits, (std::vector<std::string>{"a", "b"}));
}

// ---------------------------------------------------------------- button calls from scene data

json buttonScene(json onClick) {
    // The patch path counts positions in the text above it: objects/1 is HUD, children/0 is Play
    // and components/2 is the Button. Adding or moving an entry in the template means changing the
    // path. The button is centred, so a click at the middle of the window hits it at any canvas
    // scale.
    return json::parse(R"({ "objects": [
        { "name": "Level", "components": [ { "type": "Probe" } ] },
        { "name": "HUD", "components": [ { "type": "Canvas" } ], "children": [
            { "name": "Play", "components": [
                { "type": "RectTransform", "sizeDelta": [200, 80] },
                { "type": "Image" },
                { "type": "Button" } ] } ] } ] })")
        .patch(json::array({{{"op", "add"}, {"path", "/objects/1/children/0/components/2/onClick"}, {"value", onClick}}}));
}

TEST_F(UiTest, ButtonCallsFromSceneDataRunInOrderOnClick) {
    auto& s = world.scenes();
    // Replaces the build order with this one scene, so that loadNow can find it by name.
    s.setBuildOrder({"Menu"});
    s.addSceneSource("Menu", buttonScene(json::parse(R"([
        { "target": "Level", "component": "Probe", "method": "Hit", "arg": "play" },
        { "target": "Level", "component": "Probe", "method": "Add", "arg": "3" },
        { "target": "Level", "component": "Probe", "method": "Ping" } ])")));
    ASSERT_TRUE(s.loadNow("Menu")) << s.lastError();
    Probe* probe = world.findObjectOfType<Probe>();
    ASSERT_TRUE(probe);
    click(640, 360);
    // The list has "play" then "ping" with nothing between them because Add changes total. The "3"
    // in the data is text and must arrive as the number 3.
    EXPECT_EQ(probe->hits, (std::vector<std::string>{"play", "ping"}));
    EXPECT_EQ(probe->total, 3);
    // Outside the 200 x 80 button: total would be 6 if a click anywhere ran the calls.
    click(10, 10);
    EXPECT_EQ(probe->total, 3);
}

TEST_F(UiTest, BadButtonCallsAreRejectedWhenTheSceneIsRead) {
    struct Case {
        const char* name;
        const char* call;
        const char* error;
    };
    // Each call has one mistake, and error is a part of the message that names the offending word.
    // A loose match lets the rest of the wording change.
    const Case cases[] = {
        {"UnknownObject", R"({ "target": "Nowhere", "component": "Probe", "method": "Ping" })", "no object 'Nowhere'"},
        {"UnknownType", R"({ "target": "Level", "component": "Nope", "method": "Ping" })", "no component type 'Nope'"},
        {"UnknownMethod", R"({ "target": "Level", "component": "Probe", "method": "Pong" })", "no method 'Pong'"},
        {"ArgumentDoesNotConvert", R"({ "target": "Level", "component": "Probe", "method": "Add", "arg": "x" })",
         "cannot take the argument 'x'"},
        {"MissingMethod", R"({ "target": "Level", "component": "Probe" })", "needs \"method\""},
        {"UnknownKey", R"({ "target": "Level", "component": "Probe", "method": "Ping", "when": 1 })", "unknown key 'when'"},
    };
    // Each case loads under its own scene name, so it is not mixed up with the source of an
    // earlier one.
    for (const Case& c : cases) {
        auto& s = world.scenes();
        s.setBuildOrder({c.name});
        s.addSceneSource(c.name, buttonScene(json::array({json::parse(c.call)})));
        // Loading itself must fail. Nothing is clicked here, so a bad call cannot wait until a
        // player presses the button.
        EXPECT_FALSE(s.loadNow(c.name)) << c.name;
        EXPECT_NE(s.lastError().find(c.error), std::string::npos) << c.name << ": " << s.lastError();
        // The message must also name the field, since the object or method alone would not say
        // where in the scene to look.
        EXPECT_NE(s.lastError().find("onClick"), std::string::npos) << c.name << ": " << s.lastError();
    }
}

// ---------------------------------------------------------------- toast and text (no graphics)

TEST_F(UiTest, ToastCountsDownOnTheGameClock) {
    EXPECT_FALSE(Toast::current());
    Toast::show("No Internet", 2);
    ASSERT_TRUE(Toast::current());
    EXPECT_EQ(Toast::current()->text, "No Internet");
    EXPECT_FLOAT_EQ(Toast::current()->timeLeft, 2);
    world.clock().timeScale = 0; // real time: a paused game still counts down
    // 30 frames of 0.05 s take 1.5 of the 2 seconds and leave 0.5.
    frames(30, 0.05f);
    ASSERT_TRUE(Toast::current());
    EXPECT_NEAR(Toast::current()->timeLeft, 0.5f, 1e-3f);
    Toast::show("Saved", 1); // a new message replaces the old
    EXPECT_EQ(Toast::current()->text, "Saved");
    // 21 frames make 1.05 s. The extra frame past the one second keeps rounding in the sum from
    // deciding the result.
    frames(21, 0.05f);
    EXPECT_FALSE(Toast::current());
}

TEST(UiText, Utf8DecodesLatin1AndMarksMalformedBytes) {
    struct Case {
        const char* in;
        std::u32string out;
    };
    // C3 A9 decodes as 3 * 64 + 41 = 233, which is E9. A malformed sequence gives one U+FFFD for
    // each bad byte, so the two overlong bytes give two marks and the ! after them survives. The
    // euro literal is split before the 5 because a hex escape would otherwise take the 5 as
    // another digit.
    const Case cases[] = {
        {"A1", U"A1"},
        {"caf\xC3\xA9", U"caf\u00E9"},
        {"\xE2\x82\xAC" "5", U"\u20AC" "5"},
        {"\xF0\x9F\x9A\x8C", U"\U0001F68C"},
        {"a\xC3", U"a\uFFFD"},         // cut short
        {"\xC0\xAF!", U"\uFFFD\uFFFD!"}, // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}, // surrogate
        {"\xFFz", U"\uFFFDz"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.in;
}

TEST(UiText, LayoutPlacesOneGlyphPerCharacterInsideTheRect) {
    Font* font = Font::shared();
    // The shared font is null when its file cannot be loaded; without it there is nothing to
    // measure, so the test is skipped and does not fail.
    if (!font) GTEST_SKIP() << "no " << Font::kDefaultPath;
    EXPECT_TRUE(font->hasGlyph(U'\u00E9'));
    EXPECT_TRUE(font->hasGlyph(U'\u20AC'));
    EXPECT_FALSE(font->hasGlyph(U'\U0001F68C'));
    // 300 x 60 with its middle at x 250. At 150 px the text is taller than the rect, and it must
    // still be centred and complete.
    UiRect r{{100, 100}, {400, 160}};
    for (float px : {12.0f, 30.0f, 75.0f, 150.0f}) {
        // The string is five bytes but four characters, so a layout working on bytes would give
        // five quads.
        auto quads = font->layout("caf\xC3\xA9", r, px, Text::TextAlign::Center);
        ASSERT_EQ(quads.size(), 4u) << px;
        float lo = 1e9f, hi = -1e9f;
        for (auto& q : quads) {
            // The extreme start values let the first glyph set both ends, and lo and hi then span
            // the ink of the whole word.
            lo = std::min(lo, q.box.min.x);
            hi = std::max(hi, q.box.max.x);
            EXPECT_LT(q.box.min.y, q.box.max.y);
        }
        // Centred, and as wide as measured (give or take the glyphs' side bearings).
        EXPECT_NEAR(0.5f * (lo + hi), 250, 0.08f * px + 1) << px;
        EXPECT_NEAR(hi - lo, font->measure("caf\xC3\xA9", px), 0.15f * px + 1) << px;
        // An accent must not change the advance, so "café" and "cafe" measure the same within a
        // hundredth of the size.
        EXPECT_NEAR(font->measure("caf\xC3\xA9", px), font->measure("cafe", px), 0.01f * px) << px;
    }
    // A long line wraps at spaces to the rect's width.
    auto one = font->layout("one two three four five six", {{0, 0}, {4000, 40}}, 20, Text::TextAlign::Left);
    auto wrapped = font->layout("one two three four five six", {{0, 0}, {120, 40}}, 20, Text::TextAlign::Left);
    // Wrapping moves glyphs to other lines but must not drop or add any.
    ASSERT_EQ(one.size(), wrapped.size());
    float top = -1e9f, bottom = 1e9f, right = 0;
    for (auto& q : wrapped) {
        top = std::max(top, q.box.max.y);
        bottom = std::min(bottom, q.box.min.y);
        right = std::max(right, q.box.max.x);
    }
    EXPECT_LE(right, 121);
    // Glyphs on two lines span at most about two line heights, so more than 2.5 proves at least
    // three lines. The 1 pixel of slack on the right edge is for rounding of the glyph boxes.
    EXPECT_GT(top - bottom, 2.5f * font->metrics(20).lineHeight());
}

// ---------------------------------------------------------------- drawing

const Color kSky{0.45f, 0.62f, 0.80f, 1};

// Adds drawing to the base fixture. The OpenGL context and renderer are opened once for the suite,
// since that is slow, while each test gets its own world. Without a context the tests are skipped.
class UiDraw : public UiTest, protected test::SuiteGl<UiDraw> {
protected:
    static void SetUpTestSuite() {
        openGl(320, 180);
    }
    static void TearDownTestSuite() { closeGl(); }
    void SetUp() override {
        if (!renderer) BL_SKIP_WITHOUT_GL() << "no OpenGL context: " << error;
        // Another suite may have left its own context current, and OpenGL calls go to whichever is
        // current on the thread.
        context->makeCurrent();
    }
    // A frame read back as rows of four bytes per pixel, top row first, so y runs down as in
    // pointer coordinates and opposite to the layout.
    struct Pixels {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        glm::ivec3 at(int x, int y) const {
            // Pixel (160, 90) of a 320 wide frame starts at byte (90 * 320 + 160) * 4 = 115840.
            // There is no range check here, so callers must stay within w and h; count clamps its
            // box first.
            const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            return {p[0], p[1], p[2]};
        }
        // Pixels in [x0, x1) x [y0, y1) (from the top-left) that match.
        int count(int x0, int y0, int x1, int y1, const std::function<bool(glm::ivec3)>& pred) const {
            // The box is cut to the frame, so one that reaches outside is fine, and an empty or
            // reversed one counts 0.
            int n = 0;
            for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
                for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) n += pred(at(x, y)) ? 1 : 0;
            return n;
        }
    };
    Pixels draw(int w = 320, int h = 180) {
        Pixels p;
        // Draws the world as it is, without running a frame, so changes made just before show up
        // through drawing alone.
        renderer->render(world, w, h);
        EXPECT_TRUE(renderer->readPixels(p.rgba, p.w, p.h));
        return p;
    }
    static bool sky(glm::ivec3 p) {
        // kSky in bytes: 0.45, 0.62 and 0.80 times 255 round to 115, 158 and 204, with 2 steps
        // allowed either way.
        return std::abs(p.x - 115) <= 2 && std::abs(p.y - 158) <= 2 && std::abs(p.z - 204) <= 2;
    }
    static bool white(glm::ivec3 p) { return p.x > 250 && p.y > 250 && p.z > 250; }
};

// The meaning of origin depends on the method. Horizontal starts at 0 left or 1 right, vertical at
// 0 bottom or 1 top, and radial at 0 bottom, 1 right, 2 top or 3 left. The clockwise flag matters
// for the radial fill.
struct FillCase {
    const char* name;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    std::array<float, 4> quadrants; // covered share of top-left, top-right, bottom-left, bottom-right
    float cornerRadius = 0;         // canvas units; half the short side rounds the rect off
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class UiFills : public UiDraw, public ::testing::WithParamInterface<FillCase> {};

using FM = Image::FillMethod;
// QuarterFromTop fills 25 of 100 rows, half of each 50 row quadrant. RadialEighthFromRight covers
// half a quadrant although the rect is wider than high: the sweep is measured as if the rect were
// a square, so an eighth of a turn ends on the corner. A true 45 degrees would cover about 0.69.
// The radius of 10 cuts some 21 of 4000 pixels from a corner, well within the tolerance.
INSTANTIATE_TEST_SUITE_P(
    Ui, UiFills,
    ::testing::Values(FillCase{"Full", FM::Horizontal, 0, true, 1, {1, 1, 1, 1}},
                      FillCase{"Empty", FM::Radial360, 0, true, 0, {0, 0, 0, 0}},
                      FillCase{"HalfFromLeft", FM::Horizontal, 0, true, 0.5f, {1, 0, 1, 0}},
                      FillCase{"HalfFromRight", FM::Horizontal, 1, true, 0.5f, {0, 1, 0, 1}},
                      FillCase{"HalfFromBottom", FM::Vertical, 0, true, 0.5f, {0, 0, 1, 1}},
                      FillCase{"QuarterFromTop", FM::Vertical, 1, true, 0.25f, {0.5f, 0.5f, 0, 0}},
                      FillCase{"RadialHalfClockwiseFromBottom", FM::Radial360, 0, true, 0.5f, {1, 0, 1, 0}},
                      FillCase{"RadialHalfAnticlockwiseFromBottom", FM::Radial360, 0, false, 0.5f, {0, 1, 0, 1}},
                      FillCase{"RadialQuarterClockwiseFromTop", FM::Radial360, 2, true, 0.25f, {0, 1, 0, 0}},
                      FillCase{"RadialQuarterAnticlockwiseFromRight", FM::Radial360, 1, false, 0.25f, {0, 1, 0, 0}},
                      FillCase{"RadialQuarterClockwiseFromLeft", FM::Radial360, 3, true, 0.25f, {1, 0, 0, 0}},
                      FillCase{"RadialEighthFromRight", FM::Radial360, 1, false, 0.125f, {0, 0.5f, 0, 0}},
                      FillCase{"RadialThreeQuartersFromBottom", FM::Radial360, 0, true, 0.75f, {1, 1, 1, 0}},
                      // Rounded into an ellipse: each quadrant holds a quarter of it (pi/4 of the quadrant).
                      FillCase{"RoundRadialFull", FM::Radial360, 0, true, 1, {0.785f, 0.785f, 0.785f, 0.785f}, 50},
                      FillCase{"RoundRadialHalfFromBottom", FM::Radial360, 0, true, 0.5f, {0.785f, 0, 0.785f, 0}, 50},
                      FillCase{"RoundedCornersKeepTheSquareSweep", FM::Radial360, 0, true, 0.5f, {1, 0, 1, 0}, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(UiFills, CoverTheirShareOfTheRect) {
    const FillCase& c = GetParam();
    SceneObject& root = canvas("UI", {320, 180});
    Image& img = image(element("Gauge", root, {0, 0, 0}, {160, 100}));
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    img.fillAmount = c.amount;
    img.cornerRadius = c.cornerRadius;
    Pixels p = draw();
    // The rect is x 80..240, y 40..140.
    const int qx[] = {80, 160, 80, 160}, qy[] = {40, 40, 90, 90};
    for (int q = 0; q < 4; ++q) {
        // A quadrant is 80 x 50 = 4000 pixels, so the tolerance of 0.02 allows 80 pixels for
        // slanted or soft edges.
        int n = p.count(qx[q], qy[q], qx[q] + 80, qy[q] + 50, white);
        EXPECT_NEAR(n / 4000.0f, c.quadrants[size_t(q)], 0.02f) << "quadrant " << q;
    }
    // Equal counts for the whole frame and the rect mean no white pixel lies outside, which the
    // quadrant shares alone would miss.
    EXPECT_EQ(p.count(0, 0, 320, 180, white), p.count(80, 40, 240, 140, white)) << "nothing outside the rect";
}

TEST_F(UiDraw, TextInksInsideItsRectAndFollowsAlignment) {
    if (!Font::shared()) GTEST_SKIP() << "no " << Font::kDefaultPath;
    SceneObject& root = canvas("UI", {320, 180});
    SceneObject& label = element("Label", root, {0, 0, 0}, {200, 60});
    Text* t = label.addComponent<Text>();
    t->text = "12";
    t->fontSize = 40;
    // Anything that is not sky counts, so the half-covered edges of letters are ink too.
    auto ink = [](glm::ivec3 q) { return !sky(q); };
    float centres[3];
    for (auto align : {Text::TextAlign::Left, Text::TextAlign::Center, Text::TextAlign::Right}) {
        t->alignment = align;
        Pixels p = draw();
        int inside = p.count(60, 60, 260, 120, ink);
        EXPECT_GT(inside, 150);
        // The rect covers x 60..260 and y 60..120 of the frame; the same count over the whole
        // frame shows that no letter spills out.
        EXPECT_EQ(p.count(0, 0, 320, 180, ink), inside) << "ink outside the rect";
        // Ink centre, and vertical centring.
        float sx = 0, sy = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x)
                if (ink(p.at(x, y))) {
                    sx += float(x);
                    sy += float(y);
                }
        // The mean x of all inked pixels, stored by enum value. The checks below read index 0 as
        // left, 1 as centre and 2 as right, so they depend on the order of the enum.
        centres[int(align)] = sx / float(inside);
        EXPECT_NEAR(sy / float(inside), 90, 4);
    }
    // The limits 130 and 190 lie evenly on either side of the rect's middle at 160.
    EXPECT_LT(centres[0], 130);
    EXPECT_NEAR(centres[1], 160, 3);
    EXPECT_GT(centres[2], 190);
    t->text.clear();
    EXPECT_EQ(draw().count(0, 0, 320, 180, ink), 0);
}

TEST_F(UiDraw, AlphaMultipliesColourRendererAlphaAndEveryGroupAbove) {
    struct Case {
        const char* name;
        float colorA, rendererAlpha, outer, inner;
        bool innerEnabled;
        float expect;
    };
    // The expected alpha is the product of colour, renderer and both groups: AllTogether is 0.5 *
    // 0.5 * 0.5 * 1 = 0.125. A disabled group counts as 1 even when its alpha is 0.
    const Case cases[] = {
        {"Opaque", 1, 1, 1, 1, true, 1},
        {"ColourAlpha", 0.5f, 1, 1, 1, true, 0.5f},
        {"RendererAlpha", 1, 0.5f, 1, 1, true, 0.5f},
        {"GroupHides", 1, 1, 1, 0, true, 0},
        {"OuterGroupHides", 1, 1, 0, 1, true, 0},
        {"NestedGroupsMultiply", 1, 1, 0.5f, 0.5f, true, 0.25f},
        {"AllTogether", 0.5f, 0.5f, 0.5f, 1, true, 0.125f},
        {"DisabledGroupDoesNothing", 1, 1, 1, 0, false, 1},
    };
    SceneObject& root = canvas("UI", {320, 180});
    SceneObject& outer = world.createObject("Outer", &root.transform);
    CanvasGroup* og = outer.addComponent<CanvasGroup>();
    SceneObject& inner = world.createObject("Inner", &outer.transform);
    CanvasGroup* ig = inner.addComponent<CanvasGroup>();
    Image& img = image(element("Red", inner, {0, 0, 0}, {100, 100}), {1, 0, 0, 1});
    // One scene serves all cases, so each must set all five values or it would inherit them from
    // the one before.
    for (const Case& c : cases) {
        img.color.a = c.colorA;
        img.rendererAlpha = c.rendererAlpha;
        og->alpha = c.outer;
        ig->alpha = c.inner;
        ig->setEnabled(c.innerEnabled);
        glm::ivec3 px = draw().at(160, 90);
        // Red over the sky: red = sky + (1 - sky) * alpha.
        float alpha = (float(px.x) / 255 - kSky.r) / (1 - kSky.r);
        EXPECT_NEAR(alpha, c.expect, 0.02f) << c.name;
        EXPECT_NEAR(float(px.z) / 255, kSky.b * (1 - c.expect), 0.02f) << c.name;
    }
}

TEST_F(UiDraw, HiddenElementsDrawNothing) {
    SceneObject& root = canvas("UI", {320, 180});
    SceneObject& panel = element("Panel", root, {0, 0, 0}, {100, 100});
    Image& img = image(panel);
    // Renders afresh on every call, so each check sees the change just before it.
    auto any = [&] { return draw().count(0, 0, 320, 180, white); };
    // Proves that the panel shows at all; without it the zeros below would also pass on a blank
    // screen. Each cause is undone before the next, so a zero has one reason.
    ASSERT_EQ(any(), 100 * 100);
    panel.setActive(false);
    EXPECT_EQ(any(), 0) << "inactive object";
    panel.setActive(true);
    img.setEnabled(false);
    EXPECT_EQ(any(), 0) << "disabled image";
    img.setEnabled(true);
    panel.getComponent<RectTransform>()->anchoredPosition = {-2000, 0, 0};
    EXPECT_EQ(any(), 0) << "moved off screen";
    panel.getComponent<RectTransform>()->anchoredPosition = {0, 0, 0};
    root.getComponent<Canvas>()->setEnabled(false);
    EXPECT_EQ(any(), 0) << "canvas disabled";
}

TEST_F(UiDraw, ChildrenCoverParentsAndLaterSiblingsCoverEarlierOnes) {
    SceneObject& root = canvas("UI", {320, 180});
    // Back covers x 10..310 and Child x 110..210. At x 190 all three overlap, at 140 just Child
    // and Back, and at 290 Back alone, so each sample tests one step of the order.
    SceneObject& back = element("Back", root, {0, 0, 0}, {300, 160});
    image(back, {0, 0, 1, 1});
    image(element("Child", back, {0, 0, 0}, {100, 100}), {1, 0, 0, 1});
    image(element("Later", root, {60, 0, 0}, {100, 160}), {0, 1, 0, 1}); // x 170..270
    Pixels p = draw();
    EXPECT_EQ(p.at(20, 90), glm::ivec3(0, 0, 255));
    EXPECT_EQ(p.at(140, 90), glm::ivec3(255, 0, 0));
    EXPECT_EQ(p.at(190, 90), glm::ivec3(0, 255, 0)) << "sibling over the child of an earlier sibling";
    EXPECT_EQ(p.at(290, 90), glm::ivec3(0, 0, 255)) << "past the later sibling";
}

TEST_F(UiDraw, TallPhoneScreenKeepsCornersInCorners) {
    SceneObject& root = canvas();
    SceneObject& tr = element("TopRight", root, {0, 0, 0}, {100, 100}, {1, 1});
    tr.getComponent<RectTransform>()->pivot = {1, 1};
    image(tr, {1, 0, 0, 1});
    SceneObject& bl = element("BottomLeft", root, {0, 0, 0}, {100, 100}, {0, 0});
    bl.getComponent<RectTransform>()->pivot = {0, 0};
    image(bl, {0, 1, 0, 1});
    Pixels p = draw(720, 1560);
    // The scale makes the corner squares about 110.4 pixels wide, so the counting box is rounded
    // up to 111. The allowance of two sides is enough for a partly covered row and column along
    // the edges.
    float side = 100 * ui::canvasScale({720, 1560}, {1280, 720}, 0.5f); // 110.4 px
    int s = int(std::ceil(side));
    auto red = [](glm::ivec3 q) { return q == glm::ivec3(255, 0, 0); };
    auto green = [](glm::ivec3 q) { return q == glm::ivec3(0, 255, 0); };
    EXPECT_NEAR(p.count(720 - s, 0, 720, s, red), side * side, 2 * side);
    EXPECT_NEAR(p.count(0, 1560 - s, s, 1560, green), side * side, 2 * side);
    // No red outside the top right box, so the element is neither larger than expected nor drawn a
    // second time elsewhere.
    EXPECT_EQ(p.count(0, 0, 720, 1560, red), p.count(720 - s, 0, 720, s, red));
}

TEST_F(UiDraw, ButtonTintFollowsItsState) {
    // Pointer positions are read against this size, so it has to match the 320 x 180 frame that is
    // drawn, or the press at (160, 90) would miss the button.
    UiInput::setScreenSize(320, 180);
    SceneObject& root = canvas("UI", {320, 180});
    SceneObject& b = element("Button", root, {0, 0, 0}, {100, 60});
    image(b);
    Button* btn = b.addComponent<Button>();
    btn->pressedColor = {0.5f, 0.5f, 0.5f, 1};
    btn->disabledColor = {0.2f, 0.2f, 0.2f, 1};
    auto grey = [](glm::ivec3 q, int v) { return std::abs(q.x - v) <= 1 && q.x == q.y && q.y == q.z; };
    EXPECT_EQ(draw().at(160, 90), glm::ivec3(255, 255, 255));
    UiInput::pointerDown(160, 90);
    // The image is white, so the tint shows directly: 0.5 * 255 rounds to 128 and 0.2 * 255 is 51.
    // One step is allowed for rounding.
    EXPECT_TRUE(grey(draw().at(160, 90), 128)) << "held";
    UiInput::pointerUp(160, 90);
    btn->interactable = false;
    EXPECT_TRUE(grey(draw().at(160, 90), 51)) << "not interactable";
    btn->interactable = true;
    // The button's own flag is true again, so the disabled tint has to come from the group on the
    // canvas above it.
    root.addComponent<CanvasGroup>()->interactable = false;
    EXPECT_TRUE(grey(draw().at(160, 90), 51)) << "in a group that is not interactable";
}

TEST_F(UiDraw, ToastShowsNearTheBottomOverEverything) {
    SceneObject& root = canvas("UI", {320, 180});
    SceneObject& cover = world.createObject("Cover", &root.transform);
    // A white sheet over the whole window: any dark pixel must come from the toast, and seeing it
    // proves that the toast is drawn above the canvas.
    stretch(cover);
    image(cover);
    auto dark = [](glm::ivec3 q) { return q.x < 60 && q.y < 60 && q.z < 60; };
    Pixels before = draw();
    EXPECT_EQ(before.count(0, 0, 320, 180, dark), 0);
    Toast::show("No Internet");
    Pixels p = draw();
    // The lowest quarter, rows 135 to 179, has to hold the box, and the upper half must stay free
    // of it.
    int bottom = p.count(0, 180 * 3 / 4, 320, 180, dark);
    EXPECT_GT(bottom, 300);
    EXPECT_EQ(p.count(0, 0, 320, 180 / 2, dark), 0);
    // The message's light letters sit inside the box: across its middle row there
    // are light pixels between the first and the last dark one.
    int top = -1, low = -1;
    // Finds the first and last row with dark pixels, and below that the first and last dark column
    // of the row midway between them. These bound the box without the test knowing its size.
    for (int y = 0; y < 180; ++y)
        if (p.count(0, y, 320, y + 1, dark)) {
            if (top < 0) top = y;
            low = y;
        }
    int mid = (top + low) / 2, first = -1, last = -1;
    for (int x = 0; x < 320; ++x)
        if (dark(p.at(x, mid))) {
            if (first < 0) first = x;
            last = x;
        }
    // Light pixels between the dark ends of that row can only be letters, since the white cover
    // outside the box lies beyond those ends.
    EXPECT_GT(p.count(first, mid, last, mid + 1, [&](glm::ivec3 q) { return !dark(q); }), 3);
    Toast::hide();
    EXPECT_EQ(draw().count(0, 0, 320, 180, dark), 0);
}


// ---------------------------------------------------------------- turned elements

TEST_F(UiDraw, TurnedElementDrawsTurnedAboutItsPivotWithItsChildren) {
    SceneObject& root = canvas("UI", {320, 180});
    SceneObject& bar = element("Bar", root, {0, 0, 0}, {120, 20});
    image(bar);
    // Tip is centred 50 to the right of the bar's middle, so it covers x 200..220 and takes 400 of
    // the bar's 2400 pixels. That leaves 2000 white, and the thresholds stay well below these
    // counts.
    SceneObject& tip = element("Tip", bar, {50, 0, 0}, {20, 20});
    image(tip, {1, 0, 0, 1});
    auto red = [](glm::ivec3 q) { return q.x > 250 && q.y < 10 && q.z < 10; };
    Pixels flat = draw();
    EXPECT_GT(flat.count(100, 80, 220, 100, white), 1500) << "lying along x";
    EXPECT_GT(flat.count(200, 80, 220, 100, red), 300) << "the tip on the right";

    // Turning about the pivot in the middle makes the bar cover x 150..170, y 30..150. The child's
    // offset turns too, so what pointed right now points up, to the first 20 rows.
    bar.transform.setLocalRotation(eulerDegrees({0, 0, 90})); // a quarter turn anticlockwise
    Pixels up = draw();
    EXPECT_LT(up.count(100, 80, 140, 100, white), 20) << "nothing left along x";
    EXPECT_GT(up.count(150, 30, 170, 150, white) + up.count(150, 30, 170, 150, red), 2000) << "standing along y";
    EXPECT_GT(up.count(150, 30, 170, 50, red), 300) << "the child went round with it, to the top";
}

TEST_F(UiHits, TurnedElementCatchesHitsWhereItIsDrawn) {
    SceneObject& root = canvas();
    // Lies at window y 90..130 when flat. Turned, it spans x 620..660 and y -40..260, so (640, 20)
    // and (640, 230) are inside it and (520, 110) is not. All three points avoid the widgets of
    // the fixture, which would answer in its place.
    SceneObject& bar = element("Bar", root, {0, 250, 0}, {300, 40});
    image(bar);
    // Upright it spans x 490..790 at y 110 (from the top).
    EXPECT_EQ(hitTest(520, 110), "Bar");
    EXPECT_EQ(hitTest(640, 20), "");
    bar.transform.setLocalRotation(eulerDegrees({0, 0, 90}));
    EXPECT_EQ(hitTest(520, 110), "") << "that end has turned away";
    EXPECT_EQ(hitTest(640, 20), "Bar");
    EXPECT_EQ(hitTest(640, 230), "Bar");
}

// ---------------------------------------------------------------- scroll bar

class ScrollbarTest : public UiTest {
protected:
    // A track of `size` canvas units at the middle of the window, with a handle.
    Scrollbar& make(Vec2 size, Scrollbar::Direction dir, float handle, float value) {
        // Each call builds a new canvas with its own bar. The pointers to the root and handle then
        // refer to the latest one, so a test that calls this again must first switch the old root
        // off.
        SceneObject& root = canvas();
        rootObj = &root;
        SceneObject& track = element("Track", root, {0, 0, 0}, size);
        image(track);
        // The 10 x 10 size is a placeholder: once handleRect is set, the scroll bar decides where
        // the handle lies and how long it is.
        handleObj = &element("Handle", track, {0, 0, 0}, {10, 10});
        image(*handleObj, {1, 0.8f, 0.1f, 1});
        Scrollbar* bar = track.addComponent<Scrollbar>();
        bar->handleRect = handleObj->getComponent<RectTransform>();
        bar->direction = dir;
        bar->setSize(handle);
        bar->setValueWithoutNotify(value);
        return *bar;
    }
    UiRect handleRect() {
        // Lays the world out again on each call and keeps the nodes in a member, so the pointer
        // stays good while the rect is read. An empty rect comes back if the handle was not laid
        // out.
        const ui::UiNode* n = nodeOf(nodes = ui::collect(world, 1280, 720), *handleObj);
        return n ? n->rect : UiRect{};
    }
    SceneObject* handleObj = nullptr;
    SceneObject* rootObj = nullptr;
    std::vector<ui::UiNode> nodes;
};

TEST_F(ScrollbarTest, HandleCoversItsShareOfTheTrackAtTheValue) {
    using D = Scrollbar::Direction;
    // The handle takes size * track, and value moves it over what is left. With 800 and 0.25 it is
    // 200 long with 600 to travel, so 0.5 puts its left end at 240 + 300 = 540. RightToLeft and
    // TopToBottom start from the other end. With size 1 nothing is left to travel, and the value
    // 0.7 does not move it.
    struct Case {
        const char* name;
        Vec2 track;
        D dir;
        float size, value;
        UiRect want; // window pixels, y up
    };
    // A horizontal track spans x 240..1040, y 348..372; a vertical one y 160..560.
    const Case cases[] = {
        {"LeftToRightStart", {800, 24}, D::LeftToRight, 0.25f, 0, {{240, 348}, {440, 372}}},
        {"LeftToRightMiddle", {800, 24}, D::LeftToRight, 0.25f, 0.5f, {{540, 348}, {740, 372}}},
        {"LeftToRightEnd", {800, 24}, D::LeftToRight, 0.25f, 1, {{840, 348}, {1040, 372}}},
        {"RightToLeftStart", {800, 24}, D::RightToLeft, 0.25f, 0, {{840, 348}, {1040, 372}}},
        {"BottomToTopEnd", {24, 400}, D::BottomToTop, 0.5f, 1, {{628, 360}, {652, 560}}},
        {"TopToBottomStart", {24, 400}, D::TopToBottom, 0.5f, 0, {{628, 360}, {652, 560}}},
        {"WholeTrack", {800, 24}, D::LeftToRight, 1, 0.7f, {{240, 348}, {1040, 372}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (rootObj) rootObj->setActive(false); // the last case's bar
        make(c.track, c.dir, c.size, c.value);
        EXPECT_TRUE(sameRect(handleRect(), c.want));
    }
}

TEST_F(ScrollbarTest, DraggingTheHandleKeepsItsGripAndATrackPressBringsItOver) {
    Scrollbar& bar = make({800, 24}, Scrollbar::Direction::LeftToRight, 0.25f, 0);
    // The handle spans x 240..440; take it 50 px from its left end and pull 300 px.
    UiInput::pointerDown(290, 360);
    EXPECT_EQ(bar.value(), 0.0f) << "taking hold moves nothing";
    // The pointer moves 300 pixels and the handle has 800 - 200 = 600 to travel, hence 0.5. The 50
    // pixel grip is kept: putting the handle's middle under the pointer would give about 0.42.
    UiInput::pointerMove(590, 360);
    EXPECT_NEAR(bar.value(), 300.0f / 600.0f, 2e-3f);
    UiInput::pointerMove(590, 100); // off the bar, the drag goes on along it
    EXPECT_NEAR(bar.value(), 0.5f, 2e-3f);
    UiInput::pointerMove(2000, 360);
    EXPECT_EQ(bar.value(), 1.0f) << "held to the end";
    UiInput::pointerUp(2000, 360);
    // After the release the bar must forget the pointer, or this move would pull the value back
    // from 1.
    UiInput::pointerMove(300, 360);
    EXPECT_EQ(bar.value(), 1.0f) << "let go, the pointer no longer drags";

    // A press on the track at x 400 brings the handle's middle there.
    UiInput::pointerDown(400, 360);
    // Pointer pixels count at their middle, so 400 means 400.5. Taking off half the handle and the
    // track's start gives (400.5 - 100 - 240) / 600, about 0.101.
    EXPECT_NEAR(bar.value(), (400.0f + 0.5f - 100 - 240) / 600.0f, 2e-3f);
    EXPECT_NEAR(handleRect().center().x, 400.5f, 0.6f);
    UiInput::pointerUp(400, 360);

    bar.setValue(-3);
    EXPECT_EQ(bar.value(), 0.0f);
    // NaN fails every comparison, so it can slip through a simple clamp; the value must still be a
    // number in 0..1 afterwards.
    bar.setValue(std::nanf(""));
    EXPECT_EQ(bar.value(), 0.0f);
    bar.setValue(7);
    EXPECT_EQ(bar.value(), 1.0f);
}

TEST_F(ScrollbarTest, ChangesRunTheCallsAndListenersOnlyWhenTheValueMoves) {
    Scrollbar& bar = make({800, 24}, Scrollbar::Direction::LeftToRight, 0.25f, 0);
    SceneObject& level = world.createObject("Level");
    Probe* probe = level.addComponent<Probe>();
    bar.onValueChanged.push_back({Ref<SceneObject>(&level), "Probe", "Ping", ""});
    std::vector<float> heard;
    // The listener writes into a local vector by reference, so the bar's value must not change
    // once the test body has ended.
    bar.addListener([&](float v) { heard.push_back(v); });

    bar.setValue(0.25f);
    // Setting the same value again must stay silent, and so must setValueWithoutNotify, which
    // still moves the handle. Hence one ping and one heard value after three calls.
    bar.setValue(0.25f);
    bar.setValueWithoutNotify(0.75f);
    EXPECT_EQ(probe->hits, std::vector<std::string>{"ping"});
    ASSERT_EQ(heard, std::vector<float>{0.25f});
    // The handle spans x 690..890 at 0.75; a drag of it tells on every move.
    UiInput::pointerDown(790, 360);
    // The press at 790 takes the handle by its middle, and 300 pixels to the left is half of the
    // 600 to travel: 0.75 - 0.5 = 0.25. Press and release change nothing, so the one move adds one
    // notification.
    UiInput::pointerMove(490, 360);
    UiInput::pointerUp(490, 360);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[1], 0.25f, 2e-3f);
    EXPECT_EQ(probe->hits.size(), 2u);
}

TEST_F(UiTest, ScrollbarFromSceneData) {
    // handleRect is a path from the scene's root to an object listed further down, as a child of
    // the bar itself, so the reference can be resolved only after the whole scene has been read.
    json scene = {{"objects", json::array({{{"name", "UI"},
                                            {"components", json::array({{{"type", "Canvas"}}})},
                                            {"children", json::array({{{"name", "Track"},
                                                                        {"components", json::array({
                                                                            {{"type", "RectTransform"}, {"sizeDelta", {400, 20}}},
                                                                            {{"type", "Image"}},
                                                                            {{"type", "Scrollbar"}, {"handleRect", "UI/Track/Handle"},
                                                                             {"size", 0.5}, {"value", 0.5}, {"direction", 0}},
                                                                        })},
                                                                        {"children", json::array({{{"name", "Handle"},
                                                                                                   {"components", json::array({
                                                                                                       {{"type", "RectTransform"}},
                                                                                                       {{"type", "Image"}}})}}})}}})}}})}};
    world.scenes().addSceneSource("Bar", scene);
    ASSERT_TRUE(world.scenes().loadNow("Bar")) << world.scenes().lastError();
    SceneObject* handle = world.find("Handle");
    ASSERT_NE(handle, nullptr);
    // The qualified name is needed because the fixture has its own nodeOf, which would hide this
    // one. This version lays out for the given window size and returns an optional copy instead of
    // a pointer.
    auto n = ui::nodeOf(world, *handle, 1280, 720);
    ASSERT_TRUE(n.has_value());
    // The track spans x 440..840; half of it is the handle, halfway along.
    EXPECT_TRUE(sameRect(n->rect, {{540, 350}, {740, 370}}));
}

} // namespace
} // namespace bl::testing
